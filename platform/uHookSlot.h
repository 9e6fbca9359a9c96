#pragma once

#include <atomic>

// One installed implementation of a hook interface, or its neutral base when none is installed.
// Any thread may call Get while the main thread installs.
template <class Hooks> class THookSlot {
public:
    void Install(Hooks* hooks) { installed.store(hooks ? hooks : &neutral, std::memory_order_release); }
    Hooks& Get() { return *installed.load(std::memory_order_acquire); }

private:
    Hooks neutral;
    std::atomic<Hooks*> installed{&neutral};
};

// The slot of one hook interface, created on first use so that hooks work from any static
// initialiser as well.
template <class Hooks> THookSlot<Hooks>& HookSlot() {
    static THookSlot<Hooks> slot;
    return slot;
}
