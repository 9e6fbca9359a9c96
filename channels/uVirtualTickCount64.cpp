/*
 * Milliseconds from the steady clock, which never goes back, served by one function-local instance
 * created on its first call.
 */
#include "channels/uVirtualTickCount64.h"

#include <chrono>

std::uint64_t TVirtualTickcount64::GetTickCount64() const {
    using namespace std::chrono;
    return std::uint64_t(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

TVirtualTickcount64& VirtualTickCount() {
    static TVirtualTickcount64 instance;
    return instance;
}
