#include "workspace/uProjectCommands.h"

namespace {

TProjectCommandHooks& Neutral() {
    static TProjectCommandHooks neutral;
    return neutral;
}

TProjectCommandHooks* installed = nullptr;

} // namespace

void InstallProjectCommandHooks(TProjectCommandHooks* hooks) {
    installed = hooks;
}

TProjectCommandHooks& ProjectCommands() {
    return installed ? *installed : Neutral();
}
