#include "FileTestSupport.h"
#include "OtherUser.h"
#include "persistence/uLineFile.h"
#include "tests/support/Prerequisite.h"
#include "tests/support/SystemSetting.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <pthread.h>
#include <sched.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

// Saves among the users of a shared machine: what other users can see of a save, whom a saved
// file belongs to afterwards and who may read it, saves where the file is writable but its folder
// is not, or where the file has further links, and what another user of the folder can make of a
// save on its way. The saves run as the users concerned, through the helper.

namespace {

constexpr gid_t Team = 65530;
constexpr gid_t Outsiders = 65531;
const TOtherUser Colleague{65533, 65533, {Team, Outsiders}};
const TOtherUser Saver{65534, 65534};
const TOtherUser Member{65534, 65534, {Team}};
const TOtherUser Root{0, 0};
const TOtherUser Onlooker{65532, 65532};

const QStringList Lines{"OVGENERAL", "version \"V1.8\""};
const std::string Saved = "OVGENERAL\r\nversion \"V1.8\"\r\n";
const std::string Old = "OVSHEET\r\nname \"Alt\"\r\n";

class SaveAsOtherUsersTest : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string why = CannotActAsOtherUsers();
        if (!why.empty()) PREREQUISITE_MISSING() << why;
        // Other users pass through to the folders below.
        ASSERT_EQ(::chmod(QFile::encodeName(base.path()).constData(), 0755), 0);
    }

    // A folder of its own per case, so that what one case leaves cannot hide in another's.
    std::string NewFolder() {
        const std::string folder = base.filePath(QString::number(++folders)).toStdString();
        EXPECT_EQ(::mkdir(folder.c_str(), 0700), 0);
        return folder;
    }

    static std::string Write(const std::string& path, const TFileOwner& owner) {
        std::ofstream(path, std::ios::binary) << Old;
        EXPECT_TRUE(SetOwner(path, owner)) << path;
        return path;
    }

    static QStringList Entries(const std::string& folder) {
        return QDir(QString::fromStdString(folder))
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    }

    static THelperRun Save(const TOtherUser& user, const std::string& file) {
        return RunAs(user, QStringList{"save", QString::fromStdString(file)} + Lines);
    }

    // Every extended attribute of the file, the access list among them, by name.
    static std::map<std::string, std::string> Attributes(const std::string& path) {
        std::map<std::string, std::string> attributes;
        char names[4096];
        const ssize_t length = ::llistxattr(path.c_str(), names, sizeof names);
        for (ssize_t at = 0; at < length; at += ssize_t(std::strlen(names + at)) + 1) {
            char value[4096];
            const ssize_t size = ::lgetxattr(path.c_str(), names + at, value, sizeof value);
            attributes[names + at] = size < 0 ? "(unreadable)" : std::string(value, std::size_t(size));
        }
        return attributes;
    }

    QTemporaryDir base;
    int folders = 0;
};

// Holds the calling thread and a process on the processor the thread runs on, the process in
// the real-time class: it runs the moment it wakes, before the thread goes on. Each setting that
// the system refuses is left out.
class SharedProcessor {
public:
    explicit SharedProcessor(pid_t process) {
        pinned = ::pthread_getaffinity_np(::pthread_self(), sizeof saved, &saved) == 0;
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(::sched_getcpu(), &one);
        pinned = pinned && ::pthread_setaffinity_np(::pthread_self(), sizeof one, &one) == 0;
        ::sched_setaffinity(process, sizeof one, &one);
        const sched_param first{1};
        ::sched_setscheduler(process, SCHED_FIFO, &first);
    }
    ~SharedProcessor() {
        if (pinned) ::pthread_setaffinity_np(::pthread_self(), sizeof saved, &saved);
    }
    SharedProcessor(const SharedProcessor&) = delete;
    SharedProcessor& operator=(const SharedProcessor&) = delete;

private:
    cpu_set_t saved{};
    bool pinned = false;
};

