#include "LayoutFlood.h"
#include "NonReadingClients.h"
#include "ResettingClients.h"
#include "SilentClients.h"
#include "WatchingPage.h"
#include "WebVisuFixture.h"
#include "tests/support/HttpClient.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/TestWait.h"

#include <QByteArray>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <sys/socket.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using loopback::TPeer;
using testsupport::ScaledMs;
using testsupport::WaitFor;
using webtest::WatchingPage;

constexpr int RefreshMs = 500;
// The station changes the display this often, each time to a longer bar.
constexpr int ChangeMs = 500;
constexpr int BarStep = 5;
// A page must show each change this soon after the station sent it.
constexpr int SeenWithinMs = 2000;
constexpr int Pages = 4;
// The large picture: noise of 1408 x 1408 pixels, a PNG of about 6.9 MB.
constexpr int LargeSide = 1408;

long long Ms(Clock::duration d) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(d).count();
}

long long MsSince(Clock::time_point start) {
    return Ms(Clock::now() - start);
}

QJsonObject Json(const httpclient::HttpReply& reply) {
    return QJsonDocument::fromJson(QByteArray::fromStdString(reply.body)).object();
}

// The program with the web port, a display of channel 1 that a TCP station changes and a large
// instrument of noise beside it, both on the sheet shown.
class WebVisuLimits : public webtest::WebVisuTest {
protected:
    void SetUp() override {
        WebVisuTest::SetUp();
        webtest::AllowManyConnections();
    }

    void StartProgram(int clientTimeoutMs = HttpClientTimeoutMs) {
        const int stationPort = loopback::FreePort();
        testsupport::LoopbackServer(stationPort);
        AddWebPort(RefreshMs);
        display = AddDisplay(0, "#1", 30, 40);
        large = AddNoise(0, LargeSide, 0, 100);
        GUIServer->ClientTimeoutMs = clientTimeoutMs;
        ASSERT_TRUE(Connect());
        ASSERT_TRUE(station.Connect(stationPort));
    }
    void TearDown() override {
        GUIServer->ClientTimeoutMs = HttpClientTimeoutMs;
        WebVisuTest::TearDown();
    }

    std::string LargeUri() const { return "/img/" + std::to_string(large->WebIndex); }

    // A client number of a page that has laid itself out and polled once.
    std::string OpenPage() {
        const std::string client =
            std::to_string(qint64(Json(httpclient::Get(WebPort(), "/layout"))["c"].toDouble()));
        httpclient::Get(WebPort(), "/poll?c=" + client);
        return client;
    }
    // The elements the page's poll names.
    std::vector<int> Dirty(const std::string& client) {
        std::vector<int> dirty;
        for (const QJsonValue& v : Json(httpclient::Get(WebPort(), "/poll?c=" + client))["d"].toArray())
            dirty.push_back(v.toInt());
        return dirty;
    }

    // What a page on a slow link received of an answer, taking bytesPerStep every 10 ms until the
    // answer was whole, the server ended the connection or the time was up.
    struct TSlowRead {
        std::string received;
        // The answer's size with its head; npos when no head came.
        std::size_t whole = std::string::npos;
        long long tookMs = 0;

        bool Whole() const { return received.size() == whole; }
        QImage Picture() const {
            return QImage::fromData(QByteArray::fromStdString(received.substr(received.find("\r\n\r\n") + 4)),
                                    "PNG");
        }
    };
    // The large picture fetched for the client's page on a slow link, whose small receive buffer
    // stands for the link's window.
    TSlowRead TakeLargeSlowly(const std::string& client, std::size_t bytesPerStep, int timeLimitMs) {
        constexpr auto Step = std::chrono::milliseconds(10);
        TSlowRead read;
        TPeer peer;
        if (!peer.Connect(WebPort(), 16384)) return read;
        peer.Send("GET " + LargeUri() + "?c=" + client + " HTTP/1.1\r\nHost: x\r\n\r\n");
        const Clock::time_point start = Clock::now();
        std::vector<char> block(bytesPerStep);
        for (long n = 1; read.received.size() < read.whole && MsSince(start) < timeLimitMs; ++n) {
            std::this_thread::sleep_until(start + n * Step);
            const ssize_t got = ::recv(peer.Handle(), block.data(), block.size(), MSG_DONTWAIT);
            if (got == 0 || (got < 0 && errno != EAGAIN && errno != EWOULDBLOCK)) break;
            if (got > 0) read.received.append(block.data(), std::size_t(got));
            if (read.whole != std::string::npos) continue;
            const std::size_t headEnd = read.received.find("\r\n\r\n");
            const std::size_t length = read.received.find("Content-length: ");
            if (headEnd != std::string::npos && length < headEnd)
                read.whole = headEnd + 4 + std::stoul(read.received.substr(length + 16));
        }
        read.tookMs = MsSince(start);
        return read;
    }

