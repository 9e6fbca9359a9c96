#include "PollingPage.h"
#include "WebVisuFixture.h"
#include "instruments/uOVBlinkLED.h"
#include "instruments/uOVLED.h"
#include "platform/uWidgetPicture.h"
#include "tests/support/HttpClient.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/PngRows.h"
#include "tests/support/TestWait.h"
#include "workspace/uRunSheet.h"

#include <QImage>
#include <QJsonObject>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using httpclient::Get;
using httpclient::Json;
using testsupport::ScaledMs;
using testsupport::WaitFor;
using webtest::PollingPage;

bool ShowsBar(const QImage& picture, int length) {
    return !picture.isNull() && FromQColor(picture.pixelColor(length - 1, 20)) == webtest::BarColor &&
           FromQColor(picture.pixelColor(length, 20)) != webtest::BarColor;
}

long long MsBetween(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(to - from).count();
}

// The web port, a TCP station feeding the instruments, and a way to make an LED of a size.
class WebVisuLooksTest : public webtest::WebVisuTest {
protected:
    void StartProgram(int ajaxTimeoutMs = 4000) {
        const int stationPort = loopback::FreePort();
        testsupport::LoopbackServer(stationPort);
        web = AddWebPort(100);
        web->SetAjaxTimeout(ajaxTimeoutMs);
        ASSERT_TRUE(Connect());
        ASSERT_TRUE(station.Connect(stationPort));
    }
    TOVLED* AddLed(int sheet, std::string_view source, QSize size) {
        const int shown = sheets->current;
        sheets->current = sheet;
        auto* led = new TOVLED(sheets->Widget(sheet));
        sheets->current = shown;
        led->SetSource(std::string(source));
        led->resize(size);
        led->show();
        return led;
    }
    // A blink LED on channel 1 that flashes for the shortest time, 100 ms, and is dark as long.
    TOVBlinkLED* AddBlinkLed(QSize size) {
        sheets->current = 0;
        auto* led = new TOVBlinkLED(sheets->Widget(0));
        led->SetSource("#1");
        led->SetOnTime(TOVBlinkLED::MinOnTime);
        led->resize(size);
        led->show();
        return led;
    }
    // Every 100 ms the station sends channel 1 the value `next` gives, until the changer stops.
    void KeepSending(QTimer& changer, const std::function<int()>& next) {
        QObject::connect(&changer, &QTimer::timeout, [this, next] {
            lastSent = next();
            station.Send("#1F" + std::to_string(lastSent) + ";");
        });
        changer.start(100);
    }
    // The station sends the LED the value it does not show, so that it shows another value at each
    // of the program's refreshes.
    void KeepChanging(QTimer& changer, const TOVLED& led) {
        KeepSending(changer, [&led] { return led.FrameBrush() == led.GetLedOff() ? 1 : 0; });
    }

    TWebVisuPort* web = nullptr;
    // Takes the blink LED's flashes from the receive threads.
    TRunSheet runSheet;
    loopback::TPeer station;
    int lastSent = 0;
};

