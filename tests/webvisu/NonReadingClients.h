#pragma once

#include "tests/support/LoopbackPeer.h"

#include <atomic>
#include <stop_token>
#include <string>
#include <thread>

namespace webtest {

// Clients that hold a server's answers the other way: each connects with a small receive buffer,
// sends many whole requests (GET of the URI) at once and never reads a byte, and connects again
// whenever the server ends the connection. They run on a thread of their own until they are
// destroyed.
class NonReadingClients {
public:
    NonReadingClients(int port, int count, int pipelined = 2000, std::string uri = "/",
                      int receiveBuffer = 2048);

    // The connections made so far.
    int Connections() const { return connections.load(); }

private:
    void Run(std::stop_token stop);

    const int port;
    const int count;
    const int pipelined;
    const std::string uri;
    const int receiveBuffer;
    std::atomic<int> connections{0};
    std::jthread thread;
};

} // namespace webtest
