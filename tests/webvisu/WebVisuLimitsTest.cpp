#include "KeptAliveClients.h"
#include "LayoutFlood.h"
#include "NonReadingClients.h"
#include "PagelikeRecords.h"
#include "PollingPage.h"
#include "ResettingClients.h"
#include "SilentClients.h"
#include "WatchingPage.h"
#include "WebVisuFixture.h"
#include "tests/support/HttpClient.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/MemoryUse.h"
#include "tests/support/TestWait.h"

#include <QByteArray>
#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QPainter>

#include <sys/ioctl.h>
#include <sys/socket.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using httpclient::Json;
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
// More large pictures, each a PNG of about 7 MB.
constexpr int MoreLargeSide = 1500;
// The receive buffer of a page on a slow link, standing for the link's window.
constexpr int SlowLinkWindow = 16384;

long long Ms(Clock::duration d) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(d).count();
}

long long MsSince(Clock::time_point start) {
    return Ms(Clock::now() - start);
}

// A square of noise that follows the number it shows: at each value other noise, whose PNG is as
// large, with the value in the blue of its top left pixel.
class ChangingNoise : public TOVElement {
public:
    ChangingNoise(QWidget* sheet, std::string_view source, int side, int x, int y)
        : TOVElement(sheet), noise(side, side, QImage::Format_RGB32) {
        SourceKind = skNumber;
        RefreshFlag = true;
        InternalName = "OVChangingNoise";
        SetSource(std::string(source));
        Draw(0);
        setGeometry(x, y, side, side);
        show();
    }
    ~ChangingNoise() override { Unregister(); }

    void UpdateDisplay() override {
        TOVElement::UpdateDisplay();
        Draw(int(Value()));
        update();
        NotifyWebVisu(this);
    }

    // The value that a picture of it shows.
    static int Shown(const QImage& picture) { return picture.isNull() ? -1 : qBlue(picture.pixel(0, 0)); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.drawImage(0, 0, noise);
    }

private:
    void Draw(int value) {
        std::mt19937 random(quint32(value) + 1);
        for (int row = 0; row < noise.height(); ++row) {
            auto* line = reinterpret_cast<quint32*>(noise.scanLine(row));
            for (int column = 0; column < noise.width(); ++column)
                line[column] = 0xFF000000u | (quint32(random()) & 0xFFFFFFu);
        }
        noise.setPixel(0, 0, qRgb(0, 0, value));
    }

    QImage noise;
};

// A page on a slow link, on a thread of its own: sends the request and takes at most bytesPerStep of
// the answer every step through a receive buffer of SlowLinkWindow, until destroyed.
class SlowPage {
public:
    SlowPage(int port, std::string request, std::size_t bytesPerStep, Clock::duration step)
        : thread([=, this](std::stop_token stop) { Run(stop, port, request, bytesPerStep, step); }) {}

    std::size_t Taken() const { return taken.load(); }
    // The server ended the connection, or it could not be made.
    bool Ended() const { return ended.load(); }

private:
    void Run(std::stop_token stop, int port, const std::string& request, std::size_t bytesPerStep,
             Clock::duration step) {
        TPeer peer;
        if (!peer.Connect(port, SlowLinkWindow) || !peer.Send(request)) return void(ended = true);
        std::vector<char> block(bytesPerStep);
        const Clock::time_point start = Clock::now();
        for (long n = 1; !stop.stop_requested(); ++n) {
            std::this_thread::sleep_until(start + n * step);
            const ssize_t got = ::recv(peer.Handle(), block.data(), block.size(), MSG_DONTWAIT);
            if (got == 0 || (got < 0 && errno != EAGAIN && errno != EWOULDBLOCK)) return void(ended = true);
            if (got > 0) taken += std::size_t(got);
        }
    }

    std::atomic<std::size_t> taken{0};
    std::atomic<bool> ended{false};
    std::jthread thread;
};

// The program with the web port, a display of channel 1 that a TCP station changes and a large
// instrument of noise beside it, both on the sheet shown.
class WebVisuLimits : public webtest::WebVisuTest {
protected:
    void SetUp() override {
        WebVisuTest::SetUp();
        webtest::AllowManyConnections();
    }