// A large LED whose colour follows the station's value (off at 0, on at 1), another at each refresh
// for a few seconds while a page fetches every picture: the page gets pictures meanwhile, each the
// LED as it looks at one value, pixel by pixel, though drawing one takes longer than a refresh; the
// page ends with the last one.
TEST_F(WebVisuLooksTest, EveryServedPictureOfALargeInstrumentShowsOneOfItsLooks) {
    constexpr QSize Size(9000, 9000);
    constexpr QPoint Middle(Size.width() / 2, Size.height() / 2);
    TOVLED* led = AddLed(0, "#1", Size);
    // The same LED on a sheet not shown, to draw the looks to hold the pictures against.
    TOVLED* probe = AddLed(1, "", Size);
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    PollingPage page(WebPort());
    QTimer changer;
    KeepChanging(changer, *led);
    // Changing for 5 s at least, and until the page has three more pictures, however slowly they
    // are drawn: each spans several changes.
    const Clock::time_point begun = Clock::now();
    const std::size_t before = page.Count(led->WebIndex);
    const auto changing = std::chrono::milliseconds(ScaledMs(5000));
    WaitFor([&] { return Clock::now() - begun > changing && page.Count(led->WebIndex) >= before + 3; },
            ScaledMs(30000));
    changer.stop();
    const Clock::time_point stopped = Clock::now();
    const int last = lastSent;
    ASSERT_TRUE(WaitFor([&] { return led->Value() == last; }));

    // The part of the LED under the band at a value, as a PNG holds it.
    const auto Look = [&](int value, QPoint from, QImage& band) {
        probe->SetValue(double(value));
        probe->UpdateDisplay();
        QImage drawn(band.size(), QImage::Format_ARGB32_Premultiplied);
        drawn.fill(Qt::transparent);
        PaintWidgetInto(probe, drawn, from);
        band = drawn.convertToFormat(QImage::Format_RGBA8888);
    };
    // The value a picture shows in its middle; -1 when none.
    std::map<QRgb, int> values;
    for (int value = 0; value <= 1; ++value) {
        QImage middle(1, 1, QImage::Format_RGBA8888);
        Look(value, Middle, middle);
        values[reinterpret_cast<const QRgb*>(middle.constBits())[0]] = value;
    }
    const auto Value = [&](const std::string& png) {
        int width = 0, height = 0, value = -1;
        testsupport::ReadPngRows(png, width, height, [&](int y, const std::uint8_t* rgba) {
            if (y < Middle.y()) return true;
            const auto found = values.find(reinterpret_cast<const QRgb*>(rgba)[Middle.x()]);
            value = found == values.end() ? -1 : found->second;
            return false;
        });
        return value;
    };
    // The last look reaches the page, after the picture under way when the LED stopped: two
    // drawing times at most.
    std::size_t seen = 0;
    EXPECT_TRUE(WaitFor(
        [&] {
            const std::vector<PollingPage::Fetched> pictures = page.Pictures(led->WebIndex);
            if (pictures.size() == seen) return false;
            seen = pictures.size();
            return Value(pictures.back().png) == last;
        },
        ScaledMs(20000)))
        << page.Count(led->WebIndex) << " pictures served";

    // Every picture served held against the LED drawn at the value its middle shows; a picture
    // the same as one held so is the same look.
    const std::vector<PollingPage::Fetched> pictures = page.Pictures(led->WebIndex);
    RecordProperty("pictures", int(pictures.size()));
    EXPECT_GE(std::count_if(pictures.begin(), pictures.end(),
                            [&](const auto& p) { return p.at > begun && p.at < stopped; }),
              3)
        << "pictures drawn while the LED changed";
    std::set<std::string> held;
    for (std::size_t i = 0; i < pictures.size(); ++i) {
        SCOPED_TRACE(i);
        if (!held.insert(pictures[i].png).second) continue;
        const int value = Value(pictures[i].png);
        ASSERT_NE(value, -1) << "its middle shows no value";
        QImage band(Size.width(), 500, QImage::Format_RGBA8888);
        int bandTop = -band.height();
        int width = 0, height = 0, differs = -1;
        ASSERT_TRUE(
            testsupport::ReadPngRows(pictures[i].png, width, height, [&](int y, const std::uint8_t* rgba) {
                if (y >= bandTop + band.height()) Look(value, QPoint(0, bandTop = y), band);
                if (std::memcmp(rgba, band.constScanLine(y - bandTop), std::size_t(Size.width()) * 4) == 0)
                    return true;
                differs = y;
                return false;
            }));
        EXPECT_EQ(QSize(width, height), Size);
        EXPECT_EQ(differs, -1) << "the picture of value " << value << " differs from row " << differs;
    }
}

