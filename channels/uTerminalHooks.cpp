/*
 * Routes each module's hooks through a per-interface HookSlot: the Install functions put an object
 * into the slot for its interface, and the accessors return what the slot holds, as a reference.
 * The store fetches the hooks at each call, so an installation reaches the next call.
 */
#include "channels/uTerminalHooks.h"

#include "platform/uHookSlot.h"

void InstallEvaluationHooks(TEvaluationHooks* hooks) {
    HookSlot<TEvaluationHooks>().Install(hooks);
}
void InstallInstrumentHooks(TInstrumentHooks* hooks) {
    HookSlot<TInstrumentHooks>().Install(hooks);
}
void InstallPortHooks(TPortHooks* hooks) {
    HookSlot<TPortHooks>().Install(hooks);
}
void InstallTermViewHooks(TTermViewHooks* hooks) {
    HookSlot<TTermViewHooks>().Install(hooks);
}
void InstallConsoleHooks(TConsoleHooks* hooks) {
    HookSlot<TConsoleHooks>().Install(hooks);
}
void InstallMainWindowHooks(TMainWindowHooks* hooks) {
    HookSlot<TMainWindowHooks>().Install(hooks);
}

// NotifyReceivers fetches this once per walk, so an installation during a walk reaches only later
// walks.
TEvaluationHooks& EvaluationHooks() {
    return HookSlot<TEvaluationHooks>().Get();
}
TInstrumentHooks& InstrumentHooks() {
    return HookSlot<TInstrumentHooks>().Get();
}
TPortHooks& PortHooks() {
    return HookSlot<TPortHooks>().Get();
}
TTermViewHooks& TermViewHooks() {
    return HookSlot<TTermViewHooks>().Get();
}
TConsoleHooks& ConsoleHooks() {
    return HookSlot<TConsoleHooks>().Get();
}
TMainWindowHooks& MainWindowHooks() {
    return HookSlot<TMainWindowHooks>().Get();
}
