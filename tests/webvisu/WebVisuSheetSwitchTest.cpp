#include "tests/support/HttpClient.h"
#include "tests/support/LoopbackPeer.h"
#include "tests/support/ProgramProcess.h"
#include "tests/support/TestWait.h"
#include "tests/support/Throttle.h"

#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QSize>
#include <QTemporaryDir>
#include <QtEndian>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <map>
#include <memory>
#include <random>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using httpclient::Json;
using testsupport::ScaledMs;
using testsupport::WaitFor;

constexpr int RefreshMs = 500;
// Noise at the top of the first sheet's background, whose PNG no compression makes much smaller.
constexpr QSize NoiseSize(7500, 2400);
constexpr int LedSide = 8000;

// The size a PNG's header gives.
QSize PngSize(const std::string& png) {
    if (png.size() < 24) return {};
    return QSize(int(qFromBigEndian<quint32>(png.data() + 16)),
                 int(qFromBigEndian<quint32>(png.data() + 20)));
}

std::string NoisePicture(const QTemporaryDir& folder) {
    QImage noise(NoiseSize, QImage::Format_RGB32);
    std::mt19937 random(1);
    for (int row = 0; row < noise.height(); ++row) {
        auto* line = reinterpret_cast<quint32*>(noise.scanLine(row));
        for (int column = 0; column < noise.width(); ++column)
            line[column] = 0xFF000000u | (quint32(random()) & 0xFFFFFFu);
    }
    const QString path = folder.filePath("noise.png");
    noise.save(path, "PNG");
    return path.toStdString();
}

// A size in one number, so that a page's thread hands it over whole.
std::uint64_t Packed(QSize size) {
    return std::uint64_t(std::uint32_t(size.width())) << 32 | std::uint32_t(size.height());
}

QSize Unpacked(std::uint64_t size) {
    return QSize(int(size >> 32), int(size & 0xFFFFFFFFu));
}

// A page that looks at the sheet's background (element 0) alone, on a thread of its own: lays
// itself out, polls every refresh interval, as the page's script does (telling its place) or as it
// did before (with its client number alone), and fetches each background picture the poll names;
// the other elements' pictures it takes as had. A poll that does not know it or tells it to start
// anew makes it lay itself out again. Holds each background picture fetched against the size its
// layout gave the background.
class BackgroundPage {
public:
    BackgroundPage(int port, bool tellsPlace)
        : thread([this, port, tellsPlace](std::stop_token stop) { Run(stop, port, tellsPlace); }) {}

    // The background's size at the last layout; the size of the background picture shown since
    // (empty while none).
    QSize LaidOut() const { return Unpacked(laidOut); }
    QSize Shown() const { return Unpacked(shown); }
    int Fetched() const { return fetched; }
    // The pictures of a size other than their layout's; the first of them, and its layout's size.
    int Others() const { return others; }
    QSize FirstOther() const { return Unpacked(firstOther); }
    QSize FirstOtherLaidOut() const { return Unpacked(firstOtherLaidOut); }

private:
    void Run(std::stop_token stop, int port, bool tellsPlace) {
        // A program slowed down takes long for a large picture.
        const auto get = [&](const std::string& uri) {
            loopback::TPeer peer;
            return peer.Connect(port) ? httpclient::Request(peer, "GET", uri, ScaledMs(30000))
                                      : httpclient::HttpReply{};
        };
        std::string client, place;
        bool placed = false;
        std::uint64_t upto = 0;
        std::map<int, std::uint64_t> have, want;
        while (!stop.stop_requested()) {
            const Clock::time_point begun = Clock::now();
            if (!placed) {
                const httpclient::HttpReply reply = get(client.empty() ? "/layout" : "/layout?c=" + client);
                const QJsonArray background = Json(reply)["e"].toArray()[0].toArray();
                if (reply.Status() == 200 && background[0].toInt() == 0) {
                    const QJsonObject layout = Json(reply);
                    client = std::to_string(qint64(layout["c"].toDouble()));
                    place = layout["p"].toString().toStdString();
                    upto = 0;
                    have.clear();
                    want.clear();
                    placed = true;
                    shown = 0;
                    laidOut = Packed(QSize(background[3].toInt(), background[4].toInt()));
                }
            }
            std::uint64_t had = upto;
            for (const auto& [index, number] : want)
                had = std::min(had, number - 1);
            const httpclient::HttpReply reply =
                get("/poll?c=" + client + (tellsPlace ? "&p=" + place + "&w=" + std::to_string(had) : ""));
            const QJsonObject poll = Json(reply);
            if (placed && reply.Status() == 200 && (poll["k"].toInt() == 0 || poll["x"].toInt() == 1)) {
                placed = false;
                continue;
            }
            upto = std::uint64_t(poll["q"].toDouble());
            const QJsonArray named = poll["d"].toArray();
            // A server that does not number its pictures names only those new for the page.
            const bool numbered = poll.contains("v");
            const QJsonArray numbers = poll["v"].toArray();
            for (qsizetype k = 0; placed && k < named.size(); ++k) {
                const int index = named[k].toInt();
                const auto number = std::uint64_t(numbers[k].toDouble());
                if (numbered && number <= have[index]) continue;
                if (index != 0) {
                    have[index] = number;
                    continue;
                }
                want[0] = std::max(want[0], number);
                const httpclient::HttpReply picture =
                    get("/img/0?c=" + client + (tellsPlace ? "&p=" + place : ""));
                if (picture.Status() != 200 || !picture.complete) continue;
                have[0] = number;
                want.erase(0);
                const std::uint64_t size = Packed(PngSize(picture.body));
                if (size != laidOut && others++ == 0) {
                    firstOther = size;
                    firstOtherLaidOut = laidOut.load();
                }
                shown = size;
                ++fetched;
            }
            std::this_thread::sleep_until(begun + std::chrono::milliseconds(RefreshMs));
        }
    }

