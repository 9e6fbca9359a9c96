#pragma once

#include <chrono>
#include <cstdint>

// A wait on many sockets at once that any number of threads share (epoll). A socket watched once
// goes to the one thread that its readiness wakes and is not watched again until that thread
// arms it anew, so no two threads ever handle the same socket at the same time. A socket watched
// always (Watch) wakes a waiter as long as it is ready.
//
// Besides the sockets, a wait ends on Wake (one waiter), at the time given to WakeAt (one waiter;
// no time set, no wake-up), and on Stop (every waiter, now and later).
class TSocketPoll {
public:
    using Clock = std::chrono::steady_clock;

    // What a socket is watched for, together or alone; its errors and its end both ways are
    // always reported.
    // Data, a connection to accept, or the peer's end.
    static constexpr std::uint32_t ForRead = 1;
    // Room to send.
    static constexpr std::uint32_t ForWrite = 2;
    // The peer's end only (also a half close).
    static constexpr std::uint32_t ForEnd = 4;

    // One ready socket, or Woken / Stopped / TimedOut without one.
    struct TReady {
        enum TKind { Socket, Woken, Stopped, TimedOut };
        TKind Kind = TimedOut;
        std::uint64_t Tag = 0;
        // The peer sends nothing more (it closed at least its side).
        bool PeerClosed = false;
        // The connection is gone both ways (reset, or an error): nothing more can be sent.
        bool Gone = false;
    };

    TSocketPoll();
    ~TSocketPoll();
    TSocketPoll(const TSocketPoll&) = delete;
    TSocketPoll& operator=(const TSocketPoll&) = delete;

    // Adds the socket, watched once for the events (0: only its end and errors); the tag names
    // it to the waiter. False when the system refuses it.
    bool Add(int handle, std::uint64_t tag, std::uint32_t events);
    // Watches an added socket once more, for the events, under the tag.
    bool Arm(int handle, std::uint64_t tag, std::uint32_t events);
    // Adds the socket, watched for the events while it is ready (not once); 0 watches nothing.
    bool Watch(int handle, std::uint64_t tag, std::uint32_t events);
    // Changes what a socket added by Watch is watched for.
    bool Rewatch(int handle, std::uint64_t tag, std::uint32_t events);
    // A closed socket leaves the set by itself.
    void Remove(int handle);

    // Waits for one ready socket, a wake-up or the stop; a time-out below 0 waits without limit.
    TReady Wait(int timeoutMs = -1);
    void Wake();
    // One waiter wakes at the time; a later call replaces it, a time of max() clears it.
    void WakeAt(Clock::time_point when);
    void Stop();

private:
    int pollHandle = -1;
    int wakeHandle = -1;
    int stopHandle = -1;
    int timerHandle = -1;
};
