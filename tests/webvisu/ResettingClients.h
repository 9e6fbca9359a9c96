#pragma once

#include <atomic>
#include <string>
#include <thread>

namespace webtest {

// Clients that each connect, send one request (GET of the URI) and close at once with a reset
// (linger 0), one after another at about the rate given, on a thread of their own until they are
// destroyed.
class ResettingClients {
public:
    ResettingClients(int port, int perSecond, std::string uri);
    ~ResettingClients();
    ResettingClients(const ResettingClients&) = delete;
    ResettingClients& operator=(const ResettingClients&) = delete;

    // The connections made so far.
    int Connections() const { return connections.load(); }

private:
    void Run();

    const int port;
    const int perSecond;
    const std::string uri;
    std::atomic<int> connections{0};
    std::atomic<bool> stop{false};
    std::thread thread;
};

} // namespace webtest