    // moreLarge: pictures of MoreLargeSide beside the large one.
    void StartProgram(int clientTimeoutMs = HttpClientTimeoutMs, int moreLarge = 0) {
        const int stationPort = loopback::FreePort();
        testsupport::LoopbackServer(stationPort);
        AddWebPort(RefreshMs);
        display = AddDisplay(0, "#1", 30, 40);
        large = AddNoise(0, LargeSide, 0, 100);
        for (int i = 0; i < moreLarge; ++i)
            moreLargePictures.push_back(AddNoise(0, MoreLargeSide, 10 * i, 200));
        GUIServer->ClientTimeoutMs = clientTimeoutMs;
        ASSERT_TRUE(Connect());
        ASSERT_TRUE(station.Connect(stationPort));
    }
    void TearDown() override {
        GUIServer->ClientTimeoutMs = HttpClientTimeoutMs;
        WebVisuTest::TearDown();
    }

    static std::string PictureUri(const webtest::NoiseDisplay* picture) {
        return "/img/" + std::to_string(picture->WebIndex);
    }
    std::string LargeUri() const { return PictureUri(large); }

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
    bool LargeOffered(const std::string& client) {
        const std::vector<int> dirty = Dirty(client);
        return std::find(dirty.begin(), dirty.end(), large->WebIndex) != dirty.end();
    }
    // A client number of a page offered the large picture; empty when its PNG was not made in time.
    std::string PageOfferedLarge() {
        const std::string client = OpenPage();
        return WaitFor([&] { return LargeOffered(client); }, ScaledMs(60000)) ? client : "";
    }
    // The page's request of the large picture.
    std::string LargeRequest(const std::string& client, const std::string& protocol = "HTTP/1.1\r\n") const {
        return "GET " + LargeUri() + "?c=" + client + " " + protocol + "Host: x\r\n\r\n";
    }

