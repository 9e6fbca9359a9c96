#pragma once

#include <atomic>
#include <stop_token>
#include <thread>
#include <vector>

namespace webtest {

// Loops that each ask for /layout again and again on a keep-alive connection and read every
// answer, together about the rate given: each layout opens a new client in the store, as a page
// does when it starts. With pollOnce each client polls once right after its layout, as a page
// does, and never again; otherwise none of them ever polls. They run on threads of their own
// until they are destroyed.
class LayoutFlood {
public:
    LayoutFlood(int port, int loops, int perSecond, bool pollOnce = false);

    // The layouts answered so far.
    int Layouts() const { return layouts.load(); }

private:
    void Run(std::stop_token stop, int perSecond);

    const int port;
    const bool pollOnce;
    std::atomic<int> layouts{0};
    std::vector<std::jthread> threads;
};

} // namespace webtest
