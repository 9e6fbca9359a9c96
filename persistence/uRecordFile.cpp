#include "persistence/uRecordFile.h"

#include "persistence/uFileLoader.h"
#include "platform/uResourceStrings.h"

#include <QDir>
#include <QFileInfo>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const TResourceString srecnotregular{"urecordfile.srecnotregular", "Das ist keine gewöhnliche Datei."};
const TResourceString srecrewrite{"urecordfile.srecrewrite",
                                  "Die Aufzeichnungsdatei liegt außerhalb des Projektordners und wird "
                                  "überschrieben. Überschreiben?"};

// Whether the file lies in the project folder or below it.
bool InProjectFolder(const QFileInfo& file) {
    if (TFileLoad::ProjectPath.empty()) return false;
    const QString project = QDir(QString::fromStdString(TFileLoad::ProjectPath)).canonicalPath();
    const QString folder = QDir(file.absolutePath()).canonicalPath();
    if (project.isEmpty() || folder.isEmpty()) return false;
    return folder == project || folder.startsWith(project + QLatin1Char('/'));
}

std::string SystemError() {
    return std::strerror(errno);
}

} // namespace

TRecordFile OpenRecordFile(const std::string& path, bool append, const TRecordConsent& consent,
                           std::string& error) {
    error.clear();
    const QFileInfo info(QString::fromStdString(path));
    if (info.exists() && !info.isFile()) {
        error = RSUtf8(srecnotregular);
        return nullptr;
    }
    if (info.exists() && !append && !InProjectFolder(info)) {
        if (!consent || !consent(RSUtf8(srecrewrite) + "\n" + path)) return nullptr;
    }
    // Without waiting: should a FIFO have taken the file's place meanwhile, opening it fails at
    // once instead of blocking until a reader comes.
    const int fd =
        ::open(path.c_str(), O_WRONLY | O_CREAT | O_NONBLOCK | O_CLOEXEC | (append ? O_APPEND : 0), 0666);
    if (fd < 0) {
        error = SystemError();
        return nullptr;
    }
    struct stat status {};
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(fd);
        error = RSUtf8(srecnotregular);
        return nullptr;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    if (!append && ::ftruncate(fd, 0) != 0) {
        error = SystemError();
        ::close(fd);
        return nullptr;
    }
    std::FILE* file = ::fdopen(fd, append ? "ab" : "wb");
    if (!file) {
        error = SystemError();
        ::close(fd);
        return nullptr;
    }
    return TRecordFile(file);
}
