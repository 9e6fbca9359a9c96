#include "interfaces/uPortMonitor.h"
#include "interfaces/uPortTile.h"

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

template <class Hooks> THookSlot<Hooks>& Slot() {
    static THookSlot<Hooks> slot;
    return slot;
}

} // namespace

void InstallPortPageHooks(TPortPageHooks* hooks) {
    Slot<TPortPageHooks>().Install(hooks);
}
TPortPageHooks& PortPageHooks() {
    return Slot<TPortPageHooks>().Get();
}
void InstallPortMonitorHooks(TPortMonitorHooks* hooks) {
    Slot<TPortMonitorHooks>().Install(hooks);
}
TPortMonitorHooks& PortMonitor() {
    return Slot<TPortMonitorHooks>().Get();
}