// A huge blink LED that a value every 100 ms keeps flashing, lit 100 ms and dark 100 ms, faster
// than its picture is drawn (a refresh would change it only every 400 ms): the page watching it
// still gets a whole picture of one look every few seconds, and a page that comes meanwhile gets a
// whole picture within 2 s of its layout (and its poll and the picture's way).
TEST_F(WebVisuLooksTest, AHugeInstrumentChangingFasterThanItIsDrawnReachesThePagesWhole) {
    constexpr QSize Size(9000, 9000);
    TOVBlinkLED* led = AddBlinkLed(Size);
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    PollingPage page(WebPort());
    QTimer changer;
    KeepSending(changer, [] { return 1; });
    const Clock::time_point begun = Clock::now();
    const auto Until = [&](int ms) {
        WaitFor([&] { return Clock::now() - begun > std::chrono::milliseconds(ms); }, ms + 1000);
    };
    Until(ScaledMs(6000));
    PollingPage late(WebPort());
    Until(ScaledMs(12000));
    changer.stop();
    const Clock::time_point ended = Clock::now();

    std::set<std::string> seen;
    // The face down the middle column in one colour, the frame aside. Pictures of one look are the
    // same PNG: each PNG is read once.
    const auto OneLook = [&](const std::string& png) {
        if (!seen.insert(png).second) return true;
        std::vector<QRgb> column;
        int width = 0, height = 0;
        const bool read = testsupport::ReadPngRows(png, width, height, [&](int, const std::uint8_t* rgba) {
            column.push_back(reinterpret_cast<const QRgb*>(rgba)[Size.width() / 2]);
            return true;
        });
        const auto margin = std::ptrdiff_t(column.size() / 100);
        return read && QSize(width, height) == Size &&
               std::all_of(column.begin() + margin, column.end() - margin,
                           [&](QRgb c) { return c == column[std::size_t(margin)]; });
    };
    const std::vector<PollingPage::Fetched> pictures = page.Pictures(led->WebIndex);
    ASSERT_FALSE(pictures.empty()) << "no picture reached the page";
    long long longest = MsBetween(begun, pictures.front().at);
    for (std::size_t i = 1; i < pictures.size(); ++i)
        longest = std::max(longest, MsBetween(pictures[i - 1].at, pictures[i].at));
    longest = std::max(longest, MsBetween(pictures.back().at, ended));
    RecordProperty("pictures", int(pictures.size()));
    RecordProperty("longestWaitMs", int(longest));
    EXPECT_LT(longest, ScaledMs(3000));
    for (const PollingPage::Fetched& picture : pictures)
        EXPECT_TRUE(OneLook(picture.png)) << "a picture mixes looks";

    const std::vector<PollingPage::Fetched> lates = late.Pictures(led->WebIndex);
    ASSERT_FALSE(lates.empty()) << "no picture reached the late page";
    const long long lateWait = MsBetween(late.Layouts().front(), lates.front().at);
    RecordProperty("lateWaitMs", int(lateWait));
    EXPECT_LT(lateWait, std::chrono::milliseconds(TElementStore::LateWait).count() + ScaledMs(500));
    EXPECT_TRUE(OneLook(lates.front().png)) << "a picture mixes looks";
    EXPECT_GE(seen.size(), 2u) << "the pages saw the LED change";
}

// A page that comes after changes no page watched is never sent the picture from before them:
// its first picture of the instrument shows the value it had when the page came.
TEST_F(WebVisuLooksTest, ALatePagesFirstPictureIsTheInstrumentsLookWhenItCame) {
    webtest::BarDisplay* display = AddDisplay(0, "#1");
    // A page that stops polling is soon no longer watching.
    ASSERT_NO_FATAL_FAILURE(StartProgram(100));
    station.Send("#1F30;");
    ASSERT_TRUE(WaitFor([&] { return display->shown == 30; }));
    const auto Client = [&] {
        return std::to_string(qint64(Json(Get(WebPort(), "/layout"))["c"].toDouble()));
    };
    const auto Named = [&](const std::string& client) {
        const QJsonObject poll = Json(Get(WebPort(), "/poll?c=" + client));
        for (const QJsonValue& index : poll["d"].toArray())
            if (index.toInt() == display->WebIndex) return true;
        return false;
    };
    const auto Picture = [&](const std::string& client) {
        const httpclient::HttpReply reply =
            Get(WebPort(), "/img/" + std::to_string(display->WebIndex) + "?c=" + client);
        return reply.Status() == 200 ? QImage::fromData(QByteArray::fromStdString(reply.body), "PNG")
                                     : QImage();
    };
    const std::string early = Client();
    ASSERT_TRUE(WaitFor([&] { return Named(early); }, ScaledMs(2000)));
    ASSERT_TRUE(ShowsBar(Picture(early), 30));

    // The early page has gone; the value changes while nobody watches.
    ASSERT_TRUE(WaitFor([] { return !GUIServer->ElementStore.Watched(); }, ScaledMs(5000)));
    station.Send("#1F150;");
    ASSERT_TRUE(WaitFor([&] { return display->shown == 150; }));
    ASSERT_TRUE(GUIServer->ElementStore.ElementChanged(display->WebIndex)) << "drawn with no page";

    const std::string late = Client();
    const QImage asked = Picture(late);
    EXPECT_TRUE(asked.isNull() || ShowsBar(asked, 150)) << "fetched before the poll named it";
    ASSERT_TRUE(WaitFor([&] { return Named(late); }, ScaledMs(2000)));
    EXPECT_TRUE(ShowsBar(Picture(late), 150));
}

