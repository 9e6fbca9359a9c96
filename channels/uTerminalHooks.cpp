#include "channels/uTerminalHooks.h"

#include <atomic>

namespace {

// One installed implementation, or the neutral one when none is installed.
template <class Hooks> class THookSlot {
public:
    void Install(Hooks* hooks) { installed.store(hooks ? hooks : &neutral, std::memory_order_release); }
    Hooks& Get() { return *installed.load(std::memory_order_acquire); }

private:
    Hooks neutral;
    std::atomic<Hooks*> installed{&neutral};
};

// Created on first use, so that hooks work from any static initialiser as well.
template <class Hooks> THookSlot<Hooks>& Slot() {
    static THookSlot<Hooks> slot;
    return slot;
}

} // namespace

void InstallEvaluationHooks(TEvaluationHooks* hooks) {
    Slot<TEvaluationHooks>().Install(hooks);
}
void InstallInstrumentHooks(TInstrumentHooks* hooks) {
    Slot<TInstrumentHooks>().Install(hooks);
}
void InstallPortHooks(TPortHooks* hooks) {
    Slot<TPortHooks>().Install(hooks);
}
void InstallTermViewHooks(TTermViewHooks* hooks) {
    Slot<TTermViewHooks>().Install(hooks);
}
void InstallConsoleHooks(TConsoleHooks* hooks) {
    Slot<TConsoleHooks>().Install(hooks);
}
void InstallMainWindowHooks(TMainWindowHooks* hooks) {
    Slot<TMainWindowHooks>().Install(hooks);
}

TEvaluationHooks& EvaluationHooks() {
    return Slot<TEvaluationHooks>().Get();
}
TInstrumentHooks& InstrumentHooks() {
    return Slot<TInstrumentHooks>().Get();
}
TPortHooks& PortHooks() {
    return Slot<TPortHooks>().Get();
}
TTermViewHooks& TermViewHooks() {
    return Slot<TTermViewHooks>().Get();
}
TConsoleHooks& ConsoleHooks() {
    return Slot<TConsoleHooks>().Get();
}
TMainWindowHooks& MainWindowHooks() {
    return Slot<TMainWindowHooks>().Get();
}