    std::atomic<std::uint64_t> laidOut{0};
    std::atomic<std::uint64_t> shown{0};
    std::atomic<int> fetched{0};
    std::atomic<int> others{0};
    std::atomic<std::uint64_t> firstOther{0};
    std::atomic<std::uint64_t> firstOtherLaidOut{0};
    std::jthread thread;
};

// The program run as a user runs it with two sheets: the first with a background of noise 7500
// wide and an LED of 8000 x 8000, which make its background a picture of more than 8000 x 8000;
// the second empty. A station switches to the second sheet and back to the first while the program
// runs five times slower than alone. Two pages watch, one polling as the page's script does, one
// as pages polled before: the background each page is offered is always of the sheet it laid
// itself out for, however long the first sheet's takes to draw, and the first sheet's comes.
TEST(WebVisuSheetSwitch, APageIsNeverOfferedAnotherSheetsBackground) {
    QTemporaryDir pictures;
    const int stationPort = loopback::FreePort();
    const int web = loopback::FreePort();
    const std::string project = "OVGENERAL\r\nversion \"V1.8\"\r\n"
                                "OVTCPSERVER\r\ndisabled false\r\nip \"127.0.0.1\"\r\nport \"" +
                                std::to_string(stationPort) +
                                "\"\r\nOVWEBVISU\r\ndisabled false\r\nip \"127.0.0.1\"\r\nport \"" +
                                std::to_string(web) + "\"\r\nrefresh " + std::to_string(RefreshMs) +
                                "\r\nOVSHEET\r\nname \"Blatt 1\"\r\npicFile \"" + NoisePicture(pictures) +
                                "\"\r\npicMode orig\r\nbckColor $00E9DCD1\r\n"
                                // The station switches the sheets through channel 5, which the LED shows: it
                                // is drawn anew as well when the first sheet shows again.
                                "OVLED\r\nsource \"#5\"\r\nposition x=0 y=0\r\nsize x=" +
                                std::to_string(LedSide) + " y=" + std::to_string(LedSide) +
                                "\r\nOVINOUT\r\ninSource \"sheet(#5)\"\r\noutSource \"#6\"\r\n"
                                "OVSHEET\r\nname \"Blatt 2\"\r\nbckColor $000000FF\r\n";
    testsupport::TProgram program(project);
    ASSERT_TRUE(program.process.waitForStarted(5000));
    loopback::TPeer station;
    ASSERT_TRUE(WaitFor([&] { return station.Connect(stationPort); }, ScaledMs(30000)))
        << "the project's TCP server did not open";

    const auto placed = std::make_unique<BackgroundPage>(web, true);
    const auto polling = std::make_unique<BackgroundPage>(web, false);
    const std::vector<const BackgroundPage*> pages = {placed.get(), polling.get()};
    // Each page has laid itself out for a sheet other than the one before, the same for both,
    // and shows its background.
    const auto Show = [&](QSize before) {
        QSize shown;
        const bool done = WaitFor(
            [&] {
                shown = placed->LaidOut();
                return !shown.isEmpty() && shown != before &&
                       std::all_of(pages.begin(), pages.end(), [&](const BackgroundPage* page) {
                           return page->LaidOut() == shown && page->Shown() == shown;
                       });
            },
            ScaledMs(120000));
        return done ? shown : QSize();
    };
    const QSize first = Show(QSize());
    ASSERT_GE(first.width(), LedSide) << "the pages did not show the first sheet";

    const testsupport::TThrottle slower(pid_t(program.process.processId()), 20, 100);
    station.Send("#5F2;");
    const QSize second = Show(first);
    ASSERT_FALSE(second.isEmpty() || second == first) << "the pages did not show the second sheet";
    station.Send("#5F1;");
    EXPECT_TRUE(Show(second) == first) << "the pages did not show the first sheet again";

    for (const BackgroundPage* page : pages) {
        SCOPED_TRACE(page == placed.get() ? "the page telling its place"
                                          : "the page polling with its client");
        RecordProperty(page == placed.get() ? "placedPictures" : "pollingPictures", page->Fetched());
        EXPECT_EQ(page->Others(), 0) << "another sheet's background: first a picture of "
                                     << page->FirstOther().width() << " x " << page->FirstOther().height()
                                     << " for a layout of " << page->FirstOtherLaidOut().width() << " x "
                                     << page->FirstOtherLaidOut().height();
    }
}

} // namespace
