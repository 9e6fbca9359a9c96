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

    // Writes every settings section; a file that cannot be written is silently skipped.
    static void SaveSettings();
    // Reads the file; a missing or unreadable file changes nothing.
    static void LoadSettings();

    // The settings file: beside the program when its folder is writable, otherwise in the
    // user's configuration folder; or the file set by SetFileName.
    static std::string FileName();
    // Overrides the file (tests); an empty name restores the default.
    static void SetFileName(std::string fileName);
    // Where the settings file lives for a program in programFolder.
    static QString DefaultFileFor(const QString& programFolder);

    static const std::vector<std::unique_ptr<TSLSet>>& Sections();

    static void OpenWrite(bool& ok);
    static void OpenRead(bool& ok);
    static void Close();
    static void WriteLine(std::string_view text);
    static void ReadLine(std::string& text, bool& got);
    static void PushBackLine();

private:
    friend class TSLSet;
    friend void InitSettingLoader();
    static std::vector<std::unique_ptr<TSLSet>>& SectionList();
};

// Start-up: an empty list of settings sections.
void InitSettingLoader();
