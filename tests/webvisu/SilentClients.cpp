#include "SilentClients.h"

#include "tests/support/LoopbackPeer.h"

#include <poll.h>

#include <vector>

namespace webtest {

namespace {

constexpr int WaitMs = 10;

} // namespace

SilentClients::SilentClients(int port, int count)
    : port(port), count(count), thread([this](std::stop_token stop) { Run(stop); }) {}

void SilentClients::Run(std::stop_token stop) {
    std::vector<loopback::TPeer> clients(static_cast<std::size_t>(count));
    std::vector<pollfd> waits(clients.size());
    while (!stop.stop_requested()) {
        for (std::size_t i = 0; i < clients.size(); ++i) {
            if (clients[i].IsOpen() && (waits[i].revents & (POLLRDHUP | POLLHUP | POLLERR | POLLIN)) == 0)
                continue;
            if (clients[i].Connect(port)) ++connections;
        }
        // Any end the server makes wakes the wait at once.
        for (std::size_t i = 0; i < clients.size(); ++i)
            waits[i] = {clients[i].Handle(), POLLRDHUP, 0};
        ::poll(waits.data(), nfds_t(waits.size()), WaitMs);
    }
}

} // namespace webtest
