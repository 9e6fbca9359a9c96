#pragma once

#include <functional>

namespace testsupport {

// How many times slower this build runs than a normal one: 1, or more for a sanitizer build
// (set by the build as ORVELAN_TIME_SCALE). A limit on how fast the program does something is
// multiplied by it, so a sanitizer run fails only on a real report; the normal run keeps the
// limit as it is.
constexpr int TimeScale = ORVELAN_TIME_SCALE;

// A limit on the program's speed, in milliseconds, for this build.
constexpr int ScaledMs(int ms) {
    return ms * TimeScale;
}

// Processes Qt events until cond() holds or the deadline passes; returns the last cond().
bool WaitFor(const std::function<bool()>& cond, int timeoutMs = 5000);

} // namespace testsupport
