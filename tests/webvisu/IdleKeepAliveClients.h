#pragma once

#include <atomic>
#include <string>
#include <thread>

namespace webtest {

// Clients that each connect, send one request (GET of the URI), read its answer and then stay idle
// on their kept-alive connection, and connect and ask again as soon as the server closes them. They
// run on a thread of their own until they are destroyed.
class IdleKeepAliveClients {
public:
    IdleKeepAliveClients(int port, int count, std::string uri);
    ~IdleKeepAliveClients();
    IdleKeepAliveClients(const IdleKeepAliveClients&) = delete;
    IdleKeepAliveClients& operator=(const IdleKeepAliveClients&) = delete;

    // The connections made so far.
    int Connections() const { return connections.load(); }

private:
    void Run();

    const int port;
    const int count;
    const std::string uri;
    std::atomic<int> connections{0};
    std::atomic<bool> stop{false};
    std::thread thread;
};

} // namespace webtest