    TPeer station;
    webtest::BarDisplay* display = nullptr;
    webtest::NoiseDisplay* large = nullptr;
};

// What attacks the server beside the pages.
struct TMix {
    const char* name;
    // 32 peers with a receive buffer of 4 KiB that pipeline GET of the large picture, never read,
    // and connect again when the server gives them up.
    bool nonReaders;
    // About 1,300 connects a second, each sending GET of the large picture and resetting at once.
    bool resetting;
    // About 1,500 GET /layout a second from two loops.
    bool layouts;
    // About 1,500 GET /layout a second from two loops, each new client polling once right after.
    bool layoutsPollingOnce;
    // 490 peers that connect, send nothing and connect again when closed, beside 28 more browsers
    // polling on keep-alive connections (32 with the pages); meanwhile a client that sends its
    // request 500 ms after its connect, twenty times.
    bool atLimit;
};

std::ostream& operator<<(std::ostream& out, const TMix& mix) {
    return out << mix.name;
}

class WebVisuUnderAttack : public WebVisuLimits, public testing::WithParamInterface<TMix> {};

// Four pages watch a display that a station changes every half second while peers attack the
// server as each mix says: every page shows every change within 2 s of the station's frame, and no
// page's request fails; at the connection limit the late client is served at least 18 of 20 times.
TEST_P(WebVisuUnderAttack, FourPagesSeeEveryChangeWithinTwoSeconds) {
    const TMix mix = GetParam();
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    const int port = WebPort();
    // The pages, and at the connection limit the other browsers, show the sheet before the attack
    // begins, as browsers that were there first.
    std::vector<std::unique_ptr<WatchingPage>> pages;
    std::vector<std::unique_ptr<WatchingPage>> browsers;
    for (int i = 0; i < Pages; ++i)
        pages.push_back(std::make_unique<WatchingPage>(port, display->WebIndex));
    for (int i = Pages; mix.atLimit && i < 32; ++i)
        browsers.push_back(std::make_unique<WatchingPage>(port, display->WebIndex));
    const auto ShowTheSheet = [&](const std::vector<std::unique_ptr<WatchingPage>>& watching) {
        return std::all_of(watching.begin(), watching.end(), [&](const auto& page) {
            return page->Fetched(large->WebIndex) >= 1 && page->ShownAtLeast(0);
        });
    };
    ASSERT_TRUE(WaitFor([&] { return ShowTheSheet(pages) && ShowTheSheet(browsers); }, ScaledMs(60000)))
        << "the pages did not show the sheet";

    std::unique_ptr<webtest::NonReadingClients> nonReaders;
    std::unique_ptr<webtest::ResettingClients> resetting;
    std::unique_ptr<webtest::LayoutFlood> layouts;
    std::unique_ptr<webtest::LayoutFlood> layoutsPollingOnce;
    std::unique_ptr<webtest::SilentClients> silent;
    if (mix.nonReaders)
        nonReaders = std::make_unique<webtest::NonReadingClients>(port, 32, 2000, LargeUri(), 4096);
    if (mix.resetting) resetting = std::make_unique<webtest::ResettingClients>(port, 1300, LargeUri());
    if (mix.layouts) layouts = std::make_unique<webtest::LayoutFlood>(port, 2, 1500);
    if (mix.layoutsPollingOnce)
        layoutsPollingOnce = std::make_unique<webtest::LayoutFlood>(port, 2, 1500, true);
    if (mix.atLimit) silent = std::make_unique<webtest::SilentClients>(port, 490);
    // A server that chokes on the attack keeps it from getting under way: the pages' checks tell.
    EXPECT_TRUE(WaitFor(
        [&] {
            return (!nonReaders || nonReaders->Connections() >= 32) &&
                   (!resetting || resetting->Connections() >= 1300) &&
                   (!layouts || layouts->Layouts() >= 1500) &&
                   (!layoutsPollingOnce || layoutsPollingOnce->Layouts() >= 1500) &&
                   (!silent || silent->Connections() >= 490);
        },
        ScaledMs(10000)))
        << "the attack did not get under way";

    // The late client, at the connection limit: connects, sends its request half a second later
    // and wants the answer within 2 s.
    std::atomic<int> lateServed{0};
    std::atomic<bool> lateDone{!mix.atLimit};
    std::thread late;
    if (mix.atLimit)
        late = std::thread([&] {
            for (int attempt = 0; attempt < 20; ++attempt) {
                TPeer client;
                if (!client.Connect(port)) continue;
                std::this_thread::sleep_for(std::chrono::milliseconds(500));
                const Clock::time_point asked = Clock::now();
                client.Send("GET /poll HTTP/1.1\r\nHost: x\r\n\r\n");
                if (httpclient::ReadReply(client, ScaledMs(2000)).Status() == 200 &&
                    MsSince(asked) < ScaledMs(2000))
                    ++lateServed;
            }
            lateDone = true;
        });

    const int changes = mix.atLimit ? 24 : 10;
    std::vector<Clock::time_point> sentAt(std::size_t(changes) + 1);
    std::atomic<bool> changed{false};
    std::thread changer([&] {
        for (int k = 1; k <= changes; ++k) {
            sentAt[std::size_t(k)] = Clock::now();
            station.Send("#1F" + std::to_string(BarStep * k) + ";");
            std::this_thread::sleep_for(std::chrono::milliseconds(ChangeMs));
        }
        changed = true;
    });
    WaitFor([&] { return changed && lateDone; }, ScaledMs(60000));
    changer.join();
    if (late.joinable()) late.join();
    // The last change has its time to arrive.
    WaitFor(
        [&] {
            return std::all_of(pages.begin(), pages.end(),
                               [&](const auto& page) { return page->ShownAtLeast(BarStep * changes); });
        },
        ScaledMs(SeenWithinMs));

    for (int i = 0; i < Pages; ++i) {
        SCOPED_TRACE("page " + std::to_string(i));
        long long latest = 0;
        int missed = 0;
        for (int k = 1; k <= changes; ++k) {
            const auto shown = pages[std::size_t(i)]->ShownAtLeast(BarStep * k);
            const long long after = shown ? Ms(*shown - sentAt[std::size_t(k)]) : 1000000;
            latest = std::max(latest, after);
            if (after > ScaledMs(SeenWithinMs)) ++missed;
        }
        EXPECT_EQ(missed, 0) << "changes not shown within 2 s; the latest after " << latest << " ms";
        EXPECT_EQ(pages[std::size_t(i)]->Failed(), 0) << "requests failed";
        EXPECT_EQ(pages[std::size_t(i)]->Layouts(), 1) << "laid out again";
        RecordProperty("latestMsPage" + std::to_string(i), int(latest));
    }
    if (mix.atLimit) {
        int failed = 0;
        for (const auto& browser : browsers)
            failed += browser->Failed();
        EXPECT_EQ(failed, 0) << "the other browsers' requests failed";
        EXPECT_GE(lateServed, 18);
        RecordProperty("lateServed", lateServed.load());
    }
}

