#include "channels/uTerminal.h"
#include "persistence/uGlobalSettings.h"
#include "persistence/uSettingLoader.h"
#include "workspace/EmbeddedModalForm.h"
#include "workspace/uAbout.h"
#include "workspace/uGlobalSettingsForm.h"
#include "workspace/uLangUpdate.h"
#include "workspace/uMain.h"

// The Extras menu's commands: the language, which is the user's choice and saved at once, and the
// dialogs, neither of which opens while connected.

void TMainForm::ChooseLanguage(const std::string& code) {
    TLanguage::SetLanguage(code);
    if (TLanguage::Code() != code) return;
    GlobalSettings()->LanguageCode = code;
    TSettingLoad::SaveSettings();
}

void TMainForm::MenuItem_SettingsClick() {
    if (Terminal->Connected()) return;
    FormGlobalSettings->LoadFromSettings();
    if (FormGlobalSettings->Item->ShowModal()) FormGlobalSettings->ApplyToSettings();
}

void TMainForm::MenuItem_AboutClick() {
    if (Terminal->Connected()) return;
    FormAbout->Item->ShowModal();
}
