#include "workspace/uProjectCommands.h"

#include "persistence/uFileHandling.h"

namespace {

// Without anything installed the commands are the project file's own.
class TFileCommands : public TProjectCommandHooks {
public:
    void New() override { TFileHandling::New(); }
    void Open() override { TFileHandling::Open(); }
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