bool Contains(const std::vector<int>& list, int value) {
    return std::find(list.begin(), list.end(), value) != list.end();
}

// A page on a slow link takes the large picture at a steady pace, in all several times as long as
// the client time-out: the picture arrives whole. (A browser taking 150 kB/s of 6.9 MB with the
// time-out of 10 s, scaled to a time-out of 1 s.)
TEST_F(WebVisuLimits, ALargePictureTakenSlowlyButSteadilyArrivesWhole) {
    constexpr int TimeoutMs = 1000;
    ASSERT_NO_FATAL_FAILURE(StartProgram(TimeoutMs));
    const std::string client = OpenPage();
    ASSERT_TRUE(WaitFor([&] { return Contains(Dirty(client), large->WebIndex); }, ScaledMs(60000)));

    const TSlowRead read = TakeLargeSlowly(client, 20000, ScaledMs(30000));
    EXPECT_TRUE(read.Whole()) << "cut after " << read.tookMs << " ms at " << read.received.size() << " bytes";
    EXPECT_GT(read.tookMs, 3 * TimeoutMs) << "not slow enough to tell";
    EXPECT_EQ(read.Picture().size(), QSize(LargeSide, LargeSide));
    RecordProperty("pngBytes", int(read.whole));
    RecordProperty("tookMs", int(read.tookMs));
}

