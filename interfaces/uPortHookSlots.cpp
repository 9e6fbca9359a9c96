/*
 * Gives each of the three hook interfaces a pair of functions: one installs an implementation and
 * one returns the current one. Both go through the same HookSlot for that interface type.
 */
#include "interfaces/uPortMonitor.h"
#include "interfaces/uPortTile.h"
#include "interfaces/uWebVisuServerHooks.h"
#include "platform/uHookSlot.h"

void InstallPortPageHooks(TPortPageHooks* hooks) {
    HookSlot<TPortPageHooks>().Install(hooks);
}
TPortPageHooks& PortPageHooks() {
    return HookSlot<TPortPageHooks>().Get();
}
void InstallPortMonitorHooks(TPortMonitorHooks* hooks) {
    HookSlot<TPortMonitorHooks>().Install(hooks);
}
TPortMonitorHooks& PortMonitor() {
    return HookSlot<TPortMonitorHooks>().Get();
}
void InstallWebVisuServerHooks(TWebVisuServerHooks* hooks) {
    HookSlot<TWebVisuServerHooks>().Install(hooks);
}
TWebVisuServerHooks& WebVisuServer() {
    return HookSlot<TWebVisuServerHooks>().Get();
}
