#include "platform/uSocketPoll.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

TSocketPoll::TSocketPoll() : wakeHandle(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {
    Clear();
}

TSocketPoll::~TSocketPoll() {
    if (wakeHandle >= 0) ::close(wakeHandle);
}

void TSocketPoll::Clear() {
    waits.clear();
    waits.push_back({wakeHandle, POLLIN, 0});
}

std::size_t TSocketPoll::Add(int handle, bool read, bool write) {
    waits.push_back({handle, short((read ? POLLIN : 0) | (write ? POLLOUT : 0)), 0});
    return waits.size() - 1;
}

void TSocketPoll::Wait(int timeoutMs) {
    for (pollfd& w : waits)
        w.revents = 0;
    while (::poll(waits.data(), nfds_t(waits.size()), timeoutMs) < 0 && errno == EINTR) {
    }
    if (waits[0].revents & POLLIN) {
        std::uint64_t count = 0;
        [[maybe_unused]] const ssize_t n = ::read(wakeHandle, &count, sizeof count);
    }
}

bool TSocketPoll::Readable(std::size_t at) const {
    return at < waits.size() && (waits[at].revents & (POLLIN | POLLHUP | POLLERR)) != 0;
}

bool TSocketPoll::Writable(std::size_t at) const {
    return at < waits.size() && (waits[at].revents & (POLLOUT | POLLHUP | POLLERR)) != 0;
}

void TSocketPoll::Wake() {
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t n = ::write(wakeHandle, &one, sizeof one);
}