    // What a page on a slow link received of an answer, taking at most bytesPerStep every step until
    // the answer was whole, the server ended the connection or the time was up.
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
    // What the page reads of one answer on its connection, taking at most bytesPerStep every step.
    static TSlowRead ReadSlowly(TPeer& peer, std::size_t bytesPerStep, Clock::duration step,
                                int timeLimitMs) {
        TSlowRead read;
        const Clock::time_point start = Clock::now();
        std::vector<char> block(bytesPerStep);
        for (long n = 1; read.received.size() < read.whole && MsSince(start) < timeLimitMs; ++n) {
            std::this_thread::sleep_until(start + n * step);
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
    // The large picture fetched for the client's page on a slow link, whose small receive buffer
    // stands for the link's window.
    TSlowRead TakeLargeSlowly(const std::string& client, std::size_t bytesPerStep, Clock::duration step,
                              int timeLimitMs) {
        TPeer peer;
        if (!peer.Connect(WebPort(), SlowLinkWindow)) return {};
        peer.Send(LargeRequest(client));
        return ReadSlowly(peer, bytesPerStep, step, timeLimitMs);
    }

    TPeer station;
    webtest::BarDisplay* display = nullptr;
    webtest::NoiseDisplay* large = nullptr;
    std::vector<webtest::NoiseDisplay*> moreLargePictures;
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
    // About 1,500 GET /layout a second from two loops, each new client polling once right after;
    // a fifth page comes 2 s into it.
    bool layoutsPollingOnce;
    // 490 peers that connect, send nothing and connect again when closed, beside 28 more browsers
    // polling on keep-alive connections (32 with the pages); meanwhile a client that sends its
    // request 500 ms after its connect, twenty times.
    bool atLimit;
    // 32 peers like the non-readers, spread over six more large pictures, so that the answers
    // waiting for them hold more than the budget although each picture counts once.
    bool nonReadersOfSix = false;
    // 600 peers that each send one request, read its answer and stay idle on their kept-alive
    // connection, and connect and ask again when closed.
    bool idleKeepAlive = false;
    // A loop that keeps its newest 300 clients polling as pages do, from the pages' address,
    // laying out a new one at each round.
    bool pagelike = false;
};

std::ostream& operator<<(std::ostream& out, const TMix& mix) {
    return out << mix.name;
}

class WebVisuUnderAttack : public WebVisuLimits, public testing::WithParamInterface<TMix> {};

// Four pages watch a display that a station changes every half second while peers attack the
// server as each mix says: every page shows every change within 2 s of the station's frame, is laid
// out only once, and no page's request fails; a page that comes 2 s into a flood of layouts polling
// once does the same from when it has shown the sheet; such floods, and records polling as pages do,
// go on for 20 s. At the connection limit the late client is served at least 18 of 20 times.
TEST_P(WebVisuUnderAttack, FourPagesSeeEveryChangeWithinTwoSeconds) {
    const TMix mix = GetParam();
    ASSERT_NO_FATAL_FAILURE(StartProgram(HttpClientTimeoutMs, mix.nonReadersOfSix ? 6 : 0));
    const int port = WebPort();
    // The pages, and at the connection limit the other browsers, show the sheet, every picture on
    // it, before the attack begins, as browsers that were there first: the peers attacking then get
    // the stored pictures, not the small answers for pictures not made yet.
    std::vector<std::unique_ptr<WatchingPage>> pages;
    std::vector<std::unique_ptr<WatchingPage>> browsers;
    for (int i = 0; i < Pages; ++i)
        pages.push_back(std::make_unique<WatchingPage>(port, display->WebIndex));
    for (int i = Pages; mix.atLimit && i < 32; ++i)
        browsers.push_back(std::make_unique<WatchingPage>(port, display->WebIndex));
    std::vector<const webtest::NoiseDisplay*> pictures = {large};
    pictures.insert(pictures.end(), moreLargePictures.begin(), moreLargePictures.end());
    const auto ShowsTheSheet = [&](const WatchingPage& page) {
        return page.ShownAtLeast(0) &&
               std::all_of(pictures.begin(), pictures.end(),
                           [&](const auto* picture) { return page.Fetched(picture->WebIndex) >= 1; });
    };
    const auto ShowTheSheet = [&](const std::vector<std::unique_ptr<WatchingPage>>& watching) {
        return std::all_of(watching.begin(), watching.end(),
                           [&](const auto& page) { return ShowsTheSheet(*page); });
    };
    ASSERT_TRUE(WaitFor([&] { return ShowTheSheet(pages) && ShowTheSheet(browsers); }, ScaledMs(60000)))
        << "the pages did not show the sheet";

    std::unique_ptr<webtest::NonReadingClients> nonReaders;
    std::vector<std::unique_ptr<webtest::NonReadingClients>> nonReadersOfSix;
    std::unique_ptr<webtest::ResettingClients> resetting;
    std::unique_ptr<webtest::LayoutFlood> layouts;
    std::unique_ptr<webtest::LayoutFlood> layoutsPollingOnce;
    std::unique_ptr<webtest::SilentClients> silent;
    std::unique_ptr<webtest::KeptAliveClients> idle;
    std::unique_ptr<webtest::PagelikeRecords> pagelike;
    const Clock::time_point attacked = Clock::now();
    if (mix.nonReaders)
        nonReaders = std::make_unique<webtest::NonReadingClients>(port, 32, 2000, LargeUri(), 4096);
    for (std::size_t i = 0; mix.nonReadersOfSix && i < moreLargePictures.size(); ++i)
        nonReadersOfSix.push_back(std::make_unique<webtest::NonReadingClients>(
            port, i < 2 ? 6 : 5, 2000, PictureUri(moreLargePictures[i]), 4096));
    if (mix.resetting) resetting = std::make_unique<webtest::ResettingClients>(port, 1300, LargeUri());
    if (mix.layouts) layouts = std::make_unique<webtest::LayoutFlood>(port, 2, 1500);
    if (mix.layoutsPollingOnce)
        layoutsPollingOnce = std::make_unique<webtest::LayoutFlood>(port, 2, 1500, true);
    if (mix.atLimit) silent = std::make_unique<webtest::SilentClients>(port, 490);
    if (mix.idleKeepAlive) idle = std::make_unique<webtest::KeptAliveClients>(port, 600, "/poll");
    if (mix.pagelike) pagelike = std::make_unique<webtest::PagelikeRecords>(port, 300);
    // A server that chokes on the attack keeps it from getting under way: the pages' checks tell.
    EXPECT_TRUE(WaitFor(
        [&] {
            int ofSix = 0;
            for (const auto& clients : nonReadersOfSix)
                ofSix += clients->Connections();
            return (!nonReaders || nonReaders->Connections() >= 32) &&
                   (!mix.nonReadersOfSix || ofSix >= 32) &&
                   (!resetting || resetting->Connections() >= 1300) &&
                   (!layouts || layouts->Layouts() >= 1500) &&
                   (!layoutsPollingOnce || layoutsPollingOnce->Layouts() >= 1500) &&
                   (!silent || silent->Connections() >= 490) && (!idle || idle->Connections() >= 600) &&
                   (!pagelike || pagelike->Polls() >= 600);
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

    std::unique_ptr<WatchingPage> latePage;
    if (mix.layoutsPollingOnce) {
        WaitFor([&] { return Clock::now() - attacked >= std::chrono::seconds(2); }, 3000);
        latePage = std::make_unique<WatchingPage>(port, display->WebIndex);
    }

    const int changes = mix.layoutsPollingOnce || mix.pagelike ? 40 : mix.atLimit ? 24 : 10;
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
    // The late page sees the changes sent once it has shown the sheet with every picture on it.
    std::optional<Clock::time_point> lateShown;
    WaitFor(
        [&] {
            if (latePage && !lateShown && ShowsTheSheet(*latePage)) lateShown = Clock::now();
            return changed && lateDone;
        },
        ScaledMs(60000));
    changer.join();
    if (late.joinable()) late.join();
    if (latePage) {
        pages.push_back(std::move(latePage));
        RecordProperty("latePageShownAfterMs", lateShown ? int(Ms(*lateShown - attacked)) : -1);
    }
    // The last change has its time to arrive.
    WaitFor(
        [&] {
            return std::all_of(pages.begin(), pages.end(),
                               [&](const auto& page) { return page->ShownAtLeast(BarStep * changes); });
        },
        ScaledMs(SeenWithinMs));

    for (std::size_t i = 0; i < pages.size(); ++i) {
        const bool late = i == Pages;
        SCOPED_TRACE(late ? "the late page" : "page " + std::to_string(i));
        if (late) {
            ASSERT_TRUE(lateShown) << "the late page did not show the sheet";
        }
        long long latest = 0;
        int missed = 0;
        for (int k = 1; k <= changes; ++k) {
            if (late && sentAt[std::size_t(k)] < *lateShown) continue;
            const auto shown = pages[i]->ShownAtLeast(BarStep * k);
            const long long after = shown ? Ms(*shown - sentAt[std::size_t(k)]) : 1000000;
            latest = std::max(latest, after);
            if (after > ScaledMs(SeenWithinMs)) ++missed;
        }
        EXPECT_EQ(missed, 0) << "changes not shown within 2 s; the latest after " << latest << " ms";
        EXPECT_EQ(pages[i]->Failed(), 0) << "requests failed";
        EXPECT_EQ(pages[i]->Layouts(), 1) << "laid out again";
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
    const std::string client = PageOfferedLarge();
    ASSERT_FALSE(client.empty());

    const TSlowRead read = TakeLargeSlowly(client, 20000, std::chrono::milliseconds(10), ScaledMs(30000));
    EXPECT_TRUE(read.Whole()) << "cut after " << read.tookMs << " ms at " << read.received.size() << " bytes";
    EXPECT_GT(read.tookMs, 3 * TimeoutMs) << "not slow enough to tell";
    EXPECT_EQ(read.Picture().size(), QSize(LargeSide, LargeSide));
    RecordProperty("pngBytes", int(read.whole));
    RecordProperty("tookMs", int(read.tookMs));
}

// Two pages on slow links take the large picture at a steady 100 kB/s and 50 kB/s, ten reads a
// second through a receive buffer of 16 KiB, with the client time-out of 10 s: both get it whole,
// though its last bytes leave the server long after the system took the first ones.
TEST_F(WebVisuLimits, ALargePictureReadAt100And50KilobytesASecondArrivesWhole) {
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    const std::vector<std::size_t> bytesPerStep = {10000, 5000};
    std::vector<std::string> clients;
    for (std::size_t i = 0; i < bytesPerStep.size(); ++i) {
        clients.push_back(PageOfferedLarge());
        ASSERT_FALSE(clients.back().empty());
    }
    std::vector<TSlowRead> reads(bytesPerStep.size());
    std::vector<std::thread> pages;
    for (std::size_t i = 0; i < bytesPerStep.size(); ++i)
        pages.emplace_back([&, i] {
            reads[i] = TakeLargeSlowly(clients[i], bytesPerStep[i], std::chrono::milliseconds(100), 240000);
        });
    for (std::thread& page : pages)
        page.join();
    for (std::size_t i = 0; i < reads.size(); ++i) {
        SCOPED_TRACE(std::to_string(bytesPerStep[i] * 10) + " bytes a second");
        EXPECT_TRUE(reads[i].Whole())
            << "cut after " << reads[i].tookMs << " ms at " << reads[i].received.size() << " bytes";
        EXPECT_EQ(reads[i].Picture().size(), QSize(LargeSide, LargeSide));
        RecordProperty("tookMs" + std::to_string(i), int(reads[i].tookMs));
    }
}

// At the connection limit, while silent peers that connect again whenever closed take every other
// place, a page on a slow link (500 kB/s) takes the large picture: the server finds no room to send
// more for seconds at a time, yet the page takes bytes all the while, and the picture arrives whole.
TEST_F(WebVisuLimits, ALargePictureTakenSlowlyAtTheConnectionLimitArrivesWhole) {
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    const std::string client = PageOfferedLarge();
    ASSERT_FALSE(client.empty());
    webtest::SilentClients silent(WebPort(), HttpMaxConnections);
    ASSERT_TRUE(WaitFor([&] { return silent.Connections() >= HttpMaxConnections; }, ScaledMs(10000)));

    const TSlowRead read = TakeLargeSlowly(client, 5000, std::chrono::milliseconds(10), ScaledMs(60000));
    EXPECT_TRUE(read.Whole()) << "cut after " << read.tookMs << " ms at " << read.received.size() << " bytes";
    EXPECT_EQ(read.Picture().size(), QSize(LargeSide, LargeSide));
    EXPECT_GT(silent.Connections(), 2 * HttpMaxConnections) << "the silent peers did not keep the limit";
}

// Five pages each take another large picture (6.9 MB) at 65 kB/s through a receive buffer of 16 KiB,
// together more than the budget of answers waiting for their peers, while a large picture changes
// every 5 s: a watching page gets each of its looks within 5 s of the change, and the five keep
// taking theirs.
TEST_F(WebVisuLimits, AChangingLargePictureReachesAPageWhileFivePagesTakeOthersSlowly) {
    constexpr int Readers = 5;
    constexpr std::size_t BytesPerStep = 6500;
    constexpr auto Step = std::chrono::milliseconds(100);
    constexpr int Changes = 3;
    constexpr int ChangeEveryMs = 5000;
    constexpr int WithinMs = 5000;
    auto* changing = new ChangingNoise(sheets->Widget(0), "#2", LargeSide, 300, 100);
    std::vector<const webtest::NoiseDisplay*> pictures;
    for (int i = 1; i < Readers; ++i)
        pictures.push_back(AddNoise(0, LargeSide, 20 * i, 300));
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    pictures.push_back(large);

    webtest::PollingPage page(WebPort());
    // The looks the page got, decoded once each, and when.
    std::map<int, Clock::time_point> shown;
    std::size_t decoded = 0;
    const auto seen = [&](int value) {
        const std::vector<webtest::PollingPage::Fetched> fetched = page.Pictures(changing->WebIndex);
        for (; decoded < fetched.size(); ++decoded)
            shown.emplace(ChangingNoise::Shown(
                              QImage::fromData(QByteArray::fromStdString(fetched[decoded].png), "PNG")),
                          fetched[decoded].at);
        return shown.contains(value);
    };
    ASSERT_TRUE(WaitFor([&] { return seen(0); }, ScaledMs(60000))) << "the page did not get the picture";

    std::vector<std::unique_ptr<SlowPage>> readers;
    for (int i = 0; i < Readers; ++i) {
        const std::string client = OpenPage();
        ASSERT_TRUE(WaitFor([&] { return Contains(Dirty(client), pictures[std::size_t(i)]->WebIndex); },
                            ScaledMs(60000)));
        readers.push_back(std::make_unique<SlowPage>(WebPort(),
                                                     "GET " + PictureUri(pictures[std::size_t(i)]) +
                                                         "?c=" + client + " HTTP/1.1\r\nHost: x\r\n\r\n",
                                                     BytesPerStep, Step));
    }
    ASSERT_TRUE(WaitFor(
        [&] {
            return std::all_of(readers.begin(), readers.end(), [](const auto& r) { return r->Taken() > 0; });
        },
        ScaledMs(10000)))
        << "the slow pages got nothing";

    std::vector<Clock::time_point> sentAt(Changes + 1);
    std::atomic<bool> changed{false};
    std::jthread changer([&] {
        for (int k = 1; k <= Changes; ++k) {
            sentAt[std::size_t(k)] = Clock::now();
            station.Send("#2F" + std::to_string(k) + ";");
            std::this_thread::sleep_for(std::chrono::milliseconds(ChangeEveryMs));
        }
        changed = true;
    });
    WaitFor([&] { return changed && seen(Changes); }, Changes * ChangeEveryMs + ScaledMs(30000));
    changer.join();
    long long latest = 0;
    for (int k = 1; k <= Changes; ++k) {
        SCOPED_TRACE(k);
        const auto it = shown.find(k);
        const long long after = it == shown.end() ? 1000000 : Ms(it->second - sentAt[std::size_t(k)]);
        EXPECT_LT(after, ScaledMs(WithinMs));
        latest = std::max(latest, after);
    }
    RecordProperty("latestMs", int(latest));
    for (int i = 0; i < Readers; ++i) {
        SCOPED_TRACE("slow page " + std::to_string(i));
        EXPECT_FALSE(readers[std::size_t(i)]->Ended())
            << "its answer was given up after " << readers[std::size_t(i)]->Taken() << " bytes";
    }
}

// Thirty pages on slow links each take another version of a 3.5 MB picture at a steady 65 kB/s
// through a receive buffer of 16 KiB: the picture changes as each has begun, so that the answers
// alone keep the versions. Beyond what making versions took without them, the program grows by no
// more than the budget of answers waiting for their peers, the pictures the store keeps and what
// making a version takes beside them (its drawing, its PNG and the one before it, still kept); some
// pages keep taking theirs.
TEST_F(WebVisuLimits, SlowButMovingReadersOfThirtyVersionsOfAPictureHoldNoMoreThanTheBudget) {
    // Noise whose PNG takes about 3.5 MB.
    constexpr int Side = 1080;
    constexpr int Readers = 30;
    constexpr std::size_t BytesPerStep = 6500;
    constexpr auto Step = std::chrono::milliseconds(100);
    auto* changing = new ChangingNoise(sheets->Widget(0), "#2", Side, 300, 100);
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    const std::string client = OpenPage();
    const std::string picture = "/img/" + std::to_string(changing->WebIndex) + "?c=" + client;
    int version = 0;
    // The next version, once the page is offered it: the store keeps it, and no longer the one before.
    const auto change = [&] {
        station.Send("#2F" + std::to_string(++version) + ";");
        return WaitFor([&] { return Contains(Dirty(client), changing->WebIndex); }, ScaledMs(30000));
    };
    ASSERT_TRUE(WaitFor([&] { return Contains(Dirty(client), changing->WebIndex); }, ScaledMs(60000)));
    const testsupport::PeakResident peak;
    std::int64_t versionBytes = 0;
    for (int alone = 0; alone < 3; ++alone) {
        versionBytes = std::int64_t(httpclient::Get(WebPort(), picture).body.size());
        ASSERT_TRUE(change()) << "version " << version << " was not made";
    }
    const std::int64_t making = peak.Growth();

    std::vector<std::unique_ptr<SlowPage>> readers;
    for (int i = 0; i < Readers; ++i) {
        readers.push_back(std::make_unique<SlowPage>(
            WebPort(), "GET " + picture + " HTTP/1.1\r\nHost: x\r\n\r\n", BytesPerStep, Step));
        ASSERT_TRUE(WaitFor([&] { return readers.back()->Taken() > 0; }, ScaledMs(10000)))
            << "reader " << i << " got nothing";
        ASSERT_TRUE(change()) << "version " << version << " was not made";
    }
    const std::int64_t grown = peak.Growth() - making;
    const std::int64_t allowed = std::int64_t(HttpPendingAnswerBytes) + GUIServer->ElementStore.HeldBytes() +
                                 std::int64_t(Side) * Side * 4 + 2 * versionBytes;
    if (testsupport::ReadingsTellTheProgram)
        EXPECT_LE(grown, allowed) << "the readers took " << (grown >> 20)
                                  << " MiB; the budget, the pictures kept and making a version: "
                                  << (allowed >> 20) << " MiB";
    EXPECT_TRUE(std::any_of(readers.begin(), readers.end(), [](const auto& r) { return !r->Ended(); }))
        << "every reader was cut";
    RecordProperty("grownMiB", int(grown >> 20));
    RecordProperty("allowedMiB", int(allowed >> 20));
}

// At the connection limit, beside 490 silent peers and 600 idle on kept-alive connections, four
// pages each read a 1500 x 1500 noise picture (about 7 MB) at about 1.5 MB/s five times, and poll
// a refresh interval after each on the same connection: the connection is still theirs, 20 of 20.
// Their idleness counts from when they took the picture's last byte, not from when its answer was
// made seconds before.
TEST_F(WebVisuLimits, APageThatHasJustReadALargePictureKeepsItsConnectionAtTheLimit) {
    constexpr int Readers = 4;
    constexpr int ReadsEach = 5;
    constexpr std::size_t BytesPerStep = 15000;
    constexpr auto Step = std::chrono::milliseconds(10);
    ASSERT_NO_FATAL_FAILURE(StartProgram(HttpClientTimeoutMs, 1));
    const webtest::NoiseDisplay* picture = moreLargePictures[0];
    std::vector<std::string> clients;
    for (int i = 0; i < Readers; ++i) {
        clients.push_back(OpenPage());
        ASSERT_TRUE(
            WaitFor([&] { return Contains(Dirty(clients.back()), picture->WebIndex); }, ScaledMs(60000)))
            << "the picture was not made";
    }
    webtest::SilentClients silent(WebPort(), 490);
    webtest::KeptAliveClients idle(WebPort(), 600, "/poll");
    ASSERT_TRUE(
        WaitFor([&] { return silent.Connections() >= 490 && idle.Connections() >= 600; }, ScaledMs(10000)))
        << "the peers did not get under way";

    std::atomic<int> whole{0};
    std::atomic<int> kept{0};
    {
        std::vector<std::jthread> pages;
        for (const std::string& client : clients)
            pages.emplace_back([&, client] {
                TPeer peer;
                for (int read = 0; read < ReadsEach; ++read) {
                    if (!peer.IsOpen() && !peer.Connect(WebPort(), SlowLinkWindow)) continue;
                    peer.Send("GET " + PictureUri(picture) + "?c=" + client + " HTTP/1.1\r\nHost: x\r\n\r\n");
                    if (!ReadSlowly(peer, BytesPerStep, Step, ScaledMs(60000)).Whole()) {
                        peer.Close();
                        continue;
                    }
                    ++whole;
                    std::this_thread::sleep_for(std::chrono::milliseconds(RefreshMs));
                    peer.received.clear();
                    peer.Send("GET /poll?c=" + client + " HTTP/1.1\r\nHost: x\r\n\r\n");
                    if (httpclient::ReadReply(peer, ScaledMs(2000)).Status() == 200)
                        ++kept;
                    else
                        peer.Close();
                }
            });
    }
    EXPECT_EQ(whole, Readers * ReadsEach) << "pictures cut";
    EXPECT_EQ(kept, whole) << "connections ended before the next poll";
    EXPECT_GT(silent.Connections(), 490) << "the silent peers did not keep the limit";
    RecordProperty("kept", kept.load());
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

// A page reads half of the large picture through a default receive buffer and resets its
// connection, when the systems between have taken the rest already: the page is offered the
// picture again at its next poll.
TEST_F(WebVisuLimits, APictureResetAfterTheSystemTookItIsOfferedAgain) {
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    const std::string client = PageOfferedLarge();
    ASSERT_FALSE(client.empty());
    TPeer peer;
    ASSERT_TRUE(peer.Connect(WebPort()));
    peer.Send(LargeRequest(client));
    const std::string head = peer.ReadUntil("\r\n\r\n");
    ASSERT_TRUE(head.starts_with("HTTP/1.1 200")) << head.substr(0, 100);
    const std::size_t half = std::stoul(head.substr(head.find("Content-length: ") + 16)) / 2;
    while (peer.received.size() < half && peer.ReadMore(ScaledMs(3000))) {
    }
    ASSERT_GE(peer.received.size(), half);
    EXPECT_FALSE(LargeOffered(client)) << "the fetch takes the picture";
    // The systems take what they can of the rest: the bytes waiting for the peer stop growing.
    int waiting = -1;
    ASSERT_TRUE(WaitFor(
        [&] {
            const int before = waiting;
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            return ::ioctl(peer.Handle(), FIONREAD, &waiting) == 0 && waiting == before;
        },
        ScaledMs(10000)));
    peer.Reset();
    EXPECT_TRUE(WaitFor([&] { return LargeOffered(client); }, ScaledMs(3000))) << "not offered again";
}

// The large picture asked for with HTTP/1.0 and with "Connection: close", the peer sending 100 more
// bytes 50 ms after its request: the answer arrives whole, then the connection's end.
TEST_F(WebVisuLimits, AnAnswerBeforeTheCloseArrivesWholeThoughThePeerSentMore) {
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    const std::string client = PageOfferedLarge();
    ASSERT_FALSE(client.empty());
    for (const char* protocol : {"HTTP/1.0\r\n", "HTTP/1.1\r\nConnection: close\r\n"}) {
        SCOPED_TRACE(protocol);
        TPeer peer;
        ASSERT_TRUE(peer.Connect(WebPort()));
        peer.Send(LargeRequest(client, protocol));
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        peer.Send(std::string(100, 'x'));
        const httpclient::HttpReply reply = httpclient::ReadReply(peer, ScaledMs(10000));
        EXPECT_TRUE(reply.complete) << reply.body.size() << " bytes of " << reply.Header("Content-length");
        EXPECT_EQ(QImage::fromData(QByteArray::fromStdString(reply.body), "PNG").size(),
                  QSize(LargeSide, LargeSide));
        EXPECT_TRUE(httpclient::ReadToEnd(peer, ScaledMs(3000)));
        EXPECT_EQ(peer.received, "");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Mixes, WebVisuUnderAttack,
    testing::Values(TMix{"NonReadersOfLargePictures", true, false, false, false, false},
                    TMix{"ResetsAfterTheirRequest", false, true, false, false, false},
                    TMix{"LayoutFlood", false, false, true, false, false},
                    TMix{"LayoutFloodPollingOnce", false, false, false, true, false},
                    TMix{"AtTheConnectionLimit", false, false, false, false, true},
                    TMix{"RecordsPollingLikePages", false, false, false, false, false, false, false, true},
                    TMix{"AllTogether", true, true, true, true, true, false, true, true},
                    TMix{"NonReadersOfSixLargePictures", false, false, false, false, false, true},
                    TMix{"AllTogetherWithSixLargePictures", true, true, true, true, true, true, true, true},
                    TMix{"AtTheConnectionLimitBesideIdleKeepAlive", false, false, false, false, true, false,
                         true}),
    [](const testing::TestParamInfo<TMix>& info) { return std::string(info.param.name); });

} // namespace
