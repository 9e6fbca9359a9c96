#include "NonReadingClients.h"

#include <poll.h>
#include <sys/socket.h>

#include <chrono>
#include <string>
#include <utility>
#include <vector>

namespace webtest {

namespace {

constexpr auto LoopPause = std::chrono::milliseconds(10);

// The server has ended the connection; seen without reading what it sent.
bool Ended(const loopback::TPeer& peer) {
    pollfd p{peer.Handle(), POLLRDHUP, 0};
    return ::poll(&p, 1, 0) > 0 && (p.revents & (POLLRDHUP | POLLHUP | POLLERR)) != 0;
}

} // namespace

NonReadingClients::NonReadingClients(int port, int count, int pipelined, std::string uri, int receiveBuffer)
    : port(port), count(count), pipelined(pipelined), uri(std::move(uri)), receiveBuffer(receiveBuffer),
      thread([this](std::stop_token stop) { Run(stop); }) {}

void NonReadingClients::Run(std::stop_token stop) {
    std::string requests;
    for (int i = 0; i < pipelined; ++i)
        requests += "GET " + uri + " HTTP/1.1\r\nHost: x\r\n\r\n";
    std::vector<loopback::TPeer> clients(static_cast<std::size_t>(count));
    while (!stop.stop_requested()) {
        for (loopback::TPeer& c : clients) {
            if (c.IsOpen() && !Ended(c)) continue;
            if (!c.Connect(port, receiveBuffer)) continue;
            ++connections;
            // What the server does not take at once is dropped: it never reads past a request
            // it has not answered.
            ::send(c.Handle(), requests.data(), requests.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
        }
        std::this_thread::sleep_for(LoopPause);
    }
}

} // namespace webtest
