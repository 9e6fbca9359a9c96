#pragma once

#include "tests/support/HttpClient.h"
#include "tests/support/LoopbackPeer.h"

#include <QJsonArray>
#include <QJsonObject>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <stop_token>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace bench {

// A browser page that does what the page's script does, on two kept-alive connections of its own:
// lays itself out, polls at its period counted from the start of the poll before, telling its place
// and up to which number it has the pictures it was offered and asking for them inside the answer,
// takes the small ones from the answer, and fetches the large ones from /img/ one at a time beside
// the polls, each element in turn; a poll that does not know it or tells it to start anew makes it
// lay itself out again. From a server that puts no pictures inside its polls it fetches every
// picture that way. Got is called with each picture it gets (element and PNG), on either of its
// threads. Runs until stopped or destroyed.
class PageClient {
public:
    using Clock = std::chrono::steady_clock;
    using TGot = std::function<void(int index, std::string png)>;

    struct TFigures {
        // How long each poll's answer and each large picture took (ms).
        std::vector<double> pollMs, fetchMs;
        // Pictures taken from the polls, and fetched; their bytes together.
        long inside = 0;
        long fetched = 0;
        long bytes = 0;
        // Requests that failed, and layouts.
        long errors = 0;
        long layouts = 0;
    };

    PageClient(int port, std::chrono::milliseconds period, TGot got = {})
        : port(port), period(period), got(std::move(got)),
          polls([this](std::stop_token stop) { Poll(stop); }),
          fetches([this](std::stop_token stop) { Fetch(stop); }) {}

    // Stops the page: what it measured.
    TFigures Stop() {
        polls.request_stop();
        fetches.request_stop();
        if (polls.joinable()) polls.join();
        if (fetches.joinable()) fetches.join();
        return figures;
    }

private:
    static double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

    void Poll(std::stop_token stop) {
        loopback::TPeer peer;
        std::string client, place;
        std::uint64_t upto = 0;
        while (!stop.stop_requested()) {
            const Clock::time_point begun = Clock::now();
            const auto failed = [&] {
                peer.Close();
                std::lock_guard guard(lock);
                ++figures.errors;
            };
            if (!peer.IsOpen() && !peer.Connect(port)) {
                failed();
                std::this_thread::sleep_until(begun + period);
                continue;
            }
            if (place.empty()) {
                const httpclient::HttpReply reply =
                    httpclient::Request(peer, "GET", client.empty() ? "/layout" : "/layout?c=" + client);
                const QJsonObject layout = httpclient::Json(reply);
                if (!reply.complete || layout.isEmpty()) {
                    failed();
                    std::this_thread::sleep_until(begun + period);
                    continue;
                }
                client = std::to_string(qint64(layout["c"].toDouble()));
                place = layout["p"].toString().toStdString();
                upto = 0;
                std::lock_guard guard(lock);
                at = "?c=" + client + "&p=" + place;
                ++era;
                have.clear();
                large.clear();
                ++figures.layouts;
            }
            const Clock::time_point asked = Clock::now();
            const httpclient::HttpReply reply = httpclient::Request(
                peer, "GET", "/poll?c=" + client + "&p=" + place + "&w=" + std::to_string(upto) + "&i=1");
            const double pollMs = Ms(Clock::now() - asked);
            httpclient::PollReply poll = httpclient::ReadPoll(reply);
            if (!reply.complete || poll.json.isEmpty()) {
                failed();
                std::this_thread::sleep_until(begun + period);
                continue;
            }
            if (poll.json["k"].toInt() == 0 || poll.json["x"].toInt() == 1) {
                place.clear();
                continue;
            }
            upto = std::uint64_t(poll.json["q"].toDouble());
            const QJsonArray named = poll.json["d"].toArray(), numbers = poll.json["v"].toArray();
            std::vector<std::pair<int, std::string>> taken;
            {
                std::lock_guard guard(lock);
                figures.pollMs.push_back(pollMs);
                for (qsizetype k = 0; k < named.size(); ++k) {
                    const int index = named[k].toInt();
                    const auto number = std::uint64_t(numbers[k].toDouble());
                    if (number <= have[index]) continue;
                    std::string& png = poll.pictures[std::size_t(k)];
                    if (png.empty()) {
                        large[index] = std::max(large[index], number);
                        continue;
                    }
                    have[index] = number;
                    ++figures.inside;
                    figures.bytes += long(png.size());
                    taken.emplace_back(index, std::move(png));
                }
            }
            fetchWanted.notify_one();
            if (got)
                for (auto& [index, png] : taken)
                    got(index, std::move(png));
            std::this_thread::sleep_until(begun + period);
        }
    }

    // The large pictures, one at a time; one that did not come is tried again a period later, one
    // refused once a newer one is named.
    void Fetch(std::stop_token stop) {
        loopback::TPeer peer;
        int last = -1;
        std::unique_lock guard(lock);
        while (!stop.stop_requested()) {
            std::vector<int> due;
            const auto anyDue = [&] {
                due.clear();
                for (auto it = large.begin(); it != large.end();)
                    if (it->second > have[it->first]) {
                        due.push_back(it->first);
                        ++it;
                    } else {
                        it = large.erase(it);
                    }
                return !due.empty();
            };
            if (!fetchWanted.wait(guard, stop, anyDue)) break;
            const auto next = std::find_if(due.begin(), due.end(), [&](int index) { return index > last; });
            const int index = next == due.end() ? due.front() : *next;
            last = index;
            const std::uint64_t number = large[index], fetchedEra = era;
            const std::string uri = "/img/" + std::to_string(index) + at;
            guard.unlock();
            const Clock::time_point asked = Clock::now();
            httpclient::HttpReply reply;
            if (peer.IsOpen() || peer.Connect(port))
                reply = httpclient::LoadPicture(peer, uri, 10000, [&stop] { return stop.stop_requested(); });
            const double fetchMs = Ms(Clock::now() - asked);
            if (!reply.complete) peer.Close();
            guard.lock();
            if (era != fetchedEra) continue;
            if (!reply.complete || (reply.Status() != 200 && reply.Status() != 404)) {
                ++figures.errors;
                guard.unlock();
                std::this_thread::sleep_for(period);
                guard.lock();
                continue;
            }
            if (large[index] <= number) large.erase(index);
            if (reply.Status() != 200) continue;
            have[index] = std::max(have[index], number);
            figures.fetchMs.push_back(fetchMs);
            ++figures.fetched;
            figures.bytes += long(reply.body.size());
            if (!got) continue;
            guard.unlock();
            got(index, std::move(reply.body));
            guard.lock();
        }
    }

    const int port;
    const std::chrono::milliseconds period;
    const TGot got;
    // Guards what follows, which both threads share.
    std::mutex lock;
    std::condition_variable_any fetchWanted;
    // The query of the page's place for /img/, and a count of its layouts.
    std::string at;
    std::uint64_t era = 0;
    // By element: the number of the picture it has, and of the newest large one named.
    std::map<int, std::uint64_t> have, large;
    TFigures figures;
    std::jthread polls, fetches;
};

} // namespace bench
