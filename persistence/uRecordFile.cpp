/*
 * Guards and writes the files that recordings fill. OpenRecordFile first refuses paths that exist
 * but are not regular files, and the open project or settings file under any name. When rewriting,
 * it then asks for consent where OverwriteNeedsConsent wants it, and only then lets
 * TRecordFile::Open open the file. Each yes is remembered for the run in a process-wide set keyed
 * by RecordFileIdentity. ConfirmOverwrite asks through the installed TOverwriteConsent unless a
 * TUnattendedConsent is alive. TRecordFile gathers text in pending and hands it to write() at line
 * ends; a failed write cuts the file back to its last whole line, closes it and keeps the reason
 * for TakeWriteError.
 */
#include "persistence/uRecordFile.h"

#include "persistence/uFileLoader.h"
#include "persistence/uMessageSink.h"
#include "persistence/uSettingLoader.h"
#include "platform/uResourceStrings.h"

#include <QDir>
#include <QFileInfo>
#include <cerrno>
#include <fcntl.h>
#include <set>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {

const TResourceString skeinedatei{"urecordfile.skeinedatei", "keine reguläre Datei"};
const TResourceString sueberschreiben{"urecordfile.sueberschreiben",
                                      "Die Datei liegt außerhalb des Projektordners und wird beim "
                                      "Verbinden überschrieben:"};
const TResourceString sueberschreibenunbenannt{
    "urecordfile.sueberschreibenunbenannt", "Das Projekt ist nicht gespeichert und hat keinen Projektordner. "
                                            "Die Datei wird beim Verbinden überschrieben:"};
const TResourceString sfrage{"urecordfile.sfrage", "Überschreiben?"};

const TResourceString sprojektdatei{"urecordfile.sprojektdatei", "die offene Projektdatei"};
const TResourceString seinstellungsdatei{"urecordfile.seinstellungsdatei", "die Einstellungsdatei"};

// Enough to write in few calls; a row never waits longer than the next flush.
constexpr std::size_t WriteChunk = 8192;

// Used whenever no consent is installed, or a null one is.
TOverwriteConsent defaultConsent;
// Never null: InstallOverwriteConsent falls back to defaultConsent.
TOverwriteConsent* installedConsent = &defaultConsent;
// True only while a TUnattendedConsent lives; ConfirmOverwrite then decides without asking anyone.
bool unattended = false;

// Holds the RecordFileIdentity texts the user said yes to; they need no question again in this
// run.
std::set<std::string>& Consented() {
    static std::set<std::string> paths;
    return paths;
}

// The errno, not its words: they follow a later language switch.
TLangText SystemError() {
    // errno must be read straight after the failing call, so every caller calls this before
    // anything else that could change it.
    return TLangText::SystemError(errno);
}

// Two names of one file: the same resolved path, or the same file on disk (a hard link).
bool SameFile(const std::string& a, const std::string& b) {
    // An empty name matches nothing, so an unset project or settings name protects no file.
    if (a.empty() || b.empty()) return false;
    // The path text is compared first; stat then catches hard links with different paths. Both
    // stats must succeed, so a file that does not exist yet matches only by path.
    if (RecordFileIdentity(a) == RecordFileIdentity(b)) return true;
    struct stat x {
    }, y{};
    return ::stat(a.c_str(), &x) == 0 && ::stat(b.c_str(), &y) == 0 && x.st_dev == y.st_dev &&
           x.st_ino == y.st_ino;
}

// Why the file may never be a record file: recording into it would destroy it.
TLangText ProtectedFile(const std::string& path) {
    // An empty result means the file is not protected.
    if (SameFile(path, TFileLoad::ProjectFile)) return sprojektdatei;
    if (SameFile(path, TSettingLoad::FileName())) return seinstellungsdatei;
    return {};
}

