/*
 * Wraps one epoll set, two eventfds and a timerfd, so that the threads sharing it each take one
 * event per Wait. Sockets are added one-shot or level-triggered under the caller's tag. The
 * wake-up and the timer are one-shot and are re-armed by the waiter that took them, while the stop
 * stays ready for good. Wait turns the single event it gets into a TReady by its tag, so owner
 * tags must stay below the three reserved values.
 */
#include "platform/uSocketPoll.h"

#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/timerfd.h>
#include <unistd.h>

#include <cerrno>

namespace {

// The set's own events; the owner's tags stay below them.
constexpr std::uint64_t WakeTag = ~std::uint64_t(0);
constexpr std::uint64_t StopTag = WakeTag - 1;
constexpr std::uint64_t TimerTag = WakeTag - 2;

std::uint32_t EpollEvents(std::uint32_t events) {
    std::uint32_t e = 0;
    // ForRead also asks for RDHUP so a reader sees the peer's end; epoll reports HUP and ERR
    // whatever the mask.
    if (events & TSocketPoll::ForRead) e |= EPOLLIN | EPOLLRDHUP;
    if (events & TSocketPoll::ForWrite) e |= EPOLLOUT;
    if (events & TSocketPoll::ForEnd) e |= EPOLLRDHUP;
    return e;
}

bool Control(int poll, int op, int handle, std::uint64_t tag, std::uint32_t events) {
    epoll_event e{};
    e.events = events;
    e.data.u64 = tag;
    return ::epoll_ctl(poll, op, handle, &e) == 0;
}

void Drain(int handle) {
    std::uint64_t count = 0;
    [[maybe_unused]] const ssize_t n = ::read(handle, &count, sizeof count);
}

} // namespace

TSocketPoll::TSocketPoll()
    : pollHandle(::epoll_create1(EPOLL_CLOEXEC)), wakeHandle(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)),
      stopHandle(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)),
      timerHandle(::timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC)) {
    // A wake-up and the timer go to one waiter each; the stop to all of them.
    Control(pollHandle, EPOLL_CTL_ADD, wakeHandle, WakeTag, EPOLLIN | EPOLLONESHOT);
    Control(pollHandle, EPOLL_CTL_ADD, timerHandle, TimerTag, EPOLLIN | EPOLLONESHOT);
    // The stop is level-triggered and never drained, so every later Wait returns Stopped.
    Control(pollHandle, EPOLL_CTL_ADD, stopHandle, StopTag, EPOLLIN);
}

TSocketPoll::~TSocketPoll() {
    for (int handle : {pollHandle, wakeHandle, stopHandle, timerHandle})
        if (handle >= 0) ::close(handle);
}

bool TSocketPoll::Add(int handle, std::uint64_t tag, std::uint32_t events) {
    return Control(pollHandle, EPOLL_CTL_ADD, handle, tag, EpollEvents(events) | EPOLLONESHOT);
}

bool TSocketPoll::Arm(int handle, std::uint64_t tag, std::uint32_t events) {
    return Control(pollHandle, EPOLL_CTL_MOD, handle, tag, EpollEvents(events) | EPOLLONESHOT);
}

bool TSocketPoll::Watch(int handle, std::uint64_t tag, std::uint32_t events) {
    return Control(pollHandle, EPOLL_CTL_ADD, handle, tag, EpollEvents(events));
}

bool TSocketPoll::Rewatch(int handle, std::uint64_t tag, std::uint32_t events) {
    return Control(pollHandle, EPOLL_CTL_MOD, handle, tag, EpollEvents(events));
}

void TSocketPoll::Remove(int handle) {
    ::epoll_ctl(pollHandle, EPOLL_CTL_DEL, handle, nullptr);
}

TSocketPoll::TReady TSocketPoll::Wait(int timeoutMs) {
    epoll_event e{};
    int n;
    // A signal restarts the wait with the full time-out; any other error reads as TimedOut.
    while ((n = ::epoll_wait(pollHandle, &e, 1, timeoutMs)) < 0 && errno == EINTR) {
    }
    TReady ready;
    if (n <= 0) return ready;
    switch (e.data.u64) {
    case StopTag:
        ready.Kind = TReady::Stopped;
        return ready;
    case WakeTag:
    case TimerTag: {
        const int handle = e.data.u64 == WakeTag ? wakeHandle : timerHandle;
        // Reading the counter clears it, so several Wake calls before a waiter takes one give a
        // single Woken; re-arming then lets the next one through.
        Drain(handle);
        Control(pollHandle, EPOLL_CTL_MOD, handle, e.data.u64, EPOLLIN | EPOLLONESHOT);
        ready.Kind = TReady::Woken;
        return ready;
    }
    default:
        ready.Kind = TReady::Socket;
        ready.Tag = e.data.u64;
        // HUP or ERR means the socket is done both ways, so it also counts as the peer having
        // closed.
        ready.Gone = (e.events & (EPOLLHUP | EPOLLERR)) != 0;
        ready.PeerClosed = ready.Gone || (e.events & EPOLLRDHUP) != 0;
        return ready;
    }
}

void TSocketPoll::Wake() {
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t n = ::write(wakeHandle, &one, sizeof one);
}

void TSocketPoll::WakeAt(Clock::time_point when) {
    itimerspec setting{};
    // time_point::max() leaves the setting all zero, which disarms the timer.
    if (when != Clock::time_point::max()) {
        const auto since = when.time_since_epoch();
        const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(since);
        // Splits the time since the clock's epoch into seconds and nanoseconds, set as an absolute
        // time; e.g. 5.25 s gives tv_sec 5 and tv_nsec 250000000.
        setting.it_value.tv_sec = seconds.count();
        setting.it_value.tv_nsec =
            long(std::chrono::duration_cast<std::chrono::nanoseconds>(since - seconds).count());
        // A zero time would clear the timer instead of firing it.
        if (setting.it_value.tv_sec == 0 && setting.it_value.tv_nsec == 0) setting.it_value.tv_nsec = 1;
    }
    ::timerfd_settime(timerHandle, TFD_TIMER_ABSTIME, &setting, nullptr);
}

void TSocketPoll::Stop() {
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t n = ::write(stopHandle, &one, sizeof one);
}
