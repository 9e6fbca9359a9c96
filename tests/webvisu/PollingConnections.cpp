#include "PollingConnections.h"

#include "tests/support/LoopbackPeer.h"

#include <poll.h>
#include <sys/socket.h>

#include <chrono>
#include <utility>
#include <vector>

namespace webtest {

namespace {

using Clock = std::chrono::steady_clock;

constexpr int WaitMs = 10;

} // namespace

PollingConnections::PollingConnections(int port, int count, std::string uri, int periodMs)
    : port(port), count(count), uri(std::move(uri)), periodMs(periodMs),
      thread([this](std::stop_token stop) { Run(stop); }) {}

void PollingConnections::Run(std::stop_token stop) {
    struct Peer {
        loopback::TPeer connection;
        Clock::time_point next;
        bool asked = false;
    };
    const std::string request = "GET " + uri + " HTTP/1.1\r\nHost: x\r\n\r\n";
    const auto period = std::chrono::milliseconds(periodMs);
    std::vector<Peer> peers(static_cast<std::size_t>(count));
    std::vector<pollfd> waits(peers.size());
    while (!stop.stop_requested()) {
        const Clock::time_point now = Clock::now();
        for (std::size_t i = 0; i < peers.size(); ++i) {
            Peer& p = peers[i];
            if (p.connection.IsOpen() && (waits[i].revents & (POLLIN | POLLHUP | POLLERR)) != 0) {
                // The answer is read and dropped; an end of the server's is seen as no bytes.
                char block[4096];
                if (::recv(p.connection.Handle(), block, sizeof block, MSG_DONTWAIT) > 0) {
                    if (p.asked) ++answers;
                    p.asked = false;
                } else {
                    p.connection.Close();
                }
            }
            if (!p.connection.IsOpen()) {
                if (!p.connection.Connect(port)) continue;
                p.asked = false;
                p.next = now;
            }
            if (!p.asked && now >= p.next && p.connection.Send(request)) {
                p.asked = true;
                p.next = now + period;
            }
        }
        for (std::size_t i = 0; i < peers.size(); ++i)
            waits[i] = {peers[i].connection.Handle(), POLLIN, 0};
        ::poll(waits.data(), nfds_t(waits.size()), WaitMs);
    }
}

} // namespace webtest
