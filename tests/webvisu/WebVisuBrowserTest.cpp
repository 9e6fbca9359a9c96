#include "HeadlessChromium.h"
#include "KeptAliveClients.h"
#include "LayoutFlood.h"
#include "NonReadingClients.h"
#include "PagelikeRecords.h"
#include "ResettingClients.h"
#include "SilentClients.h"
#include "SlowHeaderClients.h"
#include "WatchingPage.h"
#include "WebVisuFixture.h"
#include "tests/support/DelayLink.h"
#include "tests/support/HttpClient.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/Prerequisite.h"
#include "tests/support/TestWait.h"
#include "webvisu/uHTTPGUIRequest.h"
#include "webvisu/uHTTPServer.h"

#include <QJsonObject>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <numeric>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using testsupport::WaitFor;
using webtest::BarColor;
using webtest::HeadlessChromium;

constexpr int RefreshMs = 500;
constexpr int Left = 30;
constexpr int Top = 40;
constexpr int SecondTop = 100;
constexpr int BarLength = 150;

bool Near(const QColor& a, const QColor& b) {
    return std::abs(a.red() - b.red()) < 8 && std::abs(a.green() - b.green()) < 8 &&
           std::abs(a.blue() - b.blue()) < 8;
}

// The instrument's bar end in a picture of the whole page or of the instrument alone.
bool ShowsBar(const QImage& picture, QPoint origin) {
    const QPoint end = origin + QPoint(BarLength - 1, 20);
    return picture.rect().contains(end) && Near(picture.pixelColor(end), ToQColor(BarColor));
}

// The bar's length that the page shows of the instrument at the place: its blue pixels from its
// left edge.
int ShownBar(const QImage& page, QPoint at = {Left, Top}) {
    int length = 0;
    while (page.rect().contains(at.x() + length, at.y() + 20) &&
           Near(page.pixelColor(at.x() + length, at.y() + 20), ToQColor(BarColor)))
        ++length;
    return length;
}

// A sheet of many displays: the kth of them (from 0) in four columns of ten.
QPoint DisplayPlace(int k) {
    return {10 + (k % 4) * 220, 10 + (k / 4) * 48};
}

// The value below which the share of the values is given (0.9: the 90th percentile).
long long Percentile(std::vector<long long> values, double share) {
    if (values.empty()) return -1;
    std::sort(values.begin(), values.end());
    const std::size_t rank = std::size_t(std::ceil(share * double(values.size())));
    return values[std::max<std::size_t>(rank, 1) - 1];
}

// The times between the polls among the requests (ms).
std::vector<long long> PollIntervals(const std::vector<testsupport::TDelayLink::TRequest>& requests) {
    std::vector<long long> intervals;
    const testsupport::TDelayLink::TRequest* last = nullptr;
    for (const auto& request : requests) {
        if (!request.line.starts_with("GET /poll")) continue;
        if (last)
            intervals.push_back(
                std::chrono::duration_cast<std::chrono::milliseconds>(request.at - last->at).count());
        last = &request;
    }
    return intervals;
}

// The layouts that pages have asked for anew, with their client number.
std::atomic<int> relayouts{0};

// The layout handler with the count of layouts asked for anew around it.
struct TCountingLayouts {
    void operator()(const std::string& method, const std::string& uri, std::vector<std::string>& headers,
                    TClientThreadData* client, const std::string& requestBody, THttpReplyBody& replyBody,
                    int& status) const {
        if (uri.find("c=") != std::string::npos) ++relayouts;
        handler(method, uri, headers, client, requestBody, replyBody, status);
    }
    THttpRequestHandler handler;
};

class WebVisuBrowserTest : public webtest::WebVisuTest {
protected:
    void SetUp() override {
        WebVisuTest::SetUp();
        // While no server runs, so that no request reads the handlers meanwhile.
        for (THandlerEntry& entry : HandlerList)
            if (entry.Path == "/layout" && !entry.Handler.target<TCountingLayouts>())
                entry.Handler = TCountingLayouts{entry.Handler};
        webtest::AllowManyConnections();
        if (HeadlessChromium::Executable().empty())
            PREREQUISITE_MISSING() << "chromium is not installed; scripts/install-deps.sh installs it";
    }