// Why the file is refused before anyone is asked about it; empty when it is not.
TLangText RefusedWithoutAsking(const std::string& path) {
    const QFileInfo info(QString::fromStdString(path));
    // A path that does not exist passes, because Open creates it as a regular file; an existing
    // folder, FIFO or device is refused here.
    if (info.exists() && !info.isFile()) return skeinedatei;
    return ProtectedFile(path);
}

} // namespace

bool TRecordFile::Open(const std::string& path, bool rewrite, TLangText& error) {
    // Closing first flushes any previous file. Clearing writeError afterwards drops that file's
    // errors, so they are not reported against the new one.
    Close();
    writeError = {};
    // Not blocking, so that a pipe without a reader fails instead of hanging.
    const int flags = O_WRONLY | O_CREAT | O_NONBLOCK | O_CLOEXEC | (rewrite ? 0 : O_APPEND);
    const int opened = ::open(path.c_str(), flags, 0666);
    if (opened < 0) {
        error = SystemError();
        return false;
    }
    struct stat info {};
    // fstat checks the file that was actually opened, not the name, which may have changed since
    // RefusedWithoutAsking.
    if (::fstat(opened, &info) != 0 || !S_ISREG(info.st_mode)) {
        error = skeinedatei;
        ::close(opened);
        return false;
    }
    // F_SETFL replaces the status flags, so passing 0 or O_APPEND also clears O_NONBLOCK and later
    // writes block normally. O_APPEND must be given again or it would be cleared as well.
    if ((rewrite && ::ftruncate(opened, 0) != 0) || ::fcntl(opened, F_SETFL, rewrite ? 0 : O_APPEND) != 0) {
        error = SystemError();
        ::close(opened);
        return false;
    }
    fd = opened;
    return true;
}

void TRecordFile::Write(std::string_view text) {
    if (fd < 0) return;
    pending.append(text);
    // Only a chunk of at least WriteChunk that ends at a line end is written. For example, 8190
    // bytes plus "12" reach 8192 but wait for the "\n", so a row is never split between write()
    // calls.
    if (pending.size() >= WriteChunk && pending.back() == '\n') WriteOut();
}

void TRecordFile::WriteLine(std::string_view text) {
    if (fd < 0) return;
    pending.append(text);
    // The line end goes through Write so that the size check sees it.
    Write("\n");
}

void TRecordFile::Flush() {
    if (fd >= 0) WriteOut();
}

void TRecordFile::Close() {
    if (fd < 0) return;
    WriteOut();
    // WriteOut may have failed and closed the file through Fail, so there is nothing left to
    // close.
    if (fd < 0) return;
    if (::close(fd) != 0) writeError = SystemError();
    fd = -1;
}

TLangText TRecordFile::TakeWriteError() {
    // The error is returned and left empty, so each failure is reported once.
    return std::exchange(writeError, {});
}

