#include "persistence/uRecordFile.h"

#include "persistence/uFileLoader.h"
#include "persistence/uMessageSink.h"
#include "platform/uResourceStrings.h"

#include <QDir>
#include <QFileInfo>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const TResourceString skeinedatei{"urecordfile.skeinedatei", "keine reguläre Datei"};
const TResourceString sueberschreiben{"urecordfile.sueberschreiben",
                                      "Die Datei liegt außerhalb des Projektordners und wird beim "
                                      "Verbinden überschrieben:"};
const TResourceString sfrage{"urecordfile.sfrage", "Überschreiben?"};

TOverwriteConsent defaultConsent;
TOverwriteConsent* installedConsent = &defaultConsent;

std::set<std::string>& Consented() {
    static std::set<std::string> paths;
    return paths;
}

std::string SystemError() {
    return std::strerror(errno);
}

} // namespace

bool TRecordFile::Open(const std::string& path, bool rewrite, std::string& error) {
    Close();
    // Not blocking, so that a pipe without a reader fails instead of hanging.
    const int flags = O_WRONLY | O_CREAT | O_NONBLOCK | O_CLOEXEC | (rewrite ? 0 : O_APPEND);
    const int fd = ::open(path.c_str(), flags, 0666);
    if (fd < 0) {
        error = SystemError();
        return false;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        error = RSUtf8(skeinedatei);
        ::close(fd);
        return false;
    }
    if ((rewrite && ::ftruncate(fd, 0) != 0) || ::fcntl(fd, F_SETFL, rewrite ? 0 : O_APPEND) != 0) {
        error = SystemError();
        ::close(fd);
        return false;
    }
    file = ::fdopen(fd, rewrite ? "w" : "a");
    if (!file) {
        error = SystemError();
        ::close(fd);
        return false;
    }
    return true;
}

void TRecordFile::Write(std::string_view text) {
    if (file) std::fwrite(text.data(), 1, text.size(), file);
}

void TRecordFile::WriteLine(std::string_view text) {
    if (!file) return;
    std::fwrite(text.data(), 1, text.size(), file);
    std::fputc('\n', file);
}

void TRecordFile::Flush() {
    if (file) std::fflush(file);
}

void TRecordFile::Close() {
    if (!file) return;
    std::fclose(file);
    file = nullptr;
}

TRecordOpen OpenRecordFile(TRecordFile& file, const std::string& path, bool rewrite, std::string& error) {
    error.clear();
    // What is no regular file is refused before anyone is asked about it.
    const QFileInfo info(QString::fromStdString(path));
    if (info.exists() && !info.isFile()) {
        error = RSUtf8(skeinedatei);
        return TRecordOpen::Failed;
    }
    if (rewrite && OverwriteNeedsConsent(path) && !ConfirmOverwrite(path)) return TRecordOpen::Refused;
    return file.Open(path, rewrite, error) ? TRecordOpen::Opened : TRecordOpen::Failed;
}

std::string RecordFileIdentity(const std::string& path) {
    const QFileInfo info(QString::fromStdString(path));
    const QString canonical = info.canonicalFilePath();
    if (!canonical.isEmpty()) return canonical.toStdString();
    return QDir::cleanPath(info.absoluteFilePath()).toStdString();
}

bool OverwriteNeedsConsent(const std::string& path) {
    const QFileInfo info(QString::fromStdString(path));
    if (!info.exists()) return false;
    const std::string identity = RecordFileIdentity(path);
    if (Consented().contains(identity)) return false;
    const QString folder =
        TFileLoad::ProjectPath.empty() ? QDir::currentPath() : QString::fromStdString(TFileLoad::ProjectPath);
    QString inside = QFileInfo(folder).canonicalFilePath();
    if (inside.isEmpty()) inside = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    return !QString::fromStdString(identity).startsWith(inside + '/');
}

bool TOverwriteConsent::Confirm(const std::string& path) {
    return MessageSink().Confirm(RSUtf8(sueberschreiben) + "\n" + path + "\n\n" + RSUtf8(sfrage));
}

void InstallOverwriteConsent(TOverwriteConsent* consent) {
    installedConsent = consent ? consent : &defaultConsent;
}

bool ConfirmOverwrite(const std::string& path) {
    const std::string identity = RecordFileIdentity(path);
    if (!installedConsent->Confirm(identity)) return false;
    Consented().insert(identity);
    return true;
}
