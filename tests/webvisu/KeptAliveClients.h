#pragma once

#include <atomic>
#include <optional>
#include <stop_token>
#include <string>
#include <thread>

namespace webtest {

// Clients that each keep a kept-alive connection of their own: each connects, sends a GET of the
// URI, reads its answer and then asks again every periodMs, as a polling page does, or never and
// stays idle; it connects and asks again as soon as the server closes it. More of them than the
// server holds wait for it in its queue. They run on a thread of their own until destroyed.
class KeptAliveClients {
public:
    KeptAliveClients(int port, int count, std::string uri, std::optional<int> periodMs = std::nullopt);

    // The connections made so far, and the answers that came.
    int Connections() const { return connections.load(); }
    int Answers() const { return answers.load(); }

private:
    void Run(std::stop_token stop);

    const int port;
    const int count;
    const std::string uri;
    const std::optional<int> periodMs;
    std::atomic<int> connections{0};
    std::atomic<int> answers{0};
    std::jthread thread;
};

} // namespace webtest
