#include "ResettingClients.h"

#include "tests/support/LoopbackPeer.h"

#include <chrono>
#include <utility>

namespace webtest {

ResettingClients::ResettingClients(int port, int perSecond, std::string uri)
    : port(port), perSecond(perSecond), uri(std::move(uri)),
      thread([this](std::stop_token stop) { Run(stop); }) {}

void ResettingClients::Run(std::stop_token stop) {
    const std::string request = "GET " + uri + " HTTP/1.1\r\nHost: x\r\n\r\n";
    const auto start = std::chrono::steady_clock::now();
    for (long n = 0; !stop.stop_requested(); ++n) {
        std::this_thread::sleep_until(start + std::chrono::microseconds(n * 1000000 / perSecond));
        loopback::TPeer peer;
        if (!peer.Connect(port)) continue;
        ++connections;
        peer.Send(request);
        peer.Reset();
    }
}

} // namespace webtest
