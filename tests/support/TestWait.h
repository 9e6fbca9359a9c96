#pragma once

#include <functional>

namespace testsupport {

// Processes Qt events until cond() holds or the deadline passes; returns the last cond().
bool WaitFor(const std::function<bool()>& cond, int timeoutMs = 5000);

} // namespace testsupport