void TRecordFile::WriteOut() {
    std::size_t written = 0;
    // write() may take fewer bytes than offered; written counts how many bytes of pending reached
    // the file.
    while (written < pending.size()) {
        const ssize_t n = ::write(fd, pending.data() + written, pending.size() - written);
        if (n > 0) {
            written += std::size_t(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        // A write that takes nothing without an error is treated as a full disk, so SystemError
        // has an errno to name.
        if (n == 0) errno = ENOSPC;
        Fail(written);
        return;
    }
    // Cleared only once every byte has been taken.
    pending.clear();
}

void TRecordFile::Fail(std::size_t written) {
    writeError = SystemError();
    // A line cut short would read as a wrong value: the file ends with the last whole line.
    const std::size_t lineEnd = std::string_view(pending).substr(0, written).rfind('\n');
    // Worked example: pending "a\nbc\n" with 3 bytes written gives the prefix "a\nb"; lineEnd is
    // 1, so cut = 3 - 2 = 1 and the partial "b" is removed. If no line end was written, all
    // written bytes of this pending text are cut.
    const std::size_t cut = written - (lineEnd == std::string_view::npos ? 0 : lineEnd + 1);
    struct stat info {};
    // The size check keeps the new length from going below zero. The result of ftruncate is
    // ignored because writeError already holds the first reason.
    if (cut > 0 && ::fstat(fd, &info) == 0 && info.st_size >= off_t(cut))
        (void)::ftruncate(fd, info.st_size - off_t(cut));
    ::close(fd);
    fd = -1;
    // fd is now -1, so later Write calls return at once.
    pending.clear();
}

TRecordOpen OpenRecordFile(TRecordFile& file, const std::string& path, bool rewrite, TLangText& error) {
    // Non-regular and protected files are refused before anyone is asked.
    error = RefusedWithoutAsking(path);
    if (!error.IsEmpty()) return TRecordOpen::Failed;
    // Only rewriting asks; appending never does. On Refused, error is still empty from the check
    // above.
    if (rewrite && OverwriteNeedsConsent(path) && !ConfirmOverwrite(path)) return TRecordOpen::Refused;
    return file.Open(path, rewrite, error) ? TRecordOpen::Opened : TRecordOpen::Failed;
}

bool ConsentBeforeRewrite(const std::string& path) {
    // Also true when the path would be refused anyway, because OpenRecordFile then fails with the
    // reason. Only the user's no gives false.
    return !RefusedWithoutAsking(path).IsEmpty() || !OverwriteNeedsConsent(path) || ConfirmOverwrite(path);
}

std::string RecordFileIdentity(const std::string& path) {
    const QFileInfo info(QString::fromStdString(path));
    const QString canonical = info.canonicalFilePath();
    // canonicalFilePath is empty for a file that does not exist; the cleaned absolute path makes
    // "d/../f" and "f" agree.
    if (!canonical.isEmpty()) return canonical.toStdString();
    return QDir::cleanPath(info.absoluteFilePath()).toStdString();
}

bool OverwriteNeedsConsent(const std::string& path) {
    const QFileInfo info(QString::fromStdString(path));
    // A file that does not exist has nothing to lose.
    if (!info.exists()) return false;
    const std::string identity = RecordFileIdentity(path);
    if (Consented().contains(identity)) return false;
    // An untitled project has no folder whose files are its own.
    if (TFileLoad::ProjectFile.empty()) return true;
    const QString folder =
        TFileLoad::ProjectPath.empty() ? QDir::currentPath() : QString::fromStdString(TFileLoad::ProjectPath);
    QString inside = QFileInfo(folder).canonicalFilePath();
    // A missing project folder has no canonical path, so its cleaned absolute path is used
    // instead.
    if (inside.isEmpty()) inside = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    // The appended '/' keeps "/p/proj" from counting "/p/proj2/x" as inside; files in subfolders
    // do count.
    return !QString::fromStdString(identity).startsWith(inside + '/');
}

bool TOverwriteConsent::Confirm(const std::string& path) {
    const TResourceString& why = TFileLoad::ProjectFile.empty() ? sueberschreibenunbenannt : sueberschreiben;
    return MessageSink().Confirm(RSUtf8(why) + "\n" + path + "\n\n" + RSUtf8(sfrage));
}

void InstallOverwriteConsent(TOverwriteConsent* consent) {
    // A null consent restores the default question box.
    installedConsent = consent ? consent : &defaultConsent;
}

bool ConfirmOverwrite(const std::string& path) {
    const std::string identity = RecordFileIdentity(path);
    // When unattended, only an untitled project is refused and everything else counts as
    // consented. Otherwise the installed consent is asked with the resolved path. A yes is stored,
    // so OverwriteNeedsConsent then returns false.
    if (unattended ? TFileLoad::ProjectFile.empty() : !installedConsent->Confirm(identity)) return false;
    Consented().insert(identity);
    return true;
}

TUnattendedConsent::TUnattendedConsent() {
    unattended = true;
}

TUnattendedConsent::~TUnattendedConsent() {
    unattended = false;
}
