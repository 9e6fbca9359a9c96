#pragma once

#include "platform/uFileSave.h"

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
// inside the text becomes a blank, so no text can start a line of its own. The lines are kept
// until Close, which saves them whole (TFileSave): a failed save leaves the old file as it was
// wherever the file is replaced through a temporary file. Main thread only.
class TLineWriter {
public:
    // Starts writing the file; false when it cannot be written.
    bool Open(const std::string& fileName);
    void WriteLine(std::string_view text);
    // Saves the written lines; false when the file was not open or the save failed.
    bool Close();
    // Why the last Open or Close failed: the system's error number; 0 after a success.
    int Error() const { return save.Error(); }
    // The folder that made it fail; empty when the failure lies elsewhere.
    const std::string& ErrorFolder() const { return save.ErrorFolder(); }
    // After a failure: whether there was an old file and it stays as it was.
    bool OldFileKept() const { return save.OldFileKept(); }

private:
    TFileSave save;
    std::string buffer;
};

// Holds a whole file in memory and hands it out line by line.
class TLineReader {
public:
    // Whether ReadFile can take the file: a regular, readable file of at most MaxLineFileSize.
    static bool CanRead(const std::string& fileName);
    // False when the file is missing, not a regular file, unreadable or too large. A file a save
    // in place left marked as cut is read from the copy that holds its old content; false when
    // that copy is not there, not one its save made, or cannot be read.
    bool ReadFile(const std::string& fileName);
    // The copy the last file read named as its content's because a save of it stopped part way;
    // empty when it named none.
    const std::string& StoppedSaveCopy() const { return stoppedSaveCopy; }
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
    std::string stoppedSaveCopy;
    std::size_t first = 0; // where the first line starts (after a byte-order mark)
    std::size_t pos = 0;   // where the next line starts
    int index = 0;
    int count = 0;
};
