#include "LayoutFlood.h"

#include "tests/support/HttpClient.h"
#include "tests/support/LoopbackPeer.h"

#include <chrono>

namespace webtest {

LayoutFlood::LayoutFlood(int port, int loops, int perSecond) : port(port) {
    for (int i = 0; i < loops; ++i)
        threads.emplace_back([this, loops, perSecond] { Run(perSecond / loops); });
}

LayoutFlood::~LayoutFlood() {
    stop = true;
    for (std::thread& t : threads)
        t.join();
}

void LayoutFlood::Run(int perSecond) {
    loopback::TPeer peer;
    const auto start = std::chrono::steady_clock::now();
    for (long n = 0; !stop; ++n) {
        std::this_thread::sleep_until(start + std::chrono::microseconds(n * 1000000 / perSecond));
        if (!peer.IsOpen() && !peer.Connect(port)) continue;
        if (httpclient::Request(peer, "GET", "/layout").complete)
            ++layouts;
        else
            peer.Close();
    }
}

} // namespace webtest
