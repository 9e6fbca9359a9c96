#pragma once

#include <cstdint>
#include <fstream>
#include <malloc.h>
#include <string>

namespace testsupport {

// The readings below tell the program's memory; in a build with the thread or address sanitizer,
// whose allocator and shadow memory take their own, they do not.
#if defined(__SANITIZE_THREAD__) || defined(__SANITIZE_ADDRESS__)
constexpr bool ReadingsTellTheProgram = false;
#else
constexpr bool ReadingsTellTheProgram = true;
#endif

// What the process's heap holds now, large blocks included: the memory a piece of the program
// keeps, measured from outside as the difference of two readings.
inline std::int64_t HeapBytes() {
    const struct mallinfo2 info = mallinfo2();
    return std::int64_t(info.uordblks) + std::int64_t(info.hblkhd);
}

// The most resident memory the process takes from now on beyond what it takes now, in bytes:
// what a piece of the program needs while it runs, kept or not.
class PeakResident {
public:
    PeakResident() {
        // Linux starts the peak anew from the present use.
        std::ofstream("/proc/self/clear_refs") << "5";
        start = Read("VmRSS:");
    }
    std::int64_t Growth() const { return Read("VmHWM:") - start; }

private:
    static std::int64_t Read(const std::string& key) {
        std::ifstream status("/proc/self/status");
        std::string word;
        while (status >> word)
            if (word == key) {
                std::int64_t kilobytes = 0;
                status >> kilobytes;
                return kilobytes * 1024;
            }
        return 0;
    }

    std::int64_t start = 0;
};

} // namespace testsupport
