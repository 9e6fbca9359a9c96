#pragma once

#include <cstdint>

// The program's millisecond clock for time-outs and intervals; it never wraps.
class TVirtualTickcount64 {
public:
    std::uint64_t GetTickCount64() const;
};

// The one instance created at start-up.
TVirtualTickcount64& VirtualTickCount();
