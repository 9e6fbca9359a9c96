#pragma once

#include <atomic>
#include <stop_token>
#include <thread>

namespace webtest {

// Clients that connect and never send a byte, and connect again as soon as the server closes
// them. They run on a thread of their own until they are destroyed.
class SilentClients {
public:
    SilentClients(int port, int count);

    // The connections made so far.
    int Connections() const { return connections.load(); }

private:
    void Run(std::stop_token stop);

    const int port;
    const int count;
    std::atomic<int> connections{0};
    std::jthread thread;
};

} // namespace webtest
