#include "channels/uTerminal.h"
#include "workspace/EmbeddedModalForm.h"
#include "workspace/uAbout.h"
#include "workspace/uGlobalSettingsForm.h"
#include "workspace/uMain.h"

// The Extras menu's dialogs; neither opens while connected.

void TMainForm::MenuItem_SettingsClick() {
    if (Terminal->Connected()) return;
    FormGlobalSettings->LoadFromSettings();
    if (FormGlobalSettings->Item->ShowModal()) FormGlobalSettings->ApplyToSettings();
}

void TMainForm::MenuItem_AboutClick() {
    if (Terminal->Connected()) return;
    FormAbout->Item->ShowModal();
}
