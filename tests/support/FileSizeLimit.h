#pragma once

#include <csignal>
#include <sys/resource.h>

namespace testsupport {

// A full disk without root: files of this process cannot grow beyond the limit while it lives,
// and a write beyond it fails with EFBIG instead of ending the process.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        ::getrlimit(RLIMIT_FSIZE, &saved);
        rlimit limit = saved;
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() {
        Lift();
        std::signal(SIGXFSZ, oldHandler);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

    void Lift() { ::setrlimit(RLIMIT_FSIZE, &saved); }

private:
    rlimit saved{};
    void (*oldHandler)(int) = SIG_DFL;
};

} // namespace testsupport
