#include "SlowHeaderClients.h"

#include <chrono>
#include <vector>

namespace webtest {

namespace {

using Clock = std::chrono::steady_clock;

constexpr auto BytePause = std::chrono::seconds(1);
constexpr auto LoopPause = std::chrono::milliseconds(10);

} // namespace

SlowHeaderClients::SlowHeaderClients(int port, int count)
    : port(port), count(count), thread([this](std::stop_token stop) { Run(stop); }) {}

void SlowHeaderClients::Run(std::stop_token stop) {
    struct Client {
        loopback::TPeer peer;
        Clock::time_point nextByte;
    };
    std::vector<Client> clients(static_cast<std::size_t>(count));
    while (!stop.stop_requested()) {
        for (Client& c : clients) {
            // Whatever the server says, a refusal included, is dropped; only its close counts.
            if (c.peer.IsOpen() && c.peer.ReadMore(0)) {
                c.peer.received.clear();
                if (Clock::now() >= c.nextByte && c.peer.Send("X")) c.nextByte += BytePause;
                continue;
            }
            if (!c.peer.Connect(port) || !c.peer.Send("GET / HTTP/1.1\r\n")) continue;
            ++connections;
            c.nextByte = Clock::now() + BytePause;
        }
        std::this_thread::sleep_for(LoopPause);
    }
}

} // namespace webtest
