#pragma once

#include <atomic>
#include <stop_token>
#include <string>
#include <thread>

namespace webtest {

// Clients that each connect, send one request (GET of the URI) and close at once with a reset
// (linger 0), one after another at about the rate given, on a thread of their own until they are
// destroyed.
class ResettingClients {
public:
    ResettingClients(int port, int perSecond, std::string uri);

    // The connections made so far.
    int Connections() const { return connections.load(); }

private:
    void Run(std::stop_token stop);

    const int port;
    const int perSecond;
    const std::string uri;
    std::atomic<int> connections{0};
    std::jthread thread;
};

} // namespace webtest