    // The web port with a display of channel 1, connected, and a TCP station that sets channel 1;
    // large: an instrument of noise beside it whose picture is a PNG of about 6.9 MB; second: a
    // display of channel 2 under the first, at SecondTop.
    void StartProgram(bool large = false, bool second = false) {
        StartWith([&] {
            display = AddDisplay(0, "#1", Left, Top);
            if (second) AddDisplay(0, "#2", Left, SecondTop);
            if (large) noise = AddNoise(0, 1408, 0, 100);
        });
    }

    // The web port with displays of channel 1, 2, ... at the places, on a sheet of 900 x 500,
    // connected, and a TCP station that sets their channels.
    void StartDisplays(const std::vector<QPoint>& places) {
        sheets->Widget(0)->resize(900, 500);
        StartWith([&] {
            for (std::size_t k = 0; k < places.size(); ++k)
                AddDisplay(0, "#" + std::to_string(k + 1), places[k].x(), places[k].y());
        });
    }

    // The web port with the instruments that add puts on the sheet, connected, and a TCP station.
    void StartWith(const std::function<void()>& add) {
        const int stationPort = loopback::FreePort();
        testsupport::LoopbackServer(stationPort);
        AddWebPort(RefreshMs);
        add();
        ASSERT_TRUE(Connect());
        ASSERT_TRUE(station.Connect(stationPort));
    }

    // Opens the page at the port (the server's, or a link's to it) in a window of the size, and
    // waits until the browser shows the sheet's background and the white faces of the
    // instruments at the places, without a bar.
    void OpenPage(HeadlessChromium& browser, int port = 0, QSize window = {640, 360},
                  const std::vector<QPoint>& faces = {{Left, Top}}) {
        ASSERT_TRUE(browser.Open("http://127.0.0.1:" + std::to_string(port ? port : WebPort()) + "/",
                                 window.width(), window.height()));
        QImage page;
        ASSERT_TRUE(WaitFor(
            [&] {
                page = browser.Screenshot();
                return !page.isNull() && Near(page.pixelColor(5, 5), QColor(0xE0, 0xF0, 0xD0)) &&
                       std::all_of(faces.begin(), faces.end(), [&](QPoint at) {
                           return Near(page.pixelColor(at + QPoint(100, 8)), Qt::white);
                       });
            },
            15000));
        for (const QPoint at : faces)
            EXPECT_FALSE(ShowsBar(page, at));
    }

    // What WatchChanges saw: how long after the station's frame the page first showed each change
    // of each display, or a later one (ms; -1: never), and how many changes it never showed as
    // such.
    struct TShown {
        std::vector<long long> afterMs;
        int missed = 0;
    };

