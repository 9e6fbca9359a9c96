#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// Line files of the project and the settings file. Lines are written with "\r\n" (the files
// travel to Windows users); "\r\n", "\n" and a UTF-8 byte-order mark are read.

// A file larger than this is refused rather than read into memory.
constexpr std::int64_t MaxLineFileSize = std::int64_t(64) << 20;
// A line longer than this is cut when read; the rest of it is skipped.
constexpr std::size_t MaxLineLength = std::size_t(1) << 20;

// Writes text lines, each right-trimmed of blanks and control characters. A line break
// inside the text becomes a blank, so no text can start a line of its own. The lines go to
// a temporary file beside the target, which replaces the target only when every write
// succeeded and the file is on disk: a failed save leaves the old file as it was. A target that
// is a link stays one: the file it names is replaced. Main thread only.
class TLineWriter {
public:
    TLineWriter() = default;
    // A writer dropped while open leaves the target as it was and no temporary file.
    ~TLineWriter();
    TLineWriter(const TLineWriter&) = delete;
    TLineWriter& operator=(const TLineWriter&) = delete;

    // Starts writing the file; false when it cannot be created.
    bool Open(const std::string& fileName);
    void WriteLine(std::string_view text);
    // Puts the written lines in place; false (and the old file kept) when the file was not
    // open or a write failed.
    bool Close();
    // Why the last Open or Close failed: the system's error number; 0 after a success.
    int Error() const { return error; }

private:
    void Flush();
    void Discard();

    int fd = -1;
    std::string target;
    std::string temporary;
    std::string buffer;
    int error = 0;
};

// Holds a whole file in memory and hands it out line by line.
class TLineReader {
public:
    // Whether ReadFile can take the file: a regular, readable file of at most MaxLineFileSize.
    static bool CanRead(const std::string& fileName);
    // False when the file is missing, not a regular file, unreadable or too large.
    bool ReadFile(const std::string& fileName);
    // The next line without its line end; false (and an empty text) at the end.
    bool ReadLine(std::string& text);
    // Steps back one line (not before the first), so the next ReadLine returns it again.
    void PushBackLine();
    void Clear();
    // The number of lines read so far, and of all lines.
    int LineIndex() const { return index; }
    int LineCount() const { return count; }

private:
    std::string data;
    std::size_t first = 0; // where the first line starts (after a byte-order mark)
    std::size_t pos = 0;   // where the next line starts
    int index = 0;
    int count = 0;
};
