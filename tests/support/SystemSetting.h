#pragma once

#include <string>

namespace testsupport {

// A system-wide setting (a file under /proc/sys, named as sysctl names it: "fs.protected_regular")
// at a value of the test's while it lives, then as the test found it, however the test ends. The
// tests that change one setting take turns, in one process or in several: each holds a lock on the
// setting from before it reads it until it has set it back. The value found is kept under /run
// until it is set back, so that a run killed meanwhile is mended by the next, which takes that
// value as the one it found. Needs root; Changed() is false where the setting cannot be changed.
class SystemSetting {
public:
    SystemSetting(const std::string& name, const std::string& value);
    ~SystemSetting();
    SystemSetting(const SystemSetting&) = delete;
    SystemSetting& operator=(const SystemSetting&) = delete;

    // The value the system has of its own, while no test holds the setting: taken under the lock,
    // the one a run killed while it held the setting found, else the current one.
    static std::string Settled(const std::string& name);

    bool Changed() const { return changed; }
    // Another value while it lives; false when the system refused it.
    bool Set(const std::string& value) const;

private:
    std::string path;
    std::string kept;
    std::string found;
    int lock = -1;
    bool changed = false;
};

} // namespace testsupport
