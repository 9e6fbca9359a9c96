#include "WatchingPage.h"

#include "WebVisuFixture.h"
#include "tests/support/HttpClient.h"
#include "tests/support/TestWait.h"
#include "webvisu/uHTTPServer.h"

#include <QByteArray>
#include <QImage>
#include <QJsonArray>
#include <QJsonObject>

#include <algorithm>
#include <cstdint>
#include <string>

namespace webtest {

namespace {

// Longer than the server lets an answer wait for its peer, so that the server decides when a
// picture is given up.
constexpr int PictureIdleMs = 2 * HttpClientTimeoutMs;

// The bar's length in a BarDisplay's picture: its blue pixels in row 20 from the left.
int BarLength(const QImage& picture) {
    int length = 0;
    while (length < picture.width() && FromQColor(picture.pixelColor(length, 20)) == BarColor)
        ++length;
    return length;
}

} // namespace

WatchingPage::WatchingPage(int port, int watched)
    : thread([this, port, watched](std::stop_token stop) { Run(stop, port, watched); }) {}

std::optional<WatchingPage::Clock::time_point> WatchingPage::ShownAtLeast(int length) const {
    std::lock_guard guard(lock);
    const auto it = shown.lower_bound(length);
    if (it == shown.end()) return std::nullopt;
    // The earliest of the lengths at least as long.
    Clock::time_point first = it->second;
    for (auto at = it; at != shown.end(); ++at)
        first = std::min(first, at->second);
    return first;
}

int WatchingPage::Fetched(int index) const {
    std::lock_guard guard(lock);
    const auto it = fetched.find(index);
    return it == fetched.end() ? 0 : it->second;
}

void WatchingPage::Run(std::stop_token stop, int port, int watched) {
    loopback::TPeer peer;
    std::string client;
    std::string place;
    // Up to which number the last poll had every picture, and by element the number of the picture
    // shown and of the newest one named that is still wanted.
    std::uint64_t upto = 0;
    std::map<int, std::uint64_t> have;
    std::map<int, std::uint64_t> want;
    const auto had = [&] {
        std::uint64_t n = upto;
        for (const auto& [index, number] : want)
            n = std::min(n, number - 1);
        return n;
    };
    int refreshMs = 500;
    // Until the layout names the AJAX time-out, its default; like the one named, a limit on the
    // program's speed.
    int timeoutMs = testsupport::ScaledMs(4000);
    long serial = 0;
    // One request on the connection, connecting first when there is none; an incomplete answer
    // counts as failed and leaves no connection. The script gives a layout or a poll up after the
    // AJAX time-out; a picture loads as long as its bytes keep coming.
    const auto request = [&](const std::string& uri, bool picture = false) {
        httpclient::HttpReply reply;
        if (!peer.IsOpen() && !peer.Connect(port)) return reply;
        peer.received.clear();
        reply = picture ? httpclient::LoadPicture(peer, uri, PictureIdleMs,
                                                  [&stop] { return stop.stop_requested(); })
                        : httpclient::Request(peer, "GET", uri, timeoutMs);
        if (!reply.complete) peer.Close();
        return reply;
    };
    bool laidOut = false;
    while (!stop.stop_requested()) {
        const Clock::time_point begun = Clock::now();
        const auto failedNow = [&] {
            ++failed;
            std::this_thread::sleep_until(begun + std::chrono::milliseconds(refreshMs));
        };
        if (!laidOut) {
            const httpclient::HttpReply reply = request(client.empty() ? "/layout" : "/layout?c=" + client);
            if (!reply.complete) {
                failedNow();
                continue;
            }
            laidOut = true;
            const QJsonObject layout = httpclient::Json(reply);
            client = std::to_string(qint64(layout["c"].toDouble()));
            place = layout["p"].toString().toStdString();
            upto = 0;
            have.clear();
            want.clear();
            refreshMs = layout["r"].toInt(refreshMs);
            // A limit on the program's speed: longer in slower builds.
            timeoutMs = testsupport::ScaledMs(layout["t"].toInt(timeoutMs));
            ++layouts;
        }
        const httpclient::HttpReply reply =
            request("/poll?c=" + client + "&p=" + place + "&w=" + std::to_string(had()) + "&i=1");
        if (!reply.complete) {
            failedNow();
            continue;
        }
        const httpclient::PollReply poll = httpclient::ReadPoll(reply);
        if (poll.json["k"].toInt() == 0 || poll.json["x"].toInt() == 1) {
            laidOut = false;
            continue;
        }
        upto = std::uint64_t(poll.json["q"].toDouble());
        const QJsonArray named = poll.json["d"].toArray();
        // A server that does not number its pictures names only those new for the page.
        const bool numbered = poll.json.contains("v");
        const QJsonArray numbers = poll.json["v"].toArray();
        for (qsizetype k = 0; k < named.size(); ++k) {
            const int index = named[k].toInt();
            const auto number = std::uint64_t(numbers[k].toDouble());
            if (numbered && number <= have[index]) continue;
            want[index] = std::max(want[index], number);
            // A small picture comes inside the poll's answer; a large one is fetched.
            std::string png = poll.pictures[std::size_t(k)];
            if (png.empty()) {
                const httpclient::HttpReply picture =
                    request("/img/" + std::to_string(index) + "?c=" + client + "&p=" + place +
                                "&n=" + std::to_string(++serial),
                            true);
                if (!picture.complete) {
                    ++failed;
                    continue;
                }
                if (picture.Status() != 200) continue;
                png = picture.body;
            }
            have[index] = number;
            want.erase(index);
            const Clock::time_point now = Clock::now();
            std::lock_guard guard(lock);
            ++fetched[index];
            if (index != watched) continue;
            const int length = BarLength(QImage::fromData(QByteArray::fromStdString(png), "PNG"));
            shown.emplace(length, now);
        }
        std::this_thread::sleep_until(begun + std::chrono::milliseconds(refreshMs));
    }
}

} // namespace webtest
