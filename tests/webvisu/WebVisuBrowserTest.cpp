#include "HeadlessChromium.h"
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

class WebVisuBrowserTest : public webtest::WebVisuTest {};

// A real browser on the page while a TCP station changes the instrument's value: the browser's
// own picture of the page shows the change within two refresh periods of the new picture being
// drawn.
TEST_F(WebVisuBrowserTest, ABrowserShowsTheChangedInstrumentWithinTwoRefreshPeriods) {
    if (HeadlessChromium::Executable().empty())
        GTEST_SKIP() << "chromium is not installed; scripts/install-deps.sh installs it";
    const int stationPort = loopback::FreePort();
    testsupport::LoopbackServer(stationPort);
    AddWebPort(RefreshMs);
    AddDisplay(0, "#1", Left, Top);
    ASSERT_TRUE(Connect());

    HeadlessChromium browser;
    ASSERT_TRUE(browser.Open("http://127.0.0.1:" + std::to_string(WebPort()) + "/", 640, 360));
    QImage page;
    // The sheet's background and the instrument's white face, without a bar.
    ASSERT_TRUE(WaitFor(
        [&] {
            page = browser.Screenshot();
            return !page.isNull() && Near(page.pixelColor(5, 5), QColor(0xE0, 0xF0, 0xD0)) &&
                   Near(page.pixelColor(Left + 100, Top + 8), Qt::white);
        },
        15000));
    EXPECT_FALSE(ShowsBar(page, {Left, Top}));

    loopback::TPeer station;
    ASSERT_TRUE(station.Connect(stationPort));
    const Clock::time_point sent = Clock::now();
    station.Send("#1F150;");
    ASSERT_TRUE(WaitFor([] { return ShowsBar(GUIServer->ElementStore.ElementPicture(1), {0, 0}); }));
    const Clock::time_point drawn = Clock::now();

    Clock::time_point asked;
    ASSERT_TRUE(WaitFor(
        [&] {
            asked = Clock::now();
            return ShowsBar(browser.Screenshot(), {Left, Top});
        },
        5000));
    const auto shownAfter = std::chrono::duration_cast<std::chrono::milliseconds>(asked - drawn);
    EXPECT_LE(shownAfter.count(), 2 * RefreshMs);
    RecordProperty("drawnAfterFrameMs",
                   int(std::chrono::duration_cast<std::chrono::milliseconds>(drawn - sent).count()));
    RecordProperty("shownAfterDrawnMs", int(shownAfter.count()));
}

} // namespace
