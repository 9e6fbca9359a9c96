#pragma once

#include <algorithm>
#include <chrono>

// Milliseconds until the deadline, 0 once it has passed: what a blocking wait may still take.
inline int MsLeft(std::chrono::steady_clock::time_point deadline) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    return int(std::max<long long>(0, left.count()));
}