// A private project (0600) saved into a folder every user may write (sticky, 1777), while another
// user watches the folder and tries to open every file that appears there: none opens, at any
// moment of any save. The watcher wakes first on the saver's processor, so that it meets each new
// file at once, before the save goes on.
TEST_F(SaveAsOtherUsersTest, NoOtherUserCanOpenTheTemporaryFileOfAPrivateProject) {
    const std::string folder = NewFolder();
    ASSERT_EQ(::chmod(folder.c_str(), 01777), 0);
    const std::string project = Write(folder + "/plant.visu", {0, 0, 0600});
    // New files readable by everyone, as most users make them.
    const mode_t umask = ::umask(022);

    QProcess watcher;
    StartAs(watcher, Onlooker, {"watch", QString::fromStdString(folder)});
    ASSERT_TRUE(watcher.waitForReadyRead(60000)) << watcher.readAllStandardError().toStdString();
    ASSERT_EQ(watcher.readLine(), "ready\n");
    constexpr int Saves = 200;
    {
        SharedProcessor shared(pid_t(watcher.processId()));
        for (int i = 0; i < Saves; ++i) {
            TLineWriter writer;
            ASSERT_TRUE(writer.Open(project));
            writer.WriteLine("OVURLPORT");
            writer.WriteLine("password \"secret " + std::to_string(i) + "\"");
            ASSERT_TRUE(writer.Close());
        }
    }
    ::umask(umask);
    watcher.closeWriteChannel();
    ASSERT_TRUE(watcher.waitForFinished(60000));
    int seen = 0, opened = -1;
    ASSERT_EQ(std::sscanf(watcher.readAll().constData(), "seen %d opened %d", &seen, &opened), 2);
    EXPECT_GE(seen, Saves) << "the watcher missed files";
    EXPECT_EQ(opened, 0);
    EXPECT_EQ(OwnerOf(project), (TFileOwner{0, 0, 0600}));
    EXPECT_EQ(TTempFiles::ReadAll(project), "OVURLPORT\r\npassword \"secret 199\"\r\n");
}

// Another user's file saved by a member of its group, or by a user its access list lets write:
// it keeps its owner, group, mode and access list, so that its owner and the other members go on
// reading and writing it. Only root may give a new file to another user; anyone else saves such a
// file in place. So too where the saver cannot give a new file the group. Among them C's project
// C:team 0660 (C not in the team) in a folder everyone may write, saved by a member of the team,
// and A's A:team 0640 whose access list lets B write, saved by B.
TEST_F(SaveAsOtherUsersTest, AFileSavedByAnotherUserStaysItsOwners) {
    const TOtherUser Loner{65529, 65529};
    const struct {
        const char* what;
        TOtherUser saver;
        TOtherUser owner;
        gid_t group;
        unsigned mode;
        unsigned folderMode; // root's folder of the team
        QStringList acl;     // setfacl's arguments
        TOtherUser writer;   // another user who writes the file before and after
    } cases[] = {
        {"a member saves", Member, Colleague, Team, 0660, 0770, {}, {Onlooker.uid, Onlooker.gid, {Team}}},
        {"root saves", Root, Colleague, Team, 0660, 0770, {}, {Onlooker.uid, Onlooker.gid, {Team}}},
        {"a member saves a file of a group it is not in",
         Member,
         Colleague,
         Outsiders,
         0666,
         0770,
         {},
         {Onlooker.uid, Onlooker.gid, {Team, Outsiders}}},
        {"a member saves the file of an owner outside the team, in a folder everyone may write",
         Member,
         Loner,
         Team,
         0660,
         0777,
         {},
         {Onlooker.uid, Onlooker.gid, {Team}}},
        {"the user the access list lets write saves, in a folder everyone may write",
         Member,
         Loner,
         Team,
         0640,
         0777,
         {"-m", "u:65534:rw-"},
         Member},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string folder = NewFolder();
        const std::string file = Write(folder + "/plant.visu", {c.owner.uid, c.group, c.mode});
        if (!c.acl.isEmpty()) {
            ASSERT_EQ(QProcess::execute("setfacl", c.acl + QStringList{QString::fromStdString(file)}), 0);
        }
        ASSERT_TRUE(SetOwner(folder, {0, Team, c.folderMode}));
        // The mode as the access list leaves it.
        const TFileOwner owner = OwnerOf(file);
        const auto attributes = Attributes(file);

        const THelperRun save = Save(c.saver, file);
        ASSERT_TRUE(save.ended);
        EXPECT_EQ(save.exitCode, 0) << save.errors;
        EXPECT_EQ(OwnerOf(file), owner);
        EXPECT_EQ(Attributes(file), attributes);
        EXPECT_EQ(Entries(folder), QStringList{"plant.visu"});
        for (const TOtherUser& user : {c.owner, c.writer}) {
            SCOPED_TRACE(user.uid);
            const THelperRun open = RunAs(user, {"open", QString::fromStdString(file)});
            EXPECT_EQ(open.exitCode, 0) << open.errors;
            EXPECT_EQ(open.output, Saved);
        }
    }
}