// At the connection limit, while silent peers that connect again whenever closed take every other
// place, a page on a slow link (500 kB/s) takes the large picture: the server finds no room to send
// more for seconds at a time, yet the page takes bytes all the while, and the picture arrives whole.
TEST_F(WebVisuLimits, ALargePictureTakenSlowlyAtTheConnectionLimitArrivesWhole) {
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    const std::string client = OpenPage();
    ASSERT_TRUE(WaitFor([&] { return Contains(Dirty(client), large->WebIndex); }, ScaledMs(60000)));
    webtest::SilentClients silent(WebPort(), HttpMaxConnections);
    ASSERT_TRUE(WaitFor([&] { return silent.Connections() >= HttpMaxConnections; }, ScaledMs(10000)));

    const TSlowRead read = TakeLargeSlowly(client, 5000, ScaledMs(60000));
    EXPECT_TRUE(read.Whole()) << "cut after " << read.tookMs << " ms at " << read.received.size() << " bytes";
    EXPECT_EQ(read.Picture().size(), QSize(LargeSide, LargeSide));
    EXPECT_GT(silent.Connections(), 2 * HttpMaxConnections) << "the silent peers did not keep the limit";
}

// A page whose large picture does not reach it whole, because its link failed or because the
// server gave the answer up when the page stopped taking it, is offered the picture again at its
// next poll.
TEST_F(WebVisuLimits, APictureThatDidNotArriveWholeIsOfferedAgain) {
    constexpr int TimeoutMs = 1000;
    ASSERT_NO_FATAL_FAILURE(StartProgram(TimeoutMs));
    for (const bool linkFailed : {true, false}) {
        SCOPED_TRACE(linkFailed ? "the link failed" : "the server gave the answer up");
        const std::string client = OpenPage();
        ASSERT_TRUE(WaitFor([&] { return Contains(Dirty(client), large->WebIndex); }, ScaledMs(60000)));
        TPeer peer;
        ASSERT_TRUE(peer.Connect(WebPort(), 4096));
        peer.Send("GET " + LargeUri() + "?c=" + client + " HTTP/1.1\r\nHost: x\r\n\r\n");
        ASSERT_NE(peer.ReadUntil("\r\n\r\n").find("HTTP/1.1 200"), std::string::npos);
        EXPECT_FALSE(Contains(Dirty(client), large->WebIndex)) << "the fetch takes the picture";
        if (linkFailed) peer.Reset();
        EXPECT_TRUE(WaitFor([&] { return Contains(Dirty(client), large->WebIndex); }, ScaledMs(3000)))
            << "not offered again";
    }
}

INSTANTIATE_TEST_SUITE_P(Mixes, WebVisuUnderAttack,
                         testing::Values(TMix{"NonReadersOfLargePictures", true, false, false, false, false},
                                         TMix{"ResetsAfterTheirRequest", false, true, false, false, false},
                                         TMix{"LayoutFlood", false, false, true, false, false},
                                         TMix{"LayoutFloodPollingOnce", false, false, false, true, false},
                                         TMix{"AtTheConnectionLimit", false, false, false, false, true},
                                         TMix{"AllTogether", true, true, true, true, true}),
                         [](const testing::TestParamInfo<TMix>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
