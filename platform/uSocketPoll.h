#pragma once

#include <poll.h>

#include <cstddef>
#include <vector>

// One thread's wait on many sockets at once: each pass the owner lists the sockets with what it
// waits for, waits, and then asks what came. Any other thread can cut the wait short (Wake).
class TSocketPoll {
public:
    TSocketPoll();
    ~TSocketPoll();
    TSocketPoll(const TSocketPoll&) = delete;
    TSocketPoll& operator=(const TSocketPoll&) = delete;

    // Forgets the sockets of the last pass.
    void Clear();
    // Adds a socket; the result names it to Readable and Writable.
    std::size_t Add(int handle, bool read, bool write);
    // Waits until a socket is ready as asked, Wake was called, or timeoutMs has passed (a
    // time-out below 0 waits without limit).
    void Wait(int timeoutMs);
    // Data, a connection to accept, the peer's end or an error: the next receive or accept tells.
    bool Readable(std::size_t at) const;
    // Room to send, or an error that the next send tells.
    bool Writable(std::size_t at) const;
    // Ends the owner's wait now, or its next one; any thread.
    void Wake();

private:
    int wakeHandle = -1;
    // The wake-up first, then the sockets.
    std::vector<pollfd> waits;
};