    // The station sets the bars of the displays at the places (channel 1, 2, ...) every half
    // second, to step x k at the kth of the changes, while screenshots watch the page; tick runs on
    // this thread between them.
    TShown WatchChanges(HeadlessChromium& browser, const std::vector<QPoint>& places, int changes, int step,
                        const std::function<void()>& tick = {}) {
        std::vector<Clock::time_point> sentAt(std::size_t(changes) + 1);
        std::atomic<int> sent{0};
        std::jthread changer([&] {
            Clock::time_point at = Clock::now();
            for (int k = 1; k <= changes; ++k) {
                std::string frames;
                for (std::size_t d = 1; d <= places.size(); ++d)
                    frames += "#" + std::to_string(d) + "F" + std::to_string(step * k) + ";";
                sentAt[std::size_t(k)] = Clock::now();
                station.Send(frames);
                sent = k;
                std::this_thread::sleep_until(at += std::chrono::milliseconds(500));
            }
        });
        // By display, when the page first showed each bar length: the end of the screenshot.
        std::vector<std::map<int, Clock::time_point>> shown(places.size());
        const auto done = [&] {
            return sent == changes && std::all_of(shown.begin(), shown.end(), [&](const auto& lengths) {
                       return !lengths.empty() && lengths.rbegin()->first >= step * changes;
                   });
        };
        const Clock::time_point end = Clock::now() + std::chrono::milliseconds(500 * changes + 10000);
        while (!done() && Clock::now() < end) {
            if (tick) tick();
            const QImage page = browser.Screenshot();
            const Clock::time_point now = Clock::now();
            for (std::size_t d = 0; d < places.size(); ++d)
                shown[d].emplace(ShownBar(page, places[d]), now);
        }
        changer.join();
        TShown result;
        for (const auto& lengths : shown)
            for (int k = 1; k <= changes; ++k) {
                result.missed += lengths.count(step * k) == 0;
                long long after = -1;
                for (auto it = lengths.lower_bound(step * k); it != lengths.end(); ++it) {
                    const long long ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                                             it->second - sentAt[std::size_t(k)])
                                             .count();
                    after = after < 0 ? ms : std::min(after, ms);
                }
                result.afterMs.push_back(after);
            }
        return result;
    }

    // The station sets channel 1 to the bar's length or to 0; how long after the instrument's
    // new picture was drawn the browser showed it (ms), or -1 when it did not within 5 s.
    long long ShownAfterMs(HeadlessChromium& browser, bool bar) {
        const Clock::time_point sent = Clock::now();
        station.Send(bar ? "#1F150;" : "#1F0;");
        if (!WaitFor([&] { return ShowsBar(GUIServer->ElementStore.ElementPicture(1), {0, 0}) == bar; }))
            return -1;
        const Clock::time_point drawn = Clock::now();
        drawnAfterMs = std::chrono::duration_cast<std::chrono::milliseconds>(drawn - sent).count();
        Clock::time_point asked;
        if (!WaitFor(
                [&] {
                    asked = Clock::now();
                    return ShowsBar(browser.Screenshot(), {Left, Top}) == bar;
                },
                5000))
            return -1;
        return std::chrono::duration_cast<std::chrono::milliseconds>(asked - drawn).count();
    }

    loopback::TPeer station;
    webtest::BarDisplay* display = nullptr;
    webtest::NoiseDisplay* noise = nullptr;
    // How long after the station's frame the instrument's new picture was drawn (ms).
    long long drawnAfterMs = 0;
};

// A real browser on the page while a TCP station changes the instrument's value: the browser's
// own picture of the page shows the change within two refresh periods of the new picture being
// drawn.
TEST_F(WebVisuBrowserTest, ABrowserShowsTheChangedInstrumentWithinTwoRefreshPeriods) {
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    HeadlessChromium browser;
    ASSERT_NO_FATAL_FAILURE(OpenPage(browser));
    const long long shownAfter = ShownAfterMs(browser, true);
    EXPECT_GE(shownAfter, 0);
    EXPECT_LE(shownAfter, 2 * RefreshMs);
    RecordProperty("drawnAfterFrameMs", int(drawnAfterMs));
    RecordProperty("shownAfterDrawnMs", int(shownAfter));
}

// Forty clients that hold the server's connections with heads sent a byte a second, connecting
// again whenever closed: the browser still loads the page and shows every change within 2 s of
// the station's frame.
TEST_F(WebVisuBrowserTest, SlowHeadClientsDoNotKeepABrowserFromThePage) {
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    webtest::SlowHeaderClients slow(WebPort(), 40);
    ASSERT_TRUE(WaitFor([&] { return slow.Connections() >= 40; }));
    HeadlessChromium browser;
    ASSERT_NO_FATAL_FAILURE(OpenPage(browser));
    for (const bool bar : {true, false, true}) {
        SCOPED_TRACE(bar);
        const long long shownAfter = ShownAfterMs(browser, bar);
        EXPECT_GE(shownAfter, 0);
        EXPECT_LT(drawnAfterMs + shownAfter, 2000);
    }
}

