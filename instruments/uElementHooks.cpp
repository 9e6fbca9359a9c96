/*
 * Each Install function puts a module's interface into its own HookSlot, and each accessor returns
 * whatever that slot gives back.
 */
#include "instruments/uElementHooks.h"

#include "instruments/uOVElementBasis.h"
#include "platform/uHookSlot.h"

// The default element list is simply TOVElement::AllElements.
std::vector<TOVElement*> TSheetHooks::Elements() {
    return TOVElement::AllElements();
}

void InstallSheetHooks(TSheetHooks* hooks) {
    HookSlot<TSheetHooks>().Install(hooks);
}
void InstallEditingHooks(TEditingHooks* hooks) {
    HookSlot<TEditingHooks>().Install(hooks);
}
void InstallWebVisuHooks(TWebVisuHooks* hooks) {
    HookSlot<TWebVisuHooks>().Install(hooks);
}

TSheetHooks& SheetHooks() {
    return HookSlot<TSheetHooks>().Get();
}
TEditingHooks& EditingHooks() {
    return HookSlot<TEditingHooks>().Get();
}
TWebVisuHooks& WebVisuHooks() {
    return HookSlot<TWebVisuHooks>().Get();
}
