#include "HeadlessChromium.h"
#include "NonReadingClients.h"
#include "SlowHeaderClients.h"
#include "WebVisuFixture.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/TestWait.h"

#include <chrono>
#include <cstdlib>

namespace {

using Clock = std::chrono::steady_clock;
using testsupport::WaitFor;
using webtest::BarColor;
using webtest::HeadlessChromium;

constexpr int RefreshMs = 500;
constexpr int Left = 30;
constexpr int Top = 40;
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

class WebVisuBrowserTest : public webtest::WebVisuTest {
protected:
    void SetUp() override {
        WebVisuTest::SetUp();
        if (HeadlessChromium::Executable().empty())
            GTEST_SKIP() << "chromium is not installed; scripts/install-deps.sh installs it";
    }

    // The web port with a display of channel 1, connected, and a TCP station that sets channel 1.
    void StartProgram() {
        const int stationPort = loopback::FreePort();
        testsupport::LoopbackServer(stationPort);
        AddWebPort(RefreshMs);
        AddDisplay(0, "#1", Left, Top);
        ASSERT_TRUE(Connect());
        ASSERT_TRUE(station.Connect(stationPort));
    }

    // Opens the page and waits until the browser shows the sheet's background and the
    // instrument's white face, without a bar.
    void OpenPage(HeadlessChromium& browser) {
        ASSERT_TRUE(browser.Open("http://127.0.0.1:" + std::to_string(WebPort()) + "/", 640, 360));
        QImage page;
        ASSERT_TRUE(WaitFor(
            [&] {
                page = browser.Screenshot();
                return !page.isNull() && Near(page.pixelColor(5, 5), QColor(0xE0, 0xF0, 0xD0)) &&
                       Near(page.pixelColor(Left + 100, Top + 8), Qt::white);
            },
            15000));
        EXPECT_FALSE(ShowsBar(page, {Left, Top}));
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

} // namespace