// Thirty-two clients that send whole requests and never read the answers, and forty that send
// their heads a byte a second, all connecting again whenever closed: the browser still loads the
// page and shows every change within 2 s of the station's frame.
TEST_F(WebVisuBrowserTest, NonReadersAndSlowHeadsTogetherDoNotKeepABrowserFromThePage) {
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    webtest::NonReadingClients nonReaders(WebPort(), 32);
    webtest::SlowHeaderClients slow(WebPort(), 40);
    ASSERT_TRUE(WaitFor([&] { return nonReaders.Connections() >= 32 && slow.Connections() >= 40; }));
    HeadlessChromium browser;
    ASSERT_NO_FATAL_FAILURE(OpenPage(browser));
    for (const bool bar : {true, false, true, false}) {
        SCOPED_TRACE(bar);
        const long long shownAfter = ShownAfterMs(browser, bar);
        EXPECT_GE(shownAfter, 0);
        EXPECT_LT(drawnAfterMs + shownAfter, 2000);
    }
}

// A real browser on the page while every attack on the server goes on at once: 32 non-readers of
// the large picture, 1,300 resets a second after a request for it, 1,500 layouts a second, as many
// more each polling once, 300 clients polling as pages do, and 490 silent peers at the connection
// limit beside 28 more browsers polling. For 20 s the browser shows every change that the station
// makes every half second within 2 s of the station's frame, and no page is laid out again.
TEST_F(WebVisuBrowserTest, EveryAttackTogetherLeavesTheBrowserShowingEveryChangeWithinTwoSeconds) {
    constexpr int Changes = 40;
    constexpr int Step = 5;
    ASSERT_NO_FATAL_FAILURE(StartProgram(true));
    const int port = WebPort();
    const std::string large = "/img/" + std::to_string(noise->WebIndex);
    HeadlessChromium browser;
    ASSERT_NO_FATAL_FAILURE(OpenPage(browser));
    // The other browsers show the sheet, with its large picture, before the attack begins, as
    // browsers that were there first.
    std::vector<std::unique_ptr<webtest::WatchingPage>> browsers;
    for (int i = 0; i < 28; ++i)
        browsers.push_back(std::make_unique<webtest::WatchingPage>(port, display->WebIndex));
    ASSERT_TRUE(WaitFor(
        [&] {
            return std::all_of(browsers.begin(), browsers.end(), [&](const auto& other) {
                return other->Fetched(noise->WebIndex) >= 1 && other->ShownAtLeast(0);
            });
        },
        testsupport::ScaledMs(60000)))
        << "the other browsers did not show the sheet";
    webtest::NonReadingClients nonReaders(port, 32, 2000, large, 4096);
    webtest::ResettingClients resetting(port, 1300, large);
    webtest::LayoutFlood layouts(port, 2, 1500);
    webtest::LayoutFlood layoutsPollingOnce(port, 2, 1500, true);
    webtest::PagelikeRecords pagelike(port, 300);
    webtest::SilentClients silent(port, 490);
    const int relayoutsBefore = relayouts.load();
    // A server that chokes on the attack keeps it from getting under way: the pages' checks tell.
    EXPECT_TRUE(WaitFor(
        [&] {
            return nonReaders.Connections() >= 32 && resetting.Connections() >= 1300 &&
                   layouts.Layouts() >= 1500 && layoutsPollingOnce.Layouts() >= 1500 &&
                   pagelike.Polls() >= 600 && silent.Connections() >= 490;
        },
        testsupport::ScaledMs(10000)))
        << "the attack did not get under way";

    // The page as the browser shows it before the first change: what the first picture takes the
    // browser is no part of the time a change takes.
    ASSERT_EQ(ShownBar(browser.Screenshot()), 0);
    std::vector<Clock::time_point> sentAt(Changes + 1);
    std::atomic<bool> changed{false};
    std::thread changer([&] {
        for (int k = 1; k <= Changes; ++k) {
            sentAt[std::size_t(k)] = Clock::now();
            station.Send("#1F" + std::to_string(Step * k) + ";");
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
        }
        changed = true;
    });
    // When the browser first showed each length: the end of the screenshot that showed it.
    std::map<int, Clock::time_point> shown;
    const Clock::time_point start = Clock::now();
    while (!(changed && shown.count(Step * Changes)) && Clock::now() - start < std::chrono::seconds(45)) {
        const int length = ShownBar(browser.Screenshot());
        shown.emplace(length, Clock::now());
    }
    changer.join();
    long long latest = 0;
    for (int k = 1; k <= Changes; ++k) {
        SCOPED_TRACE(k);
        const auto it =
            std::find_if(shown.begin(), shown.end(), [&](const auto& s) { return s.first >= Step * k; });
        ASSERT_NE(it, shown.end()) << "never shown";
        Clock::time_point first = it->second;
        for (auto at = it; at != shown.end(); ++at)
            first = std::min(first, at->second);
        const long long after =
            std::chrono::duration_cast<std::chrono::milliseconds>(first - sentAt[std::size_t(k)]).count();
        EXPECT_LE(after, testsupport::ScaledMs(2000));
        latest = std::max(latest, after);
    }
    RecordProperty("latestMs", int(latest));
    EXPECT_EQ(relayouts.load() - relayoutsBefore, 0) << "pages laid out again";
}

