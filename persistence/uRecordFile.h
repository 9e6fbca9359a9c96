#pragma once

#include "platform/uLangText.h"

#include <string>
#include <string_view>

// The files that recordings write (the console's record file, the file recorder's data files),
// named by a project that may come from anywhere. One rule for all of them, OpenRecordFile:
// - only a regular file is written, or a new one created: a FIFO would block the program, and a
//   device or a folder is no record file;
// - the open project file and the settings file are never record files, under any name;
// - emptying an existing file outside the project folder needs the user's consent, asked once per
//   file and run; so does emptying any existing file while the project is untitled: it has no
//   folder of its own, and the folder its relative names resolve against (the last project's,
//   kept in the settings) holds other projects' files. The project's own files, new files and
//   appending need no consent.
// Main thread only.

// An open record file.
class TRecordFile {
public:
    TRecordFile() = default;
    ~TRecordFile() { Close(); }
    TRecordFile(const TRecordFile&) = delete;
    TRecordFile& operator=(const TRecordFile&) = delete;

    // Opens path for appending, or empties it first when rewrite is set; false (and error in
    // the system's words) when it cannot be opened or is not a regular file. Asks nobody:
    // OpenRecordFile applies the whole rule.
    bool Open(const std::string& path, bool rewrite, TLangText& error);
    bool IsOpen() const { return fd >= 0; }
    // Text is gathered and handed to the system in whole lines once enough has come, at Flush
    // and at Close. A write that fails closes the file, cut back to its last whole line, and
    // keeps the reason for TakeWriteError; later writes do nothing.
    void Write(std::string_view text);
    // Writes the text and a line end.
    void WriteLine(std::string_view text);
    // Hands what was written to the system.
    void Flush();
    void Close();
    // Why writing, flushing or closing failed since the last open or the last call; empty when
    // nothing failed.
    TLangText TakeWriteError();

private:
    void WriteOut();
    void Fail(std::size_t written);

    int fd = -1;
    std::string pending;
    TLangText writeError;
};

enum class TRecordOpen { Opened, Refused, Failed };

// Opens the file for a new recording (rewrite) or to go on with one (append) by the rule above:
// Refused when the user did not consent (error empty), Failed with the reason in error.
TRecordOpen OpenRecordFile(TRecordFile& file, const std::string& path, bool rewrite, TLangText& error);

// The path as one file has it: symbolic links resolved where the file exists, else made
// absolute and cleaned. Two names of one file give the same text.
std::string RecordFileIdentity(const std::string& path);

// Whether emptying path needs the user's consent: it is an existing file outside the project
// folder, or any existing file of an untitled project, not yet consented to in this run.
bool OverwriteNeedsConsent(const std::string& path);
// Asks now what OpenRecordFile would ask when it rewrites path, so that a connect asks before its
// first port opens: false when the user refused. A yes is remembered, so the open asks nothing.
bool ConsentBeforeRewrite(const std::string& path);

// Asks the user whether the file may be emptied; the path is shown as resolved. The default
// asks through the message sink (the program's embedded question box); tests install their own.
class TOverwriteConsent {
public:
    virtual ~TOverwriteConsent() = default;
    virtual bool Confirm(const std::string& path);
};

void InstallOverwriteConsent(TOverwriteConsent* consent);
// Asks through the installed consent and remembers a yes for the rest of the run.
bool ConfirmOverwrite(const std::string& path);

// While one lives, the program connects as started with "-connect", and nobody is there to answer:
// the files that the opened project names count as consented to, as its web visualisation does.
// An untitled project (its file failed to open) names none of its own, so emptying one is refused.
class TUnattendedConsent {
public:
    TUnattendedConsent();
    ~TUnattendedConsent();
    TUnattendedConsent(const TUnattendedConsent&) = delete;
    TUnattendedConsent& operator=(const TUnattendedConsent&) = delete;
};
