#pragma once

#include <filesystem>
#include <iterator>

namespace testsupport {

// The descriptors and the threads this process holds now, for seeing that nothing is left behind.
inline int EntriesOf(const char* folder) {
    return int(
        std::distance(std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator()));
}
inline int OpenDescriptors() {
    return EntriesOf("/proc/self/fd");
}
inline int RunningThreads() {
    return EntriesOf("/proc/self/task");
}

} // namespace testsupport