// Six hundred peers that poll as pages do, at the same place as the browser and every half second,
// each on a kept-alive connection of its own: more than the server holds, so that those beyond it
// wait in its queue for good. The browser that was there first keeps its own connection and shows
// every change of two instruments that the station changes together every 2 s within 2 s of the
// station's frame: it never needs a connection of those the peers hold or wait for.
TEST_F(WebVisuBrowserTest, PeersPollingAsPagesBeyondTheLimitLeaveTheBrowserShowingEveryChange) {
    constexpr int Changes = 10;
    constexpr int Step = 15;
    ASSERT_NO_FATAL_FAILURE(StartProgram(false, true));
    HeadlessChromium browser;
    ASSERT_NO_FATAL_FAILURE(OpenPage(browser));
    const QJsonObject layout = httpclient::Json(httpclient::Get(WebPort(), "/layout"));
    const std::string poll = "/poll?c=" + std::to_string(qint64(layout["c"].toDouble())) +
                             "&p=" + layout["p"].toString().toStdString() + "&w=0";
    webtest::KeptAliveClients pages(WebPort(), 600, poll, RefreshMs);
    ASSERT_TRUE(
        WaitFor([&] { return pages.Answers() >= 2 * HttpMaxConnections; }, testsupport::ScaledMs(10000)))
        << "the peers did not get under way";

    long long latest = 0;
    for (int k = 1; k <= Changes; ++k) {
        SCOPED_TRACE(k);
        const Clock::time_point sent = Clock::now();
        const int length = Step * k;
        station.Send("#1F" + std::to_string(length) + ";#2F" + std::to_string(length) + ";");
        Clock::time_point shown;
        EXPECT_TRUE(WaitFor(
            [&] {
                const QImage page = browser.Screenshot();
                shown = Clock::now();
                return ShownBar(page) >= length && ShownBar(page, {Left, SecondTop}) >= length;
            },
            testsupport::ScaledMs(5000)))
            << "not shown within 5 s";
        const long long after = std::chrono::duration_cast<std::chrono::milliseconds>(shown - sent).count();
        EXPECT_LE(after, testsupport::ScaledMs(2000));
        latest = std::max(latest, after);
        // The program goes on meanwhile.
        WaitFor([&] { return Clock::now() >= sent + std::chrono::seconds(2); }, 3000);
    }
    RecordProperty("latestMs", int(latest));
}

