#include "tests/instruments/SheetFixture.h"

#include "instruments/uOVClock.h"
#include "instruments/uPaintedLabel.h"

#include <QElapsedTimer>
#include <limits>

namespace {

using insttest::Lines;
using insttest::PixelAt;
using insttest::SheetTest;
using insttest::StateCase;

class ClockTest : public SheetTest {
protected:
    TOVClock* Add(const char* in, const char* out, double interval) {
        TOVClock* e = TOVClock::ElemCreate();
        e->SetInSource(in);
        e->SetOutSource(out);
        e->SetInterval(interval);
        return e;
    }
};

// Sends once on connect and then once per interval, computing the expression each time: here
// it counts up through the echo of its own output channel.
TEST_F(ClockTest, SendsAtOnceAndThenEveryInterval) {
    TOVClock* e = Add("#3 + 1", "#3", 0.05);
    EXPECT_EQ(e->GetInterval(), 0.1);
    Connect();
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(terminal->Kanal[3].Value, 1);
    EXPECT_TRUE(e->Timer().isActive());

    const std::vector<std::string> frames = SentFrames(6);
    const qint64 elapsed = clock.elapsed();
    ASSERT_GE(frames.size(), 6u);
    for (std::size_t i = 0; i < frames.size(); ++i)
        EXPECT_EQ(frames[i], "#3F" + std::to_string(i + 1) + ";");
    // Five periods of 100 ms lie between the first and the sixth frame; timers may fire a little
    // early, never a whole period.
    EXPECT_GE(elapsed, 400);

    terminal->Disconnect();
    EXPECT_FALSE(e->Timer().isActive());
    const std::size_t count = sent.Count();
    EXPECT_FALSE(testsupport::WaitFor([&] { return sent.Count() > count; }, 250));
}

// Thirty days are longer than a timer holds: the period runs as two equal parts and the clock
// neither fires at once over and over nor loses the interval it was given.
TEST_F(ClockTest, LongestIntervalStaysQuiet) {
    TOVClock* e = Add("7", "#3", 2592001);
    EXPECT_EQ(e->GetInterval(), 2592000);
    Connect();
    EXPECT_EQ(e->Timer().interval(), 1296000000);
    EXPECT_EQ(SentFrames(1), (std::vector<std::string>{"#3F7;"}));
    EXPECT_FALSE(testsupport::WaitFor([&] { return sent.Count() > 1; }, 250));
}

TEST_F(ClockTest, DoesNotRunWhenEitherSourceFails) {
    Add("#1 +", "#3", 0.1);
    Add("#1", "#3 + 1", 0.1);
    Add("", "#3", 0.1);
    Connect();
    EXPECT_FALSE(testsupport::WaitFor([&] { return sent.Count() > 0; }, 250));
}

// A change of the interval reaches a running timer only at the next start.
TEST_F(ClockTest, IntervalChangeWaitsForTheNextRun) {
    TOVClock* e = Add("1", "#3", 0.5);
    Connect();
    e->SetInterval(0.2);
    EXPECT_EQ(e->Timer().interval(), 500);
    terminal->Disconnect();
    terminal->Connect();
    EXPECT_EQ(e->Timer().interval(), 200);
}

TEST_F(ClockTest, ShowsTheSentValueAndTheAnimation) {
    TOVClock* e = Add("#3 / 3", "#4", 60);
    e->SetShowValue(true);
    e->SetDecimals(3);
    EXPECT_EQ(e->InLabel().Caption(), "#3 / 3=");
    CompileAndInit();
    Parse("#3F1;");
    terminal->Connect();
    EXPECT_EQ(e->ValueLabel().Caption(), "0.333");
    EXPECT_EQ(PixelAt(*e, 100, 2), clGreen);
    e->SetFixedDecimals(true);
    e->SetDecimals(2);
    Parse("#3F6;");
    e->ClockTick();
    EXPECT_EQ(e->ValueLabel().Caption(), "2.00");
    EXPECT_EQ(SentFrames(2), (std::vector<std::string>{"#4F0.333333333333333;", "#4F2;"}));
}

// 0/0 or 1/0 would go out as "Nan" or "+Inf", which no receiver takes: the clock sends nothing
// and shows red until the expression gives a number again.
TEST_F(ClockTest, ANonFiniteValueIsRefusedWithARedBar) {
    TOVClock* e = Add("#3 / #4", "#5", 60);
    Connect();
    EXPECT_EQ(PixelAt(*e, 100, 2), clRed);
    Parse("#3F1;");
    e->ClockTick();
    EXPECT_EQ(PixelAt(*e, 100, 2), clRed);
    EXPECT_EQ(terminal->Kanal[5].Value, 0);
    Parse("#4F4;");
    e->ClockTick();
    EXPECT_EQ(PixelAt(*e, 100, 2), clGreen);
    EXPECT_EQ(SentFrames(1), (std::vector<std::string>{"#5F0.25;"}));
}

struct LayoutCase {
    bool showInSource;
    bool showValue;
    bool showOutSource;
    int height;
    int outTop;
    const char* in;
    const char* out;
};

TEST_F(ClockTest, LayoutFollowsWhatIsShown) {
    const LayoutCase cases[] = {
        {true, false, true, 60, 40, "#1", ">> #3"}, {true, true, true, 60, 40, "#1=", ">> #3"},
        {false, true, true, 60, 40, "", ">> #3"},   {false, false, true, 40, 20, "", ">> #3"},
        {true, false, false, 40, 40, "#1", ""},     {false, false, false, 40, 20, "", ""},
    };
    TOVClock* e = Add("#1", "#3", 1);
    for (const LayoutCase& c : cases) {
        SCOPED_TRACE(std::string(c.in) + " " + c.out);
        e->SetShowInSource(c.showInSource);
        e->SetShowValue(c.showValue);
        e->SetShowOutSource(c.showOutSource);
        EXPECT_EQ(e->height(), c.height);
        EXPECT_EQ(e->OutLabel().geometry(), QRect(3, c.outTop, 154, 20));
        EXPECT_EQ(e->InLabel().Caption(), c.in);
        EXPECT_EQ(e->OutLabel().Caption(), c.out);
        const int inWidth = e->InLabel().width();
        EXPECT_EQ(e->ValueLabel().geometry(), QRect(inWidth + 5, 20, 160 - inWidth - 8, 20));
    }
    EXPECT_EQ(e->NameLabel().geometry(), QRect(28, 0, 129, 20));
    e->SetShowDenom(false);
    EXPECT_TRUE(e->NameLabel().isHidden());
}

TEST_F(ClockTest, CompileStateCountsTheExpression) {
    const StateCase cases[] = {
        {"#1 + 1", "#2", false, CompiledFrameColor}, {"", "", false, InactiveFrameColor},
        {"#1", "#2", true, InactiveFrameColor},      {"#1", "", false, ErrorFrameColor},
        {"#1 +", "#2", false, ErrorFrameColor},      {"", "#2", false, ErrorFrameColor},
    };
    ExpectCompileStates(cases, [&](const char* in, const char* out) { return Add(in, out, 1); });
}

TEST_F(ClockTest, SavesItsDefaultsAndRoundTrips) {
    TOVClock* e = TOVClock::ElemCreate();
    EXPECT_EQ(Save({e}),
              Lines({"OVCLOCK", "disabled false", "denom \"Taktausgabe\"", "inSource \"\"", "outSource \"\"",
                     "showDenom true", "showInSource true", "showOutSource true", "position x=0 y=0",
                     "size x=160 y=60", "interval 1", "hideInRun false", "showAnim true"}));
    e->SetDisabled(true);
    e->SetName("Zeit");
    e->SetInSource("time()");
    e->SetOutSource("#9");
    e->SetShowDenom(false);
    e->SetShowInSource(false);
    e->SetShowOutSource(true);
    e->SetLeft(7);
    e->SetWidth(180);
    e->SetInterval(0.5);
    e->HideInRun = true;
    e->SetShowAnim(false);
    const std::string saved = Save({e});
    EXPECT_NE(saved.find("\r\ninterval 0,5\r\n"), std::string::npos);
    delete e;
    const std::vector<TOVElement*> loaded = Load();
    ASSERT_EQ(loaded.size(), 1u);
    auto* copy = dynamic_cast<TOVClock*>(loaded[0]);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->InputElement().GetSource(), "time()");
    EXPECT_EQ(copy->geometry(), QRect(7, 0, 180, 40));
    EXPECT_EQ(Save({copy}), saved);
}

} // namespace
