#pragma once

#include "tests/support/HttpClient.h"

#include <QImage>
#include <QJsonArray>
#include <QJsonObject>

#include <chrono>
#include <map>
#include <mutex>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

namespace webtest {

// A browser page on a thread of its own, as the page's script did before pages told their place:
// lays itself out, polls every 100 ms with its client number alone and fetches every picture the
// poll names. Keeps every PNG fetched of each element with the time it came, and the times it laid
// itself out.
class PollingPage {
public:
    using Clock = std::chrono::steady_clock;
    struct Fetched {
        Clock::time_point at;
        std::string png;
    };

    explicit PollingPage(int port) : thread([this, port](std::stop_token stop) { Run(stop, port); }) {}

    std::vector<Fetched> Pictures(int index) {
        std::lock_guard guard(lock);
        return fetched[index];
    }
    std::size_t Count(int index) {
        std::lock_guard guard(lock);
        return fetched[index].size();
    }
    std::vector<Clock::time_point> Layouts() {
        std::lock_guard guard(lock);
        return layouts;
    }

private:
    void Run(std::stop_token stop, int port) {
        std::string client;
        while (!stop.stop_requested()) {
            const Clock::time_point begun = Clock::now();
            if (client.empty()) {
                client = std::to_string(
                    qint64(httpclient::Json(httpclient::Get(port, "/layout"))["c"].toDouble()));
                std::lock_guard guard(lock);
                layouts.push_back(Clock::now());
            }
            const QJsonObject poll = httpclient::Json(httpclient::Get(port, "/poll?c=" + client));
            if (poll["k"].toInt() == 0 || poll["x"].toInt() == 1) {
                client.clear();
                continue;
            }
            for (const QJsonValue& index : poll["d"].toArray()) {
                httpclient::HttpReply reply =
                    httpclient::Get(port, "/img/" + std::to_string(index.toInt()) + "?c=" + client);
                if (reply.Status() != 200) continue;
                std::lock_guard guard(lock);
                fetched[index.toInt()].push_back({Clock::now(), std::move(reply.body)});
            }
            std::this_thread::sleep_until(begun + std::chrono::milliseconds(100));
        }
    }

    std::mutex lock;
    std::map<int, std::vector<Fetched>> fetched;
    std::vector<Clock::time_point> layouts;
    std::jthread thread;
};

} // namespace webtest
