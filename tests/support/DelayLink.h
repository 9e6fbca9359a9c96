#pragma once

#include "tests/support/LoopbackPeer.h"

#include <chrono>
#include <cstdint>
#include <mutex>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

namespace testsupport {

// A link with latency between browsers and a server on loopback: a relay that takes connections
// on a port of its own, opens one to the server for each, and hands on what either side sends
// a delay later. Given a rate, at most that many bytes a second go each way, shared between the
// connections in turn, and each connection holds at most QueueBytes each way waiting for the
// rate: the sender then waits as it would for a slow link. Runs on a thread of its own until
// destroyed; ends every connection then.
class TDelayLink {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::size_t QueueBytes = 64 << 10;

    struct TRequest {
        Clock::time_point at;
        std::string line;
    };

    // bytesPerSecond 0: as fast as loopback.
    TDelayLink(int serverPort, int delayMs, std::int64_t bytesPerSecond = 0);
    ~TDelayLink();
    TDelayLink(const TDelayLink&) = delete;
    TDelayLink& operator=(const TDelayLink&) = delete;

    // The port the browsers connect to; 0 when the link could not listen.
    int Port() const { return port; }
    // The request lines the browsers sent, with when their first byte reached the link.
    std::vector<TRequest> Requests() const;
    // The connections taken in all.
    int Connections() const;

private:
    void Run(std::stop_token stop);

    const int serverPort;
    const std::chrono::milliseconds delay;
    const std::int64_t rate;
    loopback::TListener listener;
    int port = 0;
    mutable std::mutex lock;
    std::vector<TRequest> requests;
    int connections = 0;
    std::jthread thread;
};

} // namespace testsupport
