#pragma once

#include <cstdint>
#include <malloc.h>

namespace testsupport {

// What the process's heap holds now, large blocks included: the memory a piece of the program
// keeps, measured from outside as the difference of two readings.
inline std::int64_t HeapBytes() {
    const struct mallinfo2 info = mallinfo2();
    return std::int64_t(info.uordblks) + std::int64_t(info.hblkhd);
}

} // namespace testsupport
