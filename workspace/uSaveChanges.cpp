#include "workspace/uSaveChanges.h"

#include "persistence/uFileLoader.h"
#include "persistence/uProjectHooks.h"
#include "platform/uResourceStrings.h"
#include "workspace/EmbeddedModalForm.h"
#include "workspace/uMain.h"
#include "workspace/uProjectCommands.h"

namespace {

const TResourceString ssavechanges{"usavechanges.ssavechanges",
                                   "Das Projekt wurde geändert. Sollen die Änderungen gespeichert werden?"};
const TResourceString ssave{"usavechanges.ssave", "Speichern"};
const TResourceString sdiscard{"usavechanges.sdiscard", "Verwerfen"};
const TResourceString scancel{"usavechanges.scancel", "Abbrechen"};

} // namespace

bool AskSaveChanges() {
    // A value typed into the property panel and not stored yet is a change too.
    CallHook(ProjectHooks.CommitPropertyEdit);
    if (!EmbeddedModalFormManager || !TFileLoad::ProjectChanged()) return true;
    using TChoice = TEmbeddedModalFormManager::TChoice;
    switch (EmbeddedModalFormManager->ShowChoiceBox(MainForm->windowTitle(), RS(ssavechanges), RS(ssave),
                                                    RS(sdiscard), RS(scancel))) {
    case TChoice::First:
        ProjectCommands().Save();
        // A save that failed or whose dialog was cancelled leaves the changes unsaved.
        return !TFileLoad::ProjectChanged();
    case TChoice::Second:
        return true;
    case TChoice::Third:
        break;
    }
    return false;
}
