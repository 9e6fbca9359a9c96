#pragma once

#include <cstdio>
#include <string>
#include <string_view>

// The data files that instruments record into. Only regular files are written: a device or a
// pipe named in a project could block the program or harm the system. An existing file that
// lies outside the project folder is truncated only with the user's consent. Main thread only.
class TRecordFile {
public:
    TRecordFile() = default;
    ~TRecordFile() { Close(); }
    TRecordFile(const TRecordFile&) = delete;
    TRecordFile& operator=(const TRecordFile&) = delete;

    // Opens path for appending, or empties it first when rewrite is set; false (and error in
    // the system's words) when it cannot be opened or is not a regular file.
    bool Open(const std::string& path, bool rewrite, std::string& error);
    bool IsOpen() const { return file != nullptr; }
    // Writes the text and a line end.
    void WriteLine(std::string_view text);
    // Hands what was written to the system.
    void Flush();
    void Close();

private:
    std::FILE* file = nullptr;
};

// The path as one file has it: symbolic links resolved where the file exists, else made
// absolute and cleaned. Two names of one file give the same text.
std::string RecordFileIdentity(const std::string& path);

// Whether emptying path needs the user's consent: it is an existing file outside the project
// folder (or the current folder for an untitled project), not yet consented to in this run.
bool OverwriteNeedsConsent(const std::string& path);

// Asks the user whether the file may be emptied; the path is shown as resolved. Remembers a
// yes for the rest of the run. The default asks in a message box; tests install their own.
class TOverwriteConsent {
public:
    virtual ~TOverwriteConsent() = default;
    virtual bool Confirm(const std::string& path);
};

void InstallOverwriteConsent(TOverwriteConsent* consent);
// Asks through the installed consent and remembers a yes.
bool ConfirmOverwrite(const std::string& path);