// With the system's guard on links in shared folders (fs.protected_symlinks, which most
// distributions turn on), a link in a sticky folder everyone may write, as the system's temporary
// folder, is followed only where the system would follow it: for its owner, or where the folder's
// owner owns it. Another user's link there to the saver's private file, or to a name in the
// saver's private folder that is not there yet, is not followed, for a user as for root: the save
// fails, the file stays as it was and nothing is made. The saver's own link and the folder owner's
// are followed.
TEST_F(SaveAsOtherUsersTest, ALinkInASharedFolderIsFollowedOnlyWhereTheSystemWould) {
    const testsupport::SystemSetting guarded("fs.protected_symlinks", "1");
    if (!guarded.Changed()) PREREQUISITE_MISSING() << "fs.protected_symlinks cannot be set";
    const struct {
        const char* what;
        TOtherUser saver;
        uid_t linkOwner;
        bool exists; // the file the link names
        bool saved;
    } cases[] = {
        {"a user, another's link to its file", Saver, Colleague.uid, true, false},
        {"a user, another's link to a new name", Saver, Colleague.uid, false, false},
        {"root, another's link to its file", Root, Colleague.uid, true, false},
        {"root, another's link to a new name", Root, Colleague.uid, false, false},
        {"a user, its own link to a new name", Saver, Saver.uid, false, true},
        {"a user, the folder owner's link to its file", Saver, 0, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string own = NewFolder();
        ASSERT_TRUE(SetOwner(own, {c.saver.uid, c.saver.gid, 0700}));
        const std::string named = own + "/plant.visu";
        if (c.exists) Write(named, {c.saver.uid, c.saver.gid, 0600});
        const std::string shared = NewFolder();
        ASSERT_TRUE(SetOwner(shared, {0, 0, 01777}));
        const std::string link = shared + "/plant.visu";
        ASSERT_EQ(::symlink(named.c_str(), link.c_str()), 0);
        ASSERT_EQ(::lchown(link.c_str(), c.linkOwner, gid_t(-1)), 0);

        const THelperRun save = Save(c.saver, link);
        ASSERT_TRUE(save.ended);
        EXPECT_EQ(save.exitCode, c.saved ? 0 : 1) << save.errors;
        if (!c.saved) {
            EXPECT_EQ(
                save.errors,
                "Die Verknüpfung gehört einem anderen Benutzer eines gemeinsamen Ordners; ihr wird nicht "
                "gefolgt\n");
        }
        EXPECT_EQ(TTempFiles::ReadAll(named), c.saved ? Saved : c.exists ? Old : "<unreadable>");
        EXPECT_EQ(Entries(own), c.saved || c.exists ? QStringList{"plant.visu"} : QStringList{});
        char to[PATH_MAX];
        const ssize_t n = ::readlink(link.c_str(), to, sizeof to);
        EXPECT_EQ(n > 0 ? std::string(to, std::size_t(n)) : "", named);
        EXPECT_EQ(Entries(shared), QStringList{"plant.visu"});
    }
}

// The file itself is writable, so the save succeeds, whatever its folder or its name: written in
// place where its folder takes no temporary file or refuses the rename, or where the file has
// another link (which then shows the new content); through a shortened temporary name where the
// file's name comes close to the limit. No temporary file is left, and the owner stays. Another
// user's file in a sticky folder is saved where the system lets the saver make it there
// (fs.protected_regular off).
TEST_F(SaveAsOtherUsersTest, SavesSucceedWhereverTheFileItselfIsWritable) {
    const testsupport::SystemSetting unguarded("fs.protected_regular", "0");
    if (!unguarded.Changed()) PREREQUISITE_MISSING() << "fs.protected_regular cannot be set";
    const long nameMax = ::pathconf(QFile::encodeName(base.path()).constData(), _PC_NAME_MAX);
    const std::string longName =
        std::string(std::size_t(nameMax > 0 ? nameMax : NAME_MAX) - 8, 'n') + ".visu";
    const struct {
        const char* what;
        TOtherUser saver;
        unsigned folderMode;
        std::string name;
        bool exists;
        TFileOwner file;
        std::string link;
    } cases[] = {
        {"a read-only folder", Saver, 0555, "plant.visu", true, {0, 0, 0666}, ""},
        {"a sticky folder, another user's file",
         Saver,
         01777,
         "plant.visu",
         true,
         {Colleague.uid, Colleague.gid, 0666},
         ""},
        {"a sticky folder, another user's file of the saver's group",
         Member,
         01777,
         "plant.visu",
         true,
         {Colleague.uid, Team, 0666},
         ""},
        {"a name 3 characters short of the limit",
         Saver,
         0777,
         longName,
         true,
         {Saver.uid, Saver.gid, 0640},
         ""},
        {"a new file of such a name", Saver, 0777, longName, false, {Saver.uid, Saver.gid, 0644}, ""},
        {"a second link", Saver, 0777, "plant.visu", true, {Saver.uid, Saver.gid, 0640}, "other.visu"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string folder = NewFolder();
        const std::string file = folder + "/" + c.name;
        if (c.exists) Write(file, c.file);
        if (!c.link.empty()) {
            ASSERT_EQ(::link(file.c_str(), (folder + "/" + c.link).c_str()), 0);
        }
        ASSERT_TRUE(SetOwner(folder, {0, 0, c.folderMode}));
        const mode_t umask = ::umask(022);
        const THelperRun save = Save(c.saver, file);
        ::umask(umask);
        ASSERT_TRUE(save.ended);
        EXPECT_EQ(save.exitCode, 0) << save.errors;
        EXPECT_EQ(TTempFiles::ReadAll(file), Saved);
        EXPECT_EQ(OwnerOf(file), c.file);
        QStringList expected{QString::fromStdString(c.name)};
        if (!c.link.empty()) {
            expected << QString::fromStdString(c.link);
            EXPECT_EQ(TTempFiles::ReadAll(folder + "/" + c.link), Saved);
        }
        expected.sort();
        EXPECT_EQ(Entries(folder), expected);
    }
}

// With the system's guard on files in shared folders (fs.protected_regular, on in most
// distributions), no one, root neither, may open a file to make it in a sticky folder everyone may
// write (with 2, also one its group may write) where the file is neither the saver's nor the
// folder owner's. Another user's 0666 file planted there at the name the saver chose is not
// written, by a user or by root: the save fails and says why, and the file keeps what its owner put
// in it (who would otherwise read the saver's project, its password among it). The folder owner's
// file there, and another user's where the guard does not reach, are saved.
TEST_F(SaveAsOtherUsersTest, AFilePlantedInASharedFolderIsNotWritten) {
    const testsupport::SystemSetting guarded("fs.protected_regular", "1");
    if (!guarded.Changed()) PREREQUISITE_MISSING() << "fs.protected_regular cannot be set";
    const struct {
        const char* what;
        const char* guard;
        TOtherUser saver;
        TFileOwner folder;
        TFileOwner file;
        bool saved;
    } cases[] = {
        {"a user, everyone's sticky folder",
         "1",
         Saver,
         {0, 0, 01777},
         {Colleague.uid, Colleague.gid, 0666},
         false},
        {"root, everyone's sticky folder",
         "1",
         Root,
         {0, 0, 01777},
         {Colleague.uid, Colleague.gid, 0666},
         false},
        {"a member, the team's sticky folder, guard 2",
         "2",
         Member,
         {0, Team, 01770},
         {Colleague.uid, Team, 0666},
         false},
        {"a member, the team's sticky folder, guard 1",
         "1",
         Member,
         {0, Team, 01770},
         {Colleague.uid, Team, 0666},
         true},
        {"a user, the folder owner's file",
         "1",
         Saver,
         {Colleague.uid, Colleague.gid, 01777},
         {Colleague.uid, Colleague.gid, 0666},
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(guarded.Set(c.guard));
        const std::string folder = NewFolder();
        const std::string file = Write(folder + "/plant.visu", c.file);
        ASSERT_TRUE(SetOwner(folder, c.folder));

        const THelperRun save = Save(c.saver, file);
        ASSERT_TRUE(save.ended);
        EXPECT_EQ(save.exitCode, c.saved ? 0 : 1) << save.errors;
        if (!c.saved) {
            EXPECT_EQ(save.errors,
                      "Die Datei gehört einem anderen Benutzer eines gemeinsamen Ordners; sie wird "
                      "nicht überschrieben\n");
        }
        EXPECT_EQ(TTempFiles::ReadAll(file), c.saved ? Saved : Old);
        EXPECT_EQ(OwnerOf(file), c.file);
        EXPECT_EQ(Entries(folder), QStringList{"plant.visu"});
    }
}

// A file's access list and other extended attributes survive its save, whoever saves it: a user
// the list denies still cannot read the file, one it grants still can, and no one gains access
// through a list the folder would give a new file. Where the saver cannot give the new file an
// attribute, the file is written in place and keeps it.
TEST_F(SaveAsOtherUsersTest, AccessListsAndAttributesSurviveASave) {
    // The user "nobody".
    const TOtherUser Nobody = Saver;
    const struct {
        const char* what;
        TOtherUser saver;
        unsigned mode;
        QStringList fileAcl;   // setfacl's arguments
        QStringList folderAcl; // the folder's default list, which new files take
        const char* attribute; // set as well, by root
        std::vector<std::pair<TOtherUser, bool>> readers;
    } cases[] = {
        {"a user denied, the owner saves",
         Colleague,
         0644,
         {"-m", "u:65534:---"},
         {},
         "user.note",
         {{Nobody, false}, {Onlooker, true}}},
        {"a user denied, root saves",
         Root,
         0644,
         {"-m", "u:65534:---"},
         {},
         "user.note",
         {{Nobody, false}, {Onlooker, true}}},
        {"a user granted writing",
         Colleague,
         0640,
         {"-m", "u:65532:rw-"},
         {},
         nullptr,
         {{Onlooker, true}, {Nobody, false}}},
        {"a folder granting new files more",
         Colleague,
         0640,
         {"-b"},
         {"-d", "-m", "u:65532:rw-"},
         nullptr,
         {{Onlooker, false}}},
        {"an attribute only root may set",
         Colleague,
         0644,
         {"-m", "u:65534:---"},
         {},
         "security.orvelan",
         {{Nobody, false}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string folder = NewFolder();
        ASSERT_TRUE(SetOwner(folder, {Colleague.uid, Colleague.gid, 0755}));
        if (!c.folderAcl.isEmpty()) {
            ASSERT_EQ(QProcess::execute("setfacl", c.folderAcl + QStringList{QString::fromStdString(folder)}),
                      0);
        }
        const std::string file = Write(folder + "/plant.visu", {Colleague.uid, Colleague.gid, c.mode});
        ASSERT_EQ(QProcess::execute("setfacl", c.fileAcl + QStringList{QString::fromStdString(file)}), 0);
        if (c.attribute) {
            ASSERT_EQ(::setxattr(file.c_str(), c.attribute, "kept", 4, 0), 0);
        }
        const auto attributes = Attributes(file);
        const TFileOwner owner = OwnerOf(file);

        const THelperRun save = Save(c.saver, file);
        ASSERT_TRUE(save.ended);
        EXPECT_EQ(save.exitCode, 0) << save.errors;
        EXPECT_EQ(TTempFiles::ReadAll(file), Saved);
        EXPECT_EQ(Attributes(file), attributes);
        EXPECT_EQ(OwnerOf(file), owner);
        EXPECT_EQ(Entries(folder), QStringList{"plant.visu"});
        for (const auto& [reader, reads] : c.readers) {
            SCOPED_TRACE(reader.uid);
            const THelperRun read = RunAs(reader, {"read", QString::fromStdString(file)});
            EXPECT_EQ(read.exitCode == 0, reads) << read.errors;
        }
    }
}

// Once a save has begun, another file takes the project's place: a link to the saver's private
// file, put there by the colleague who owns the project in a team's sticky folder (1770); or a
// file the saver may not write, put there by root, who puts a folder in the temporary file's
// place as well, so that the rename fails. Neither the file the link names nor the other file is
// written: the save fails, writes nothing anywhere, and says that the file was replaced.
TEST_F(SaveAsOtherUsersTest, AFileSwappedInDuringASaveIsNotWritten) {
    const std::string own = NewFolder();
    ASSERT_TRUE(SetOwner(own, {Member.uid, Member.gid, 0700}));
    const std::string secret = Write(own + "/notes.txt", {Member.uid, Member.gid, 0600});
    const std::string rootsText = "root's\n";
    const struct {
        const char* what;
        TOtherUser saver;
        TFileOwner file;
        TFileOwner folder;
        bool link; // else a file
    } cases[] = {
        {"a link to the saver's private file", Member, {Colleague.uid, Team, 0660}, {0, Team, 01770}, true},
        {"a file the saver may not write",
         Saver,
         {Saver.uid, Saver.gid, 0644},
         {Saver.uid, Saver.gid, 0755},
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string folder = NewFolder();
        const std::string file = Write(folder + "/plant.visu", c.file);
        ASSERT_TRUE(SetOwner(folder, c.folder));

        QProcess saver;
        StartAs(saver, c.saver, QStringList{"hold", QString::fromStdString(file)} + Lines);
        ASSERT_TRUE(saver.waitForReadyRead(60000)) << saver.readAllStandardError().toStdString();
        ASSERT_EQ(saver.readLine(), "open\n");
        QStringList expected{"plant.visu"};
        ASSERT_EQ(::unlink(file.c_str()), 0);
        if (c.link) {
            // What the colleague does: its own file, which it may replace.
            ASSERT_EQ(::symlink(secret.c_str(), file.c_str()), 0);
            ASSERT_EQ(::lchown(file.c_str(), Colleague.uid, Team), 0);
        } else {
            const QStringList temporaries = Entries(folder);
            ASSERT_EQ(temporaries.size(), 1) << "the temporary file";
            expected << temporaries.front();
            const std::string temporary = folder + "/" + temporaries.front().toStdString();
            ASSERT_EQ(::unlink(temporary.c_str()), 0);
            ASSERT_EQ(::mkdir(temporary.c_str(), 0700), 0);
            std::ofstream(file, std::ios::binary) << rootsText;
            ASSERT_TRUE(SetOwner(file, {0, 0, 0644}));
        }
        saver.write("go\n");
        saver.closeWriteChannel();
        ASSERT_TRUE(saver.waitForFinished(60000));
        EXPECT_EQ(saver.exitCode(), 1);
        EXPECT_EQ(saver.readAllStandardError().toStdString(),
                  "Die Datei wurde während des Speicherns durch eine andere ersetzt\n");
        EXPECT_EQ(TTempFiles::ReadAll(secret), Old);
        if (!c.link) {
            EXPECT_EQ(TTempFiles::ReadAll(file), rootsText);
        }
        EXPECT_EQ(Entries(folder), expected);
        EXPECT_EQ(Entries(own), QStringList{"notes.txt"});
    }
}

} // namespace
