#include "PagelikeRecords.h"

#include "tests/support/HttpClient.h"
#include "tests/support/LoopbackPeer.h"

#include <QJsonObject>

#include <chrono>
#include <deque>
#include <string>

namespace webtest {

PagelikeRecords::PagelikeRecords(int port, int records)
    : thread([=, this](std::stop_token stop) { Run(stop, port, records); }) {}

void PagelikeRecords::Run(std::stop_token stop, int port, int records) {
    loopback::TPeer peer;
    const auto request = [&](const std::string& uri) {
        httpclient::HttpReply reply;
        if (!peer.IsOpen() && !peer.Connect(port)) return reply;
        reply = httpclient::Request(peer, "GET", uri);
        if (!reply.complete) peer.Close();
        return reply;
    };
    const auto poll = [&](const std::string& client) {
        if (request("/poll?c=" + client).complete) ++polls;
    };
    std::deque<std::string> kept;
    while (!stop.stop_requested()) {
        const httpclient::HttpReply layout = request("/layout");
        if (!layout.complete) continue;
        ++layouts;
        const QJsonObject answer = httpclient::Json(layout);
        const std::string client = std::to_string(qint64(answer["c"].toDouble()));
        poll(client);
        const auto first = std::chrono::steady_clock::now();
        for (const std::string& other : kept) {
            if (stop.stop_requested()) return;
            poll(other);
        }
        std::this_thread::sleep_until(first + std::chrono::milliseconds(60));
        poll(client);
        kept.push_back(client);
        if (int(kept.size()) > records) kept.pop_front();
    }
}

} // namespace webtest