// The station shows one sheet, then the other, every 2 s, with the values unchanged: the large
// instruments of the second sheet reach the page all the same, the one of 3000 x 1500 within a
// second of each showing, the huge one by the sheet's second showing; the sheet's pictures are
// kept while the other is shown.
TEST_F(WebVisuLooksTest, SheetsSwitchedEveryTwoSecondsShowTheirLargeInstruments) {
    AddDisplay(0, "#1");
    TOVLED* huge = AddLed(1, "#2", QSize(9000, 9000));
    TOVLED* wide = AddLed(1, "#3", QSize(3000, 1500));
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    PollingPage page(WebPort());
    ASSERT_TRUE(WaitFor([&] { return page.Count(0) > 0; }, ScaledMs(2000)));

    std::vector<Clock::time_point> showings;
    QTimer switcher;
    QObject::connect(&switcher, &QTimer::timeout, [&] {
        sheets->current = 1 - sheets->current;
        if (sheets->current == 1) showings.push_back(Clock::now());
    });
    // Slower builds (sanitizers) draw and encode slower: the scene runs slower with them.
    const int showMs = ScaledMs(2000);
    switcher.start(showMs);
    // Two showings of the second sheet and the time between them.
    ASSERT_TRUE(WaitFor([&] { return showings.size() == 2 && sheets->current == 0; }, ScaledMs(20000)));
    switcher.stop();
    sheets->current = 0;

    const std::vector<PollingPage::Fetched> wides = page.Pictures(wide->WebIndex);
    const std::vector<PollingPage::Fetched> huges = page.Pictures(huge->WebIndex);
    // How long after the showing the page got the picture; -1 when not while the sheet showed.
    const auto After = [&](const std::vector<PollingPage::Fetched>& fetched, std::size_t showing) {
        const Clock::time_point shown = showings[showing];
        const auto first =
            std::find_if(fetched.begin(), fetched.end(), [&](const auto& f) { return f.at >= shown; });
        return first == fetched.end() || first->at > shown + std::chrono::milliseconds(showMs)
                   ? -1LL
                   : MsBetween(shown, first->at);
    };
    // Drawn as soon as the sheet first shows, before the huge one, as the pages follow a change at
    // their refresh; kept, and served at once, when it shows again.
    for (std::size_t showing = 0; showing < showings.size(); ++showing) {
        SCOPED_TRACE(showing);
        const long long wideAfter = After(wides, showing);
        RecordProperty("wideAfterMs" + std::to_string(showing), int(wideAfter));
        EXPECT_GE(wideAfter, 0);
        EXPECT_LT(wideAfter, ScaledMs(1000));
    }
    // Drawn while the sheet first showed, or by its second showing, and kept meanwhile.
    ASSERT_FALSE(huges.empty()) << "the huge one was never served";
    RecordProperty("hugeAfterMs", int(MsBetween(showings[0], huges.front().at)));
    EXPECT_LT(huges.front().at, showings[1] + std::chrono::milliseconds(showMs));
    const long long hugeAgain = After(huges, 1);
    RecordProperty("hugeAgainAfterMs", int(hugeAgain));
    if (huges.front().at < showings[1]) {
        EXPECT_GE(hugeAgain, 0);
        EXPECT_LT(hugeAgain, ScaledMs(1000)) << "its picture was kept";
    }
}

} // namespace
