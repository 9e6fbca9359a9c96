#include "WebVisuFixture.h"
#include "tests/support/HttpClient.h"
#include "tests/support/TestWait.h"

#include <QByteArray>
#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <map>
#include <mutex>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using httpclient::Get;
using httpclient::Json;
using testsupport::ScaledMs;
using testsupport::WaitFor;
using webtest::BarDisplay;
using webtest::WebVisuTest;

bool ShowsBar(const QImage& picture, int length) {
    return !picture.isNull() && FromQColor(picture.pixelColor(length - 1, 20)) == webtest::BarColor;
}

// How long the calling thread has sat ready to run while the system ran others, in milliseconds
// (0 where the system does not tell).
double QueuedMs() {
    std::ifstream stat("/proc/thread-self/schedstat");
    long long running = 0, queued = 0;
    stat >> running >> queued;
    return double(queued) / 1e6;
}

// How long zero-delay timers wait on the main thread: each, once it fires, posts the next. What
// counts is the program's own delay: the time the system kept the thread off a processor, as a
// machine busy with other tests does, is left out.
class ZeroTimerProbe {
public:
    ZeroTimerProbe() { Post(); }
    double LongestMs() const { return longest; }

private:
    void Post() {
        posted = Clock::now();
        queuedBefore = QueuedMs();
        QTimer::singleShot(0, &context, [this] {
            const double waited = std::chrono::duration<double, std::milli>(Clock::now() - posted).count();
            longest = std::max(longest, waited - (QueuedMs() - queuedBefore));
            Post();
        });
    }

    QObject context;
    Clock::time_point posted;
    double queuedBefore = 0;
    double longest = 0;
};

// A browser page on a thread of its own, as the page's script does it: lays itself out, polls
// every 100 ms and fetches every picture the poll names. Counts the pictures fetched of each
// element and keeps the last PNG of the element given.
class Page {
public:
    Page(int port, int kept) : thread([this, port, kept](std::stop_token stop) { Run(stop, port, kept); }) {}

    QImage LastPicture() {
        std::lock_guard guard(lock);
        return QImage::fromData(QByteArray::fromStdString(png), "PNG");
    }
    int Fetched(int index) {
        std::lock_guard guard(lock);
        return fetched[index];
    }
    // Polls that named no picture.
    int QuietPolls() const { return quiet; }

private:
    void Run(std::stop_token stop, int port, int kept) {
        std::string client;
        while (!stop.stop_requested()) {
            const Clock::time_point begun = Clock::now();
            if (client.empty()) client = std::to_string(qint64(Json(Get(port, "/layout"))["c"].toDouble()));
            const QJsonObject poll = Json(Get(port, "/poll?c=" + client));
            if (poll["k"].toInt() == 0 || poll["x"].toInt() == 1) {
                client.clear();
                continue;
            }
            const QJsonArray dirty = poll["d"].toArray();
            if (dirty.isEmpty()) ++quiet;
            for (const QJsonValue& index : dirty) {
                httpclient::HttpReply reply =
                    Get(port, "/img/" + std::to_string(index.toInt()) + "?c=" + client);
                if (reply.Status() != 200) continue;
                std::lock_guard guard(lock);
                ++fetched[index.toInt()];
                if (index.toInt() == kept) png = std::move(reply.body);
            }
            std::this_thread::sleep_until(begun + std::chrono::milliseconds(100));
        }
    }

    std::atomic<int> quiet{0};
    std::mutex lock;
    std::map<int, int> fetched;
    std::string png;
    std::jthread thread;
};

using WebVisuResponsivenessTest = WebVisuTest;

