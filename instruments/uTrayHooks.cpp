/*
 * Stores and fetches the one installed tray hooks through the hook slot.
 */
#include "instruments/uTrayHooks.h"

#include "platform/uHookSlot.h"

void InstallTrayHooks(TTrayHooks* hooks) {
    HookSlot<TTrayHooks>().Install(hooks);
}

TTrayHooks& TrayHooks() {
    return HookSlot<TTrayHooks>().Get();
}
