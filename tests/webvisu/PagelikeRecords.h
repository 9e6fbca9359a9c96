#pragma once

#include <atomic>
#include <stop_token>
#include <thread>

namespace webtest {

// A loop that acts as pages do, to the store's eye, on a keep-alive connection of its own: it lays
// a page out anew and polls its client at once, polls every client it keeps once more, then polls
// the new one again 60 ms after its first poll, as a page's polls follow one another, and goes on
// so, keeping its newest `records` clients and letting the older ones go. Runs on a thread of its
// own until destroyed.
class PagelikeRecords {
public:
    PagelikeRecords(int port, int records);

    // The clients laid out so far, and the polls answered.
    int Layouts() const { return layouts.load(); }
    int Polls() const { return polls.load(); }

private:
    void Run(std::stop_token stop, int port, int records);

    std::atomic<int> layouts{0};
    std::atomic<int> polls{0};
    std::jthread thread;
};

} // namespace webtest