// An instrument of 100 MB changing every half second while a page watches: the main thread
// answers a zero-delay timer within 200 ms all along, and the page ends with the last picture.
TEST_F(WebVisuResponsivenessTest, AWatchedLargeInstrumentChangingEveryHalfSecondLeavesTheMainThreadFree) {
    constexpr int Side = 5000;
    AddWebPort(100);
    BarDisplay* large = AddDisplay(0, "#1", 10, 10);
    large->resize(Side, Side);
    ASSERT_TRUE(Connect());
    Page page(WebPort(), large->WebIndex);
    ZeroTimerProbe probe;
    int changes = 0;
    QTimer changer;
    QObject::connect(&changer, &QTimer::timeout, [&] {
        if (changes == 8) return;
        large->shown = 20 * ++changes;
        large->update();
        GUIServer->DisplayChanged(large->WebIndex);
    });
    changer.start(500);

    ASSERT_TRUE(WaitFor([&] { return changes == 8 && GUIServer->ElementStore.Settled(); }, ScaledMs(60000)));
    const int quiet = page.QuietPolls();
    ASSERT_TRUE(WaitFor([&] { return page.QuietPolls() > quiet; }, ScaledMs(5000)));
    EXPECT_LT(probe.LongestMs(), ScaledMs(200));
    EXPECT_GE(page.Fetched(large->WebIndex), 1);
    const QImage last = page.LastPicture();
    EXPECT_TRUE(ShowsBar(last, 160));
    EXPECT_FALSE(ShowsBar(last, 170));
}

// A switch to a sheet of twelve instruments of 9000 x 9000 with no page watching leaves the main
// thread free and draws nothing; a page that comes then gets the sheet's small instrument within
// 2 s, before the large ones, and its change within 1 s while they are still drawn; the main
// thread stays free all along.
TEST_F(WebVisuResponsivenessTest, ASwitchToTwelveHugeInstrumentsLeavesTheMainThreadFreeWatchedOrNot) {
    constexpr int Side = 9000;
    AddWebPort(100);
    AddDisplay(0, "#1");
    std::vector<BarDisplay*> huge;
    for (int i = 0; i < 12; ++i) {
        huge.push_back(AddDisplay(1, "#2", 20 * i, 20 * i));
        huge.back()->resize(Side, Side);
    }
    BarDisplay* small = AddDisplay(1, "#3", 300, 300);
    ASSERT_TRUE(Connect());
    ZeroTimerProbe probe;
    sheets->current = 1;
    const Clock::time_point switched = Clock::now();
    ASSERT_TRUE(WaitFor(
        [&] {
            return GUIServer->ElementStore.ElementVisible(small->WebIndex) &&
                   Clock::now() - switched > std::chrono::seconds(1);
        },
        ScaledMs(60000)));
    EXPECT_LT(probe.LongestMs(), ScaledMs(200)) << "with no page";
    EXPECT_TRUE(GUIServer->ElementStore.ElementPicture(small->WebIndex).isNull()) << "drawn with no page";

    const Clock::time_point attached = Clock::now();
    Page page(WebPort(), small->WebIndex);
    ASSERT_TRUE(WaitFor([&] { return page.Fetched(small->WebIndex) >= 1; }, ScaledMs(2000)));
    RecordProperty(
        "smallAfterMs",
        int(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - attached).count()));
    ASSERT_TRUE(WaitFor([&] { return page.Fetched(huge.front()->WebIndex) >= 1; }, ScaledMs(60000)));
    // The others are still under way: a change of the small one does not wait behind them.
    small->shown = 120;
    GUIServer->DisplayChanged(small->WebIndex);
    const Clock::time_point changed = Clock::now();
    ASSERT_TRUE(WaitFor([&] { return page.Fetched(small->WebIndex) >= 2; }, ScaledMs(1000)));
    RecordProperty(
        "smallChangeAfterMs",
        int(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - changed).count()));
    EXPECT_TRUE(ShowsBar(page.LastPicture(), 120));
    EXPECT_FALSE(GUIServer->ElementStore.Settled()) << "the large ones were done before";
    EXPECT_LT(probe.LongestMs(), ScaledMs(200));
    sheets->current = 0;
}

} // namespace
