#pragma once

#include <cstdio>
#include <functional>
#include <memory>
#include <string>

// The one rule for opening the file a recording writes (the console's record file, the file
// recorder's data file), named by a project that may come from anywhere:
// - only a regular file is opened, or a new one created: a FIFO would block the window, and a
//   device or a folder is no record file;
// - rewriting an existing file outside the project folder (and its subfolders) needs the user's
//   consent; the project's own files, new files and appending need none.
// Main thread only.

struct TRecordFileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using TRecordFile = std::unique_ptr<std::FILE, TRecordFileCloser>;

// Asked with the question to put to the user; true to go on.
using TRecordConsent = std::function<bool(const std::string& question)>;

// The file opened for writing at its start (append false: rewritten) or at its end (append
// true). Null when it cannot be opened, with the reason in error, or when consent said no, with
// error empty.
TRecordFile OpenRecordFile(const std::string& path, bool append, const TRecordConsent& consent,
                           std::string& error);
