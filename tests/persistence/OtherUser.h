#pragma once

#include <QProcess>
#include <QStringList>
#include <sys/types.h>

#include <string>
#include <vector>

// Other users of the machine, played by the helper orvelan_other_user (tests/otheruser) run under
// their ids through setpriv. Numeric ids need no entry in the user list. Needs root.
struct TOtherUser {
    uid_t uid;
    gid_t gid;
    // Further groups the user is a member of.
    std::vector<gid_t> groups = {};
};

// Why the tests cannot act as other users here; empty when they can.
std::string CannotActAsOtherUsers();

// Starts the helper as the user with the arguments; it ends with the test however that ends.
void StartAs(QProcess& process, const TOtherUser& user, const QStringList& arguments);

struct THelperRun {
    bool ended = false;
    int exitCode = -1;
    std::string output;
    std::string errors;
};
// Runs the helper as the user to its end.
THelperRun RunAs(const TOtherUser& user, const QStringList& arguments);

// The owner, group and permission bits of a file (not followed when it is a link).
struct TFileOwner {
    uid_t uid = 0;
    gid_t gid = 0;
    unsigned mode = 0;
    bool operator==(const TFileOwner&) const = default;
};
TFileOwner OwnerOf(const std::string& path);
// Sets them; false when the system refused.
bool SetOwner(const std::string& path, const TFileOwner& owner);
