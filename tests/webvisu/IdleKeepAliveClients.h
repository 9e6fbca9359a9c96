#pragma once

#include <atomic>
#include <stop_token>
#include <string>
#include <thread>

namespace webtest {

// Clients that each connect, send one request (GET of the URI), read its answer and then stay idle
// on their kept-alive connection, and connect and ask again as soon as the server closes them. They
// run on a thread of their own until they are destroyed.
class IdleKeepAliveClients {
public:
    IdleKeepAliveClients(int port, int count, std::string uri);

    // The connections made so far.
    int Connections() const { return connections.load(); }

private:
    void Run(std::stop_token stop);

    const int port;
    const int count;
    const std::string uri;
    std::atomic<int> connections{0};
    std::jthread thread;
};

} // namespace webtest
