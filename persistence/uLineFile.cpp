/*
 * Reads and writes line files. TLineWriter gathers trimmed lines in one buffer and hands the whole
 * text to TFileSave only at Close. TLineReader loads a whole file in ReadFile, taking a stopped
 * save's copy instead where the content names one. It then hands out lines by a byte position that
 * ReadLine moves forward and PushBackLine moves back.
 */
#include "persistence/uLineFile.h"

#include "platform/uSaveCopy.h"

#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr std::string_view ByteOrderMark = "\xEF\xBB\xBF";

QString ToQString(const std::string& fileName) {
    return QString::fromStdString(fileName);
}

// The whole of an open regular file of at most MaxLineFileSize, and what it is.
bool ReadWhole(int fd, std::string& content, struct stat& info) {
    // Type and size are checked on the open descriptor, so they belong to the file actually read;
    // the loop below checks the size again as bytes arrive.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size > MaxLineFileSize) return false;
    content.clear();
    content.reserve(std::size_t(info.st_size));
    char chunk[64 * 1024];
    for (;;) {
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) return true;
        if (std::int64_t(content.size()) + n > MaxLineFileSize) return false;
        content.append(chunk, std::size_t(n));
    }
}

} // namespace

bool TLineWriter::Open(const std::string& fileName) {
    buffer.clear();
    return save.Open(fileName);
}

void TLineWriter::WriteLine(std::string_view text) {
    std::size_t end = text.size();
    // Bytes below 33 are blanks and control characters. The unsigned cast keeps UTF-8 bytes of 128
    // and up from counting as below 33.
    while (end > 0 && static_cast<unsigned char>(text[end - 1]) < 33)
        --end;
    const std::size_t start = buffer.size();
    buffer.append(text.data(), end);
    // Only the text just added is scanned, so the line ends of earlier lines stay.
    std::replace_if(
        buffer.begin() + std::ptrdiff_t(start), buffer.end(), [](char c) { return c == '\r' || c == '\n'; },
        ' ');
    buffer += "\r\n";
}

bool TLineWriter::Close() {
    const bool saved = save.Commit(buffer);
    std::string().swap(buffer);
    return saved;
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
    // O_NONBLOCK keeps the open from waiting should the name now be a pipe, which ReadWhole then
    // refuses.
    const int fd = ::open(fileName.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return false;
    std::string content;
    struct stat info {};
    bool read = ReadWhole(fd, content, info);
    ::close(fd);
    if (!read) return false;
    // This stays set when a later step fails, so the caller can still name the copy.
    stoppedSaveCopy = MarkedSaveCopy(content);
    if (!stoppedSaveCopy.empty()) {
        const int copy = OpenSaveCopy(stoppedSaveCopy, info);
        struct stat copied {};
        read = copy >= 0 && ReadWhole(copy, content, copied);
        if (copy >= 0) ::close(copy);
        if (!read) return false;
    }
    data = std::move(content);
    first = std::string_view(data).starts_with(ByteOrderMark) ? ByteOrderMark.size() : 0;
    pos = first;
    const auto lineEnds = std::count(data.begin() + std::ptrdiff_t(first), data.end(), '\n');
    // A last line without a line end counts too: "a\nb" gives 1 + 1 = 2 lines, "a\n" gives 1.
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
    // pos below still moves past the whole line, so the rest of a cut line is skipped.
    text.assign(base + pos, std::min(end - pos, MaxLineLength));
    pos = found ? lineEnd + 1 : data.size();
    ++index;
    return true;
}

void TLineReader::PushBackLine() {
    if (index == 0) return;
    std::size_t end = pos;
    // pos lies after the line end of the last line read; stepping over that end and finding the
    // break before it gives that line's start. With "a\nb\nc" after two reads, end is 3, the break
    // is at 1 and pos becomes 2.
    if (end > first && data[end - 1] == '\n') --end;
    const std::size_t lineBreak = std::string_view(data).substr(0, end).rfind('\n');
    pos = lineBreak == std::string_view::npos ? first : lineBreak + 1;
    --index;
}

void TLineReader::Clear() {
    std::string().swap(data);
    stoppedSaveCopy.clear();
    first = pos = 0;
    index = count = 0;
}
