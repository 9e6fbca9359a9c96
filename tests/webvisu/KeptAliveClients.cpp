/*
 * Runs a fixed set of loopback clients on one thread, each holding one connection on which it
 * sends a GET of the URI, counts the answer and asks again when due. Each pass handles reads,
 * reconnects closed clients and sends due requests, then one short poll waits on all.
 */
#include "KeptAliveClients.h"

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

KeptAliveClients::KeptAliveClients(int port, int count, std::string uri, std::optional<int> periodMs)
    : port(port), count(count), uri(std::move(uri)), periodMs(periodMs),
      thread([this](std::stop_token stop) { Run(stop); }) {}

void KeptAliveClients::Run(std::stop_token stop) {
    struct Client {
        loopback::TPeer connection;
        Clock::time_point next;
        // asked is set while a request awaits its answer, so an answer is counted only on its
        // first readable pass.
        bool asked = false;
    };
    const std::string request = "GET " + uri + " HTTP/1.1\r\nHost: x\r\n\r\n";
    std::vector<Client> clients(static_cast<std::size_t>(count));
    std::vector<pollfd> waits(clients.size());
    while (!stop.stop_requested()) {
        const Clock::time_point now = Clock::now();
        for (std::size_t i = 0; i < clients.size(); ++i) {
            Client& c = clients[i];
            if (c.connection.IsOpen() && (waits[i].revents & (POLLIN | POLLRDHUP | POLLHUP | POLLERR)) != 0) {
                // The answer is read and dropped; the end the server makes is seen after it.
                char block[4096];
                // Data with no hangup flag counts an answer; a zero or failed read, or a hangup or
                // error flag, closes the client so it reconnects below in this same pass.
                if (::recv(c.connection.Handle(), block, sizeof block, MSG_DONTWAIT) > 0 &&
                    (waits[i].revents & (POLLRDHUP | POLLHUP | POLLERR)) == 0) {
                    if (c.asked) ++answers;
                    c.asked = false;
                } else {
                    c.connection.Close();
                }
            }
            if (!c.connection.IsOpen()) {
                if (!c.connection.Connect(port)) continue;
                ++connections;
                c.asked = false;
                // A new connection asks at once, since next is now.
                c.next = now;
            }
            // A failed send leaves asked false, so the request is tried again on the next pass.
            if (!c.asked && now >= c.next && c.connection.Send(request)) {
                c.asked = true;
                // With periodMs of 500, a request sent at t is followed by the next at t plus 500
                // ms or later, once its answer came; without a period, next is the largest time
                // point and the connection stays idle.
                c.next = periodMs ? now + std::chrono::milliseconds(*periodMs) : Clock::time_point::max();
            }
        }
        for (std::size_t i = 0; i < clients.size(); ++i)
            waits[i] = {clients[i].connection.Handle(), POLLIN | POLLRDHUP, 0};
        ::poll(waits.data(), nfds_t(waits.size()), WaitMs);
    }
}

} // namespace webtest
