/*
 * Backs the project's general section. The console values go through whichever TConsoleSettings is
 * installed, with the kept defaults standing in for null, and the compile-state flag lives on
 * TOVElement. CreateProjectSettings must run before the section is read or written, since the
 * section's lambda and the savers reach the object through ProjectGeneralSettings, which returns
 * null until then.
 */
#include "persistence/uProjectsettings.h"

#include "instruments/uOVElementBasis.h"
#include "persistence/uFileLoader.h"
#include "persistence/uProjectHooks.h"

#include <memory>

namespace {

TConsoleSettings keptConsoleSettings;
TConsoleSettings* installedConsoleSettings = &keptConsoleSettings;

// A function-local static is built on first call, so the holder exists whenever it is asked for,
// even before CreateProjectSettings fills it.
std::unique_ptr<TProjectGeneralSettings>& GeneralSettings() {
    static std::unique_ptr<TProjectGeneralSettings> settings;
    return settings;
}

} // namespace

void InstallConsoleSettings(TConsoleSettings* settings) {
    installedConsoleSettings = settings ? settings : &keptConsoleSettings;
}

TConsoleSettings& ConsoleSettings() {
    return *installedConsoleSettings;
}

void TProjectGeneralSettings::DefineSet() {
    using G = TProjectGeneralSettings;
    // The lambda returns the shared object rather than making one.
    TFLSet::Create("OVGENERAL", [] { return static_cast<TPersistent*>(ProjectGeneralSettings()); });
    // Each key binds a getter and a setter by member pointer; TFLGetter and TFLSetter cast the
    // object back to TProjectGeneralSettings.
    TFLEString::Create("version", &G::GetVersion, &G::SetVersion);
    TFLEBool::Create("showCompileState", &G::GetShowCompileState, &G::SetShowCompileState);
    TFLEBool::Create("consoleActive", &G::GetConsoleActive, &G::SetConsoleActive);
    TFLEBool::Create("consoleRecActive", &G::GetConsoleRecActive, &G::SetConsoleRecActive);
    TFLEString::Create("consoleRecFile", &G::GetConsoleRecFile, &G::SetConsoleRecFile);
    TFLEFont::Create("consoleFont", &G::GetConsoleFont, &G::SetConsoleFont);
    TFLEColor::Create("consoleBackColor", &G::GetConsoleBackColor, &G::SetConsoleBackColor);
}

std::string TProjectGeneralSettings::GetVersion() const {
    return "V1.8";
}

bool TProjectGeneralSettings::GetShowCompileState() const {
    return TOVElement::ShowCompileStateOption;
}

void TProjectGeneralSettings::SetShowCompileState(bool on) {
    TOVElement::ShowCompileStateOption = on;
    // The hook lets the main window's check box follow a value loaded from a project; with no hook
    // installed only the flag changes.
    CallHook(ProjectHooks.ShowCompileStateChanged, on);
}

bool TProjectGeneralSettings::GetConsoleActive() const {
    // Goes through ConsoleSettings() at each call, so a console view installed later takes over
    // without rebinding the keys.
    return ConsoleSettings().GetActive();
}

void TProjectGeneralSettings::SetConsoleActive(bool on) {
    ConsoleSettings().SetActive(on);
}

bool TProjectGeneralSettings::GetConsoleRecActive() const {
    return ConsoleSettings().GetRecording();
}

void TProjectGeneralSettings::SetConsoleRecActive(bool on) {
    ConsoleSettings().SetRecording(on);
}

std::string TProjectGeneralSettings::GetConsoleRecFile() const {
    return ConsoleSettings().GetRecordFile();
}

void TProjectGeneralSettings::SetConsoleRecFile(const std::string& name) {
    ConsoleSettings().SetRecordFile(name);
}

TFontData TProjectGeneralSettings::GetConsoleFont() const {
    return ConsoleSettings().GetFont();
}

void TProjectGeneralSettings::SetConsoleFont(const TFontData& font) {
    ConsoleSettings().SetFont(font);
}

TColor TProjectGeneralSettings::GetConsoleBackColor() const {
    return ConsoleSettings().GetBackColor();
}

void TProjectGeneralSettings::SetConsoleBackColor(TColor c) {
    ConsoleSettings().SetBackColor(c);
}

void CreateProjectSettings() {
    // The object is made before DefineSet, whose section lambda reaches it through
    // ProjectGeneralSettings.
    GeneralSettings() = std::make_unique<TProjectGeneralSettings>();
    TProjectGeneralSettings::DefineSet();
}

TProjectGeneralSettings* ProjectGeneralSettings() {
    return GeneralSettings().get();
}
