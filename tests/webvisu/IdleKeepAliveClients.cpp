/*
 * Keeps a fixed set of loopback clients on one thread, each sending one GET of the URI after it
 * connects and then only draining replies. Each pass uses the last poll's flags to decide which
 * clients stay and which reconnect, then one short poll waits on all of them.
 */
#include "IdleKeepAliveClients.h"

#include "tests/support/LoopbackPeer.h"

#include <poll.h>
#include <sys/socket.h>

#include <utility>
#include <vector>

namespace webtest {

namespace {

constexpr int WaitMs = 10;

} // namespace

IdleKeepAliveClients::IdleKeepAliveClients(int port, int count, std::string uri)
    : port(port), count(count), uri(std::move(uri)), thread([this](std::stop_token stop) { Run(stop); }) {}

void IdleKeepAliveClients::Run(std::stop_token stop) {
    const std::string request = "GET " + uri + " HTTP/1.1\r\nHost: x\r\n\r\n";
    std::vector<loopback::TPeer> clients(static_cast<std::size_t>(count));
    std::vector<pollfd> waits(clients.size());
    while (!stop.stop_requested()) {
        for (std::size_t i = 0; i < clients.size(); ++i) {
            loopback::TPeer& c = clients[i];
            // The answer is read and dropped; the end the server makes is seen after it.
            if (c.IsOpen() && (waits[i].revents & POLLIN) != 0) {
                char block[4096];
                // A read of any result but zero bytes, with no hangup or error flag, keeps the
                // client idle; zero bytes means the server ended it, so control falls through to
                // connecting again.
                if (::recv(c.Handle(), block, sizeof block, MSG_DONTWAIT) != 0 &&
                    (waits[i].revents & (POLLHUP | POLLERR)) == 0)
                    continue;
            } else if (c.IsOpen() && (waits[i].revents & (POLLRDHUP | POLLHUP | POLLERR)) == 0) {
                continue;
            }
            if (!c.Connect(port)) continue;
            ++connections;
            c.Send(request);
        }
        // waits[i] stays aligned with clients[i], so the next pass reads each client's own flags.
        for (std::size_t i = 0; i < clients.size(); ++i)
            waits[i] = {clients[i].Handle(), POLLIN | POLLRDHUP, 0};
        ::poll(waits.data(), nfds_t(waits.size()), WaitMs);
    }
}

} // namespace webtest
