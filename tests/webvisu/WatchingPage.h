#pragma once

#include "tests/support/LoopbackPeer.h"

#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <optional>
#include <stop_token>
#include <thread>

namespace webtest {

// A browser page on a thread of its own, doing what the page's script does on one keep-alive
// connection: lays itself out, polls at the refresh interval the layout names, telling its place
// and up to which number it has the pictures it was offered, takes the small pictures the poll's
// answer holds and fetches the large ones it names that it does not have yet (on the same
// connection, after the poll), a layout or a poll given up after the AJAX time-out, a picture
// loaded as long as its bytes keep coming; a failed request, or a connection the server ended,
// makes it connect anew and try again a refresh interval later, and a poll that does not know it
// or tells it to start anew makes it lay itself out again. It keeps when it first showed each bar
// length of the watched element (a BarDisplay). Runs until destroyed.
class WatchingPage {
public:
    using Clock = std::chrono::steady_clock;

    WatchingPage(int port, int watched);

    // When the page first showed a bar at least this long (0: the element at all).
    std::optional<Clock::time_point> ShownAtLeast(int length) const;
    // The pictures of the element fetched whole.
    int Fetched(int index) const;
    // Requests that failed: the connection ended under them or they timed out.
    int Failed() const { return failed.load(); }
    int Layouts() const { return layouts.load(); }

private:
    void Run(std::stop_token stop, int port, int watched);

    std::atomic<int> failed{0};
    std::atomic<int> layouts{0};
    mutable std::mutex lock;
    std::map<int, Clock::time_point> shown;
    std::map<int, int> fetched;
    std::jthread thread;
};

} // namespace webtest
