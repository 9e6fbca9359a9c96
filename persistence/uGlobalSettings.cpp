/*
 * Holds the one program-wide settings object in a function-local unique_ptr and binds its fields
 * to the "OVGLOBALGENERAL" section through TSLSet. Its setters pass values on to shared state:
 * TFileLoad's project path and file, the dialog folder, the decimal mark of the default format
 * settings, and the language hook. ApplyStartOptions works from the fields that the entries set,
 * either loading the last project or dropping its name. CreateGlobalSettings must run before
 * GlobalSettings returns a non-null pointer.
 */
#include "persistence/uGlobalSettings.h"

#include "channels/uNumConvert.h"
#include "channels/uTerminalHooks.h"
#include "persistence/uFileHandling.h"
#include "persistence/uFileLoader.h"
#include "persistence/uProjectHooks.h"
#include "persistence/uSettingLoader.h"
#include "platform/uFormatSettings.h"

#include <memory>

namespace {

std::unique_ptr<TGlobalSettings>& Instance() {
    static std::unique_ptr<TGlobalSettings> settings;
    return settings;
}

char PlatformDecimalMark() {
    return DefaultFormatSettings().DecimalSeparator.load();
}

} // namespace

// The mark starts as the platform's, so it is defined before any setter runs. The entries below
// join the section that TSLSet::Create made current.
TGlobalSettings::TGlobalSettings() : userDecimalMark(PlatformDecimalMark()) {
    using G = TGlobalSettings;
    TSLSet::Create("OVGLOBALGENERAL", this);
    TFLEString::Create("ovVersion", &G::GetVersion, &G::SetVersion);
    TFLEString::Create("language", &G::GetLanguage, &G::SetLangUserChoice);
    TFLEString::Create("projectPath", &G::GetProjectPath, &G::SetProjectPath);
    TFLEString::Create("lastProjectFile", &G::GetLastProjectFile, &G::SetLastProjectFile);
    // The stored number is the word's position in this list.
    TFLEEnum::Create("decimalSeparator", &G::GetDecimalMode, &G::SetDecimalMode,
                     {"system", "point", "komma"});
    TFLEBool::Create("autoLoadProject", &G::AutoLoadProject);
    TFLEBool::Create("startInRunMode", &G::StartInRunMode);
}

void TGlobalSettings::SetDecimalMode(std::int32_t mode) {
    decimalMode = mode;
    // An unknown mode keeps the previous mark but still stores it into the format settings.
    switch (mode) {
    case dmSystem:
        userDecimalMark = PlatformDecimalMark();
        break;
    case dmPoint:
        userDecimalMark = '.';
        break;
    case dmKomma:
        userDecimalMark = ',';
        break;
    default:
        break;
    }
    DefaultFormatSettings().DecimalSeparator.store(userDecimalMark);
    SetUserDecimalMark(userDecimalMark);
}

void TGlobalSettings::SetLangUserChoice(const std::string& value) {
    // Only the first two characters are kept; the code "nn" skips the language hook.
    LanguageCode = value.substr(0, 2);
    if (LanguageCode != "nn") CallHook(ProjectHooks.SetLanguage, LanguageCode);
}

std::string TGlobalSettings::GetProjectPath() const {
    return TFileLoad::ProjectPath;
}

void TGlobalSettings::SetProjectPath(const std::string& value) {
    // An empty stored path keeps the current one.
    if (value.empty()) return;
    TFileLoad::ProjectPath = value;
    TFileHandling::DialogFolder = value;
}

std::string TGlobalSettings::GetLastProjectFile() const {
    // Stored relative and turned absolute again by SetLastProjectFile.
    return TFileHandling::MakeRelative(TFileLoad::ProjectFile);
}

void TGlobalSettings::SetLastProjectFile(const std::string& value) {
    if (!value.empty()) TFileLoad::ProjectFile = TFileHandling::MakeAbsolute(value);
}

void TGlobalSettings::ApplyStartOptions() {
    if (AutoLoadProject && !TFileLoad::ProjectFile.empty()) {
        // The name is saved before New() and restored after it.
        const std::string last = TFileLoad::ProjectFile;
        TFileHandling::New();
        TFileLoad::ProjectFile = last;
        // Names in the project are taken in its own folder.
        const std::string folder = TFileHandling::ExtractPath(last);
        if (!folder.empty()) TFileLoad::ProjectPath = folder;
        bool ok = false;
        TFileLoad::LoadProject(ok);
        if (ok) {
            TFileHandling::SetCaption(true);
        } else {
            TFileLoad::ProjectFile.clear();
            TFileHandling::New();
        }
    } else if (!AutoLoadProject) {
        // With auto-load off the last file is forgotten; with it on but no file, nothing is
        // loaded.
        TFileLoad::ProjectFile.clear();
    }
    if (StartInRunMode) MainWindowHooks().SelectModeTab(0);
}

void CreateGlobalSettings() {
    Instance() = std::make_unique<TGlobalSettings>();
    // Sets the platform's mark once the settings object exists.
    SetUserDecimalMark(PlatformDecimalMark());
}

TGlobalSettings* GlobalSettings() {
    return Instance().get();
}