// Forty displays that a station changes every half second, seen through a link that delays each
// way by 25 ms: the browser polls every 500 to 650 ms, and shows 90 % of the changes within 1.6 s of
// the station's frame (each change, or a later one).
TEST_F(WebVisuBrowserTest, FortyDisplaysOnALinkOf25MsArePolledAtTheRefreshIntervalAndShownSoon) {
    constexpr int Displays = 40;
    constexpr int Changes = 40;
    constexpr int Step = 5;
    std::vector<QPoint> places;
    for (int k = 0; k < Displays; ++k)
        places.push_back(DisplayPlace(k));
    ASSERT_NO_FATAL_FAILURE(StartDisplays(places));
    testsupport::TDelayLink link(WebPort(), 25);
    ASSERT_NE(link.Port(), 0);
    HeadlessChromium browser;
    ASSERT_NO_FATAL_FAILURE(OpenPage(browser, link.Port(), {920, 640}, places));
    const std::size_t before = link.Requests().size();
    const TShown shown = WatchChanges(browser, places, Changes, Step);
    std::vector<testsupport::TDelayLink::TRequest> requests = link.Requests();
    requests.erase(requests.begin(), requests.begin() + std::ptrdiff_t(before));
    const std::vector<long long> intervals = PollIntervals(requests);
    ASSERT_FALSE(intervals.empty());
    const long long median = Percentile(intervals, 0.5);
    const long long mean =
        std::accumulate(intervals.begin(), intervals.end(), 0LL) / qint64(intervals.size());
    // The page counts whole milliseconds, and the link sees its requests a little earlier or later.
    for (const long long every : {median, mean}) {
        EXPECT_GE(every, RefreshMs - 10);
        EXPECT_LE(every, testsupport::ScaledMs(650));
    }
    const long long p90 = Percentile(shown.afterMs, 0.9);
    EXPECT_GE(p90, 0);
    EXPECT_LE(p90, testsupport::ScaledMs(1600));
    RecordProperty("pollMedianMs", int(median));
    RecordProperty("changeShownP50Ms", int(Percentile(shown.afterMs, 0.5)));
    RecordProperty("changeShownP90Ms", int(p90));
    RecordProperty("pollMeanMs", int(mean));
    RecordProperty("changesMissed", shown.missed);
}

// A display that a station changes every half second beside a picture of noise of about 6.9 MB
// that changes every 5 s, seen through a link of 2 MB/s that delays each way by 25 ms: the browser
// shows 90 % of the display's changes within 1.6 s of the station's frame, and the noise as it is
// at the end.
TEST_F(WebVisuBrowserTest, ADisplaysChangesAreNotHeldBehindALargePictureOnASlowLink) {
    constexpr int Changes = 50;
    constexpr int Step = 4;
    ASSERT_NO_FATAL_FAILURE(StartProgram(true));
    testsupport::TDelayLink link(WebPort(), 25, 2000000);
    ASSERT_NE(link.Port(), 0);
    HeadlessChromium browser;
    ASSERT_NO_FATAL_FAILURE(OpenPage(browser, link.Port()));
    Clock::time_point renewAt = Clock::now() + std::chrono::seconds(5);
    const TShown shown = WatchChanges(browser, {{Left, Top}}, Changes, Step, [&] {
        if (Clock::now() < renewAt) return;
        noise->Renew();
        renewAt += std::chrono::seconds(5);
    });
    const long long p90 = Percentile(shown.afterMs, 0.9);
    EXPECT_GE(p90, 0);
    EXPECT_LE(p90, testsupport::ScaledMs(1600));
    RecordProperty("changeShownP50Ms", int(Percentile(shown.afterMs, 0.5)));
    RecordProperty("changeShownP90Ms", int(p90));
    RecordProperty("changeShownMaxMs", int(Percentile(shown.afterMs, 1)));
    // The noise's part on the sheet (x 0 to 400, y 100 to 200) as it is now.
    const auto showsNoise = [&](const QImage& page) {
        for (int k = 0; k < 50; ++k) {
            const QPoint at((k * 37) % 400, 100 + (k * 53) % 100);
            if (!page.rect().contains(at) ||
                !Near(page.pixelColor(at), noise->Noise().pixelColor(at - QPoint(0, 100))))
                return false;
        }
        return true;
    };
    EXPECT_TRUE(WaitFor([&] { return showsNoise(browser.Screenshot()); }, 20000)) << "the noise is not shown";
}

} // namespace
