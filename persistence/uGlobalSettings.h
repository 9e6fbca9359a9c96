#pragma once

#include "persistence/uPersistent.h"

#include <cstdint>
#include <string>

// The program-wide settings, kept in the settings file as the section "OVGLOBALGENERAL":
// the language, the project folder, the last project, the decimal-separator mode and the two
// start options. Main thread only.
class TGlobalSettings : public TPersistent {
public:
    enum TDecimalMode : std::int32_t { dmSystem = 0, dmPoint = 1, dmKomma = 2 };

    // Declares the section, owned by this object.
    TGlobalSettings();

    // Sets the decimal mark that numbers are shown and sent with: the one in force (system),
    // "." (point) or "," (komma). Other modes keep the mark.
    void SetDecimalMode(std::int32_t mode);
    std::int32_t GetDecimalMode() const { return decimalMode; }
    char GetUserDecimalMark() const { return userDecimalMark; }

    // Once after the settings file was read: reloads the last project and switches to run
    // mode as the options say.
    void ApplyStartOptions();

    // The key accessors.
    std::string GetVersion() const { return "V1.8"; }
    void SetVersion(const std::string&) {}
    std::string GetLanguage() const { return LanguageCode; }
    // Keeps the first two characters as the code and, unless it is "nn" (none chosen),
    // switches the user interface to that language.
    void SetLangUserChoice(const std::string& value);
    std::string GetProjectPath() const;
    void SetProjectPath(const std::string& value);
    std::string GetLastProjectFile() const;
    void SetLastProjectFile(const std::string& value);

    // The language the user chose; "nn" when none.
    std::string LanguageCode = "nn";
    bool AutoLoadProject = false;
    bool StartInRunMode = false;

private:
    std::int32_t decimalMode = dmSystem;
    char userDecimalMark;
};

// Start-up, after the settings sections were initialised: the settings object and its
// section; the user's decimal mark starts as the platform's.
void CreateGlobalSettings();
// The object, once created.
TGlobalSettings* GlobalSettings();
