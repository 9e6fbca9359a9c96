#pragma once

#include <atomic>
#include <stop_token>
#include <string>
#include <thread>

namespace webtest {

// Peers that act as polling pages do on the wire: each keeps a kept-alive connection of its own and
// sends a GET of the URI on it every periodMs once the answer to its last one has come, and
// connects again when the server closes it. More of them than the server holds wait for it in its
// queue. They run on a thread of their own until they are destroyed.
class PollingConnections {
public:
    PollingConnections(int port, int count, std::string uri, int periodMs);

    // The answers that came so far.
    int Answers() const { return answers.load(); }

private:
    void Run(std::stop_token stop);

    const int port;
    const int count;
    const std::string uri;
    const int periodMs;
    std::atomic<int> answers{0};
    std::jthread thread;
};

} // namespace webtest
