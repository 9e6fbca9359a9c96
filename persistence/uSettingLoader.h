#pragma once

#include "persistence/uFileLoader.h"

#include <QString>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// The program-wide settings file "orvelan.settings", written in the section format through
// sections bound to one owner object each. Main thread only.

// A settings section: its owner is the current object whenever it is saved or loaded.
class TSLSet : public TFLSet {
public:
    // Appends a settings section (not a project section) and makes it the current section.
    static TSLSet& Create(std::string_view tag, TPersistent* owner);

    void LoadSet() override;

    TPersistent* Owner = nullptr;

protected:
    using TFLSet::TFLSet;
    void PutLine(std::string_view text) override;
    bool GetLine(std::string& text) override;
    void UngetLine() override;
};

class TSettingLoad {
public:
    static constexpr const char* SettingsFileName = "orvelan.settings";

    // Writes every settings section; false when the file cannot be written (the old one then
    // stays as it was, unless it had to be written in place, see TFileSave).
    static bool SaveSettings();
    // Why SaveSettings cannot write the file: a folder in its place, no regular file, no right to
    // write it or, while there is none, its folder. The system's error number, or
    // FileSaveNotRegular; 0 when it can.
    static int WriteProblem();
    // Why the last SaveSettings failed, as WriteProblem; 0 after a success.
    static int SaveError();
    // Names, once for a settings file, on standard error that the settings are not saved, and why,
    // in the program's language. No box: a failing save is silent to the user, and an unattended
    // start must not wait for a click.
    static void ReportNotSaved(int reason);
    // Reads the file; a missing or unreadable file changes nothing.
    static void LoadSettings();

    // The settings file: beside the program when its folder is writable, otherwise in the
    // user's configuration folder; or the file set by SetFileName.
    static std::string FileName();
    // Overrides the file (tests); an empty name restores the default. A new file is reported
    // afresh.
    static void SetFileName(std::string fileName);
    // Where the settings file lives for a program in programFolder.
    static QString DefaultFileFor(const QString& programFolder);

    static const std::vector<std::unique_ptr<TSLSet>>& Sections();

    static void OpenWrite(bool& ok);
    static void OpenRead(bool& ok);
    // Closes the file; false when the written file could not be put in place.
    static bool Close();
    static void WriteLine(std::string_view text);
    static void ReadLine(std::string& text, bool& got);
    static void PushBackLine();

private:
    friend class TSLSet;
    friend void InitSettingLoader();
    static std::vector<std::unique_ptr<TSLSet>>& SectionList();
    static inline bool notSavedReported = false;
};

// Start-up: an empty list of settings sections.
void InitSettingLoader();
