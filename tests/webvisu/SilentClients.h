#pragma once

#include <atomic>
#include <thread>

namespace webtest {

// Clients that connect and never send a byte, and connect again as soon as the server closes
// them. They run on a thread of their own until they are destroyed.
class SilentClients {
public:
    SilentClients(int port, int count);
    ~SilentClients();
    SilentClients(const SilentClients&) = delete;
    SilentClients& operator=(const SilentClients&) = delete;

    // The connections made so far.
    int Connections() const { return connections.load(); }

private:
    void Run();

    const int port;
    const int count;
    std::atomic<int> connections{0};
    std::atomic<bool> stop{false};
    std::thread thread;
};

} // namespace webtest
