#include "workspace/uProjectCommands.h"

#include "persistence/uFileHandling.h"
#include "workspace/uSaveChanges.h"

namespace {

// Without anything installed the commands are the project file's own.
class TFileCommands : public TProjectCommandHooks {
public:
    // Unsaved changes are asked about before the project goes.
    void New() override {
        if (AskSaveChanges()) TFileHandling::New();
    }
    void Open() override {
        if (AskSaveChanges()) TFileHandling::Open();
    }
    void SaveAs() override { TFileHandling::SaveAs(); }
    void Save() override { TFileHandling::Save(); }
};

TProjectCommandHooks* installed = nullptr;

} // namespace

void InstallProjectCommandHooks(TProjectCommandHooks* hooks) {
    installed = hooks;
}

TProjectCommandHooks& ProjectCommands() {
    static TFileCommands fileCommands;
    return installed ? *installed : fileCommands;
}
