#include "persistence/uLineFile.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr std::size_t FlushSize = 64 * 1024;
// Names for the temporary file tried before giving up; one is taken only by a save at that moment.
constexpr int TemporaryAttempts = 100;
constexpr std::string_view ByteOrderMark = "\xEF\xBB\xBF";

QString ToQString(const std::string& fileName) {
    return QString::fromStdString(fileName);
}

} // namespace

TLineWriter::~TLineWriter() {
    Discard();
}

bool TLineWriter::Open(const std::string& fileName) {
    Discard();
    buffer.clear();
    error = 0;
    if (fileName.empty()) {
        error = ENOENT;
        return false;
    }
    // A link is followed, so that the link stays and the file it names is replaced.
    target = fileName;
    if (char* resolved = ::realpath(fileName.c_str(), nullptr)) {
        target = resolved;
        std::free(resolved);
    }
    struct stat old {};
    const bool exists = ::stat(target.c_str(), &old) == 0;
    if (exists && S_ISDIR(old.st_mode)) {
        error = EISDIR;
        return false;
    }
    // A file the user may not change is not replaced either.
    if (exists && ::access(target.c_str(), W_OK) != 0) {
        error = errno;
        return false;
    }
    // A new file gets the permissions the process gives new files; a replaced one keeps its own.
    for (int attempt = 0; attempt < TemporaryAttempts; ++attempt) {
        temporary = target + "." + std::to_string(QRandomGenerator::global()->bounded(1000000)) + ".tmp";
        fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST) break;
    }
    if (fd < 0) {
        error = errno;
        return false;
    }
    if (exists) (void)::fchmod(fd, old.st_mode & 07777);
    return true;
}

void TLineWriter::WriteLine(std::string_view text) {
    std::size_t end = text.size();
    while (end > 0 && static_cast<unsigned char>(text[end - 1]) < 33)
        --end;
    const std::size_t start = buffer.size();
    buffer.append(text.data(), end);
    std::replace_if(
        buffer.begin() + std::ptrdiff_t(start), buffer.end(), [](char c) { return c == '\r' || c == '\n'; },
        ' ');
    buffer += "\r\n";
    if (buffer.size() >= FlushSize) Flush();
}

void TLineWriter::Flush() {
    std::size_t written = 0;
    while (fd >= 0 && error == 0 && written < buffer.size()) {
        const ssize_t n = ::write(fd, buffer.data() + written, buffer.size() - written);
        if (n > 0)
            written += std::size_t(n);
        else if (n == 0)
            error = ENOSPC;
        else if (errno != EINTR)
            error = errno;
    }
    buffer.clear();
}

bool TLineWriter::Close() {
    if (fd < 0) {
        buffer.clear();
        return false;
    }
    Flush();
    // On disk before it replaces the old file: a full disk may tell only now.
    if (error == 0 && ::fsync(fd) != 0 && errno != EINVAL) error = errno;
    if (::close(fd) != 0 && error == 0 && errno != EINTR) error = errno;
    fd = -1;
    if (error == 0 && ::rename(temporary.c_str(), target.c_str()) != 0) error = errno;
    if (error != 0) ::unlink(temporary.c_str());
    return error == 0;
}

void TLineWriter::Discard() {
    if (fd < 0) return;
    ::close(fd);
    fd = -1;
    ::unlink(temporary.c_str());
}

bool TLineReader::CanRead(const std::string& fileName) {
    if (fileName.empty()) return false;
    const QFileInfo info(ToQString(fileName));
    // Only regular files: a pipe or a device could block or never end.
    return info.isFile() && info.isReadable() && info.size() <= MaxLineFileSize;
}

bool TLineReader::ReadFile(const std::string& fileName) {
    Clear();
    if (!CanRead(fileName)) return false;
    const QFileInfo info(ToQString(fileName));
    QFile file(info.filePath());
    if (!file.open(QIODevice::ReadOnly)) return false;
    std::string content;
    content.reserve(std::size_t(info.size()));
    char chunk[64 * 1024];
    for (;;) {
        const qint64 n = file.read(chunk, sizeof(chunk));
        if (n < 0) return false;
        if (n == 0) break;
        if (std::int64_t(content.size()) + n > MaxLineFileSize) return false;
        content.append(chunk, std::size_t(n));
    }
    data = std::move(content);
    first = std::string_view(data).starts_with(ByteOrderMark) ? ByteOrderMark.size() : 0;
    pos = first;
    const auto lineEnds = std::count(data.begin() + std::ptrdiff_t(first), data.end(), '\n');
    count = int(lineEnds) + (data.size() > first && data.back() != '\n' ? 1 : 0);
    return true;
}

bool TLineReader::ReadLine(std::string& text) {
    if (pos >= data.size()) {
        text.clear();
        return false;
    }
    const char* base = data.data();
    const void* found = std::memchr(base + pos, '\n', data.size() - pos);
    const std::size_t lineEnd = found ? std::size_t(static_cast<const char*>(found) - base) : data.size();
    std::size_t end = lineEnd;
    if (end > pos && data[end - 1] == '\r') --end;
    text.assign(base + pos, std::min(end - pos, MaxLineLength));
    pos = found ? lineEnd + 1 : data.size();
    ++index;
    return true;
}

void TLineReader::PushBackLine() {
    if (index == 0) return;
    std::size_t end = pos;
    if (end > first && data[end - 1] == '\n') --end;
    const std::size_t lineBreak = std::string_view(data).substr(0, end).rfind('\n');
    pos = lineBreak == std::string_view::npos ? first : lineBreak + 1;
    --index;
}

void TLineReader::Clear() {
    std::string().swap(data);
    first = pos = 0;
    index = count = 0;
}
