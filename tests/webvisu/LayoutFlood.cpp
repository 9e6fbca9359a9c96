/*
 * Sends GET /layout from several threads at a fixed total rate, each thread on its own kept-alive
 * connection. Complete answers are counted, and with pollOnce each is followed by one /poll for
 * the answer's client id.
 */
#include "LayoutFlood.h"

#include "tests/support/HttpClient.h"
#include "tests/support/LoopbackPeer.h"

#include <QJsonObject>

#include <chrono>
#include <string>

namespace webtest {

LayoutFlood::LayoutFlood(int port, int loops, int perSecond, bool pollOnce) : port(port), pollOnce(pollOnce) {
    for (int i = 0; i < loops; ++i)
        threads.emplace_back(
            [this, loops, perSecond](std::stop_token stop) { Run(stop, perSecond / loops); });
}

void LayoutFlood::Run(std::stop_token stop, int perSecond) {
    loopback::TPeer peer;
    const auto start = std::chrono::steady_clock::now();
    for (long n = 0; !stop.stop_requested(); ++n) {
        // Waking at absolute times keeps the pace from drifting, and slots missed on a failed
        // connect are not made up. At 20 per second, request n is due n times 50000 µs after
        // start.
        std::this_thread::sleep_until(start + std::chrono::microseconds(n * 1000000 / perSecond));
        if (!peer.IsOpen() && !peer.Connect(port)) continue;
        const httpclient::HttpReply layout = httpclient::Request(peer, "GET", "/layout");
        if (!layout.complete) {
            // An incomplete reply drops the connection, so the next slot connects anew.
            peer.Close();
            continue;
        }
        ++layouts;
        if (!pollOnce) continue;
        const QJsonObject answer = httpclient::Json(layout);
        const std::string client = std::to_string(qint64(answer["c"].toDouble()));
        if (!httpclient::Request(peer, "GET", "/poll?c=" + client).complete) peer.Close();
    }
}

} // namespace webtest
