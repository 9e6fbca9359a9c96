/*
 * Locks a /proc/sys setting file with flock, keeps the value found there in a file under /run, and
 * writes the test's value. The destructor writes the kept value back and deletes the kept file
 * only after that write succeeds.
 */
#include "tests/support/SystemSetting.h"

#include <algorithm>
#include <fcntl.h>
#include <fstream>
#include <sys/file.h>
#include <unistd.h>

namespace testsupport {

namespace {

std::string ReadValue(const std::string& path) {
    std::string value;
    // Reads the first whitespace-separated word; it is empty when the file is missing.
    std::ifstream(path) >> value;
    return value;
}

std::string PathOf(const std::string& name) {
    std::string file = name;
    // "fs.protected_regular" becomes "/proc/sys/fs/protected_regular".
    std::replace(file.begin(), file.end(), '.', '/');
    return "/proc/sys/" + file;
}

std::string KeptOf(const std::string& name) {
    return "/run/orvelan-test-" + name;
}

// The setting's own file is the lock: nothing is left behind for it. -1 where it cannot be had.
int Lock(const std::string& path) {
    const int lock = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (lock >= 0 && ::flock(lock, LOCK_EX) == 0) return lock;
    if (lock >= 0) ::close(lock);
    return -1;
}

} // namespace

std::string SystemSetting::Settled(const std::string& name) {
    const int lock = Lock(PathOf(name));
    if (lock < 0) return {};
    std::string value = ReadValue(KeptOf(name));
    if (value.empty()) value = ReadValue(PathOf(name));
    ::close(lock);
    return value;
}

SystemSetting::SystemSetting(const std::string& name, const std::string& value)
    : path(PathOf(name)), kept(KeptOf(name)), lock(Lock(path)) {
    if (lock < 0) return;
    // A run killed while it held the setting left the value it found.
    found = ReadValue(kept);
    if (found.empty()) {
        found = ReadValue(path);
        std::ofstream keep(kept);
        // With no value kept, the setting is left untouched, and the destructor only releases the
        // lock.
        if (found.empty() || !(keep << found << std::flush)) {
            found.clear();
            return;
        }
    }
    changed = Set(value);
}

SystemSetting::~SystemSetting() {
    // If the restore fails, the kept file stays, so the next run takes that value as the one it
    // found.
    if (!found.empty() && Set(found)) ::unlink(kept.c_str());
    if (lock >= 0) ::close(lock);
}

bool SystemSetting::Set(const std::string& value) const {
    std::ofstream file(path);
    file << value << std::flush;
    return bool(file);
}

} // namespace testsupport
