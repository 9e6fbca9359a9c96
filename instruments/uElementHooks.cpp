#include "instruments/uElementHooks.h"

#include "instruments/uOVElementBasis.h"

namespace {

// The installed implementation, or the neutral one. Main thread only.
template <class Hooks> class THookSlot {
public:
    void Install(Hooks* hooks) { installed = hooks ? hooks : &neutral; }
    Hooks& Get() { return *installed; }

private:
    Hooks neutral;
    Hooks* installed = &neutral;
};

template <class Hooks> THookSlot<Hooks>& Slot() {
    static THookSlot<Hooks> slot;
    return slot;
}

} // namespace

std::vector<TOVElement*> TSheetHooks::Elements() {
    return TOVElement::AllElements();
}

void InstallSheetHooks(TSheetHooks* hooks) {
    Slot<TSheetHooks>().Install(hooks);
}
void InstallEditingHooks(TEditingHooks* hooks) {
    Slot<TEditingHooks>().Install(hooks);
}
void InstallWebVisuHooks(TWebVisuHooks* hooks) {
    Slot<TWebVisuHooks>().Install(hooks);
}

TSheetHooks& SheetHooks() {
    return Slot<TSheetHooks>().Get();
}
TEditingHooks& EditingHooks() {
    return Slot<TEditingHooks>().Get();
}
TWebVisuHooks& WebVisuHooks() {
    return Slot<TWebVisuHooks>().Get();
}
