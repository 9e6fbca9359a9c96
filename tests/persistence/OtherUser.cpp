/*
 * Runs the helper program under other user and group ids through setpriv, and reads and sets the
 * owners and modes of files. StartAs builds the setpriv command line and gives each user a data
 * folder of its own through XDG_DATA_HOME. RunAs waits for the helper and collects its exit code
 * and output. CannotActAsOtherUsers reports when root or setpriv is missing.
 */
#include "OtherUser.h"

#include "tests/support/ChildProcess.h"

#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString Helper() {
    return QStringLiteral(ORVELAN_BINARY_DIR "/orvelan_other_user");
}

// A data folder of the user's own, as the user's home holds one: where a save keeps the copy of a
// file it writes in place when the file's folder takes none. Gone with the test run.
QString DataFolderOf(const TOtherUser& user) {
    // Static, so all users share one parent folder for the whole run. Mode 0755 lets each user
    // reach its own folder inside it.
    static QTemporaryDir homes;
    ::chmod(QFile::encodeName(homes.path()).constData(), 0755);
    const QString folder = homes.filePath(QString::number(user.uid));
    const QByteArray path = QFile::encodeName(folder);
    // mkdir fails once the folder exists, so the folder is only handed to the user when it is
    // first made.
    if (::mkdir(path.constData(), 0700) == 0) ::chown(path.constData(), user.uid, user.gid);
    return folder;
}

} // namespace

std::string CannotActAsOtherUsers() {
    if (::geteuid() != 0) return "acting as other users needs root";
    if (QStandardPaths::findExecutable("setpriv").isEmpty()) return "setpriv (util-linux) is missing";
    return {};
}

void StartAs(QProcess& process, const TOtherUser& user, const QStringList& arguments) {
    QStringList groups;
    for (const gid_t group : user.groups)
        groups << QString::number(group);
    QStringList command{"--reuid=" + QString::number(user.uid), "--regid=" + QString::number(user.gid),
                        groups.isEmpty() ? QStringLiteral("--clear-groups") : "--groups=" + groups.join(','),
                        Helper()};
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("XDG_DATA_HOME", DataFolderOf(user));
    process.setProcessEnvironment(environment);
    testsupport::EndWithTest(process);
    process.start("setpriv", command + arguments);
}

THelperRun RunAs(const TOtherUser& user, const QStringList& arguments) {
    QProcess process;
    StartAs(process, user, arguments);
    THelperRun run;
    // A deadline against a hang only; the helper takes milliseconds.
    run.ended = process.waitForFinished(60000) && process.exitStatus() == QProcess::NormalExit;
    run.exitCode = process.exitCode();
    run.output = process.readAllStandardOutput().toStdString();
    run.errors = process.readAllStandardError().toStdString();
    testsupport::StopProcess(process);
    return run;
}

TFileOwner OwnerOf(const std::string& path) {
    struct stat info {};
    // On failure the ids are -1, which compares unequal to a real owner.
    if (::lstat(path.c_str(), &info) != 0) return {uid_t(-1), gid_t(-1), 0};
    return {info.st_uid, info.st_gid, unsigned(info.st_mode & 07777)};
}

bool SetOwner(const std::string& path, const TFileOwner& owner) {
    // The mode is set only once lchown has succeeded.
    return ::lchown(path.c_str(), owner.uid, owner.gid) == 0 && ::chmod(path.c_str(), owner.mode) == 0;
}
