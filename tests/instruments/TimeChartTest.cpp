#include "instruments/uOVTimeChart.h"
#include "instruments/uThreadedTimer.h"
#include "tests/instruments/ChartFixture.h"

#include <QDateTime>
#include <cmath>
#include <limits>
#include <regex>

namespace {

using charttest::ChartTest;
using testsupport::WaitFor;

class TimeChartTest : public ChartTest {
protected:
    // A time chart whose curve n reads sources[n - 1].
    TOVTimeChart* Add(std::initializer_list<const char*> sources, double dutyCycle = 0.2) {
        TOVTimeChart* c = TOVTimeChart::ElemCreate();
        c->SetCurveQty(int(sources.size()));
        int n = 1;
        for (const char* s : sources)
            SetItem(c, n++, &TOVChart::SetCurveSource, std::string(s));
        c->SetDutyCycle(dutyCycle);
        return c;
    }
    // One sample at run time t seconds, then one heartbeat.
    static void Tick(TOVTimeChart* c, double t) {
        c->SampleTick(std::int64_t(std::llround(t * 1000)));
        c->UpdateDisplay();
    }
    static TPlotRange Window(TOVTimeChart* c) { return {c->WindowStart(), c->WindowEnd()}; }
};

// Fed by a station over TCP: every curve gets one point per sample, stamped with the sampling
// timer's run time on the duty cycle's slots, all curves of a row from the same moment; the run
// time goes on where it stopped when the program connects again.
TEST_F(TimeChartTest, SamplesEveryCurveAtTheDutyCycle) {
    TOVTimeChart* c = Add({"#1", "#2 * 2"}, 0.05);
    ConnectStation();
    Send("#1F5;#2F3;");
    ASSERT_TRUE(
        WaitFor([&] { return Xs(*c, 1).size() >= 12 && Ys(*c, 1).back() == 5 && Ys(*c, 2).back() == 6; }));
    const std::vector<double> xs = Xs(*c, 1);
    EXPECT_EQ(Xs(*c, 2), xs);
    for (std::size_t i = 0; i < 12; ++i) {
        const double slot = 0.05 * double(i + 1);
        EXPECT_GE(xs[i], slot - 1e-9) << i;
        EXPECT_LT(xs[i], slot + 0.4) << i;
    }
    EXPECT_EQ(PlotPixel(*c, c->Plot().ToPixel(1, Xs(*c, 1).back(), 5)), TOVChart::CurveColors[0]);
    // A window of 0.5 s: the heartbeat moves it on, by whole widths, to the page of the time.
    c->SetScaleTMax(0.5);
    ASSERT_TRUE(WaitFor([&] { return c->WindowStart() >= 1; }));
    EXPECT_EQ(std::fmod(c->WindowStart(), 0.5), 0);
    EXPECT_EQ(c->WindowEnd() - c->WindowStart(), 0.5);
    EXPECT_EQ(c->Plot().ExtentX(), Window(c));

    terminal->Disconnect();
    EXPECT_FALSE(c->SampleTimer().Enabled());
    c->UpdateDisplay();
    const std::size_t count = Xs(*c, 1).size();
    const double last = Xs(*c, 1).back();
    WaitFor([] { return false; }, 600);
    c->UpdateDisplay();
    EXPECT_EQ(Xs(*c, 1).size(), count) << "no samples while disconnected";
    terminal->Connect();
    ASSERT_TRUE(WaitFor([&] { return Xs(*c, 1).size() > count; }));
    EXPECT_GE(Xs(*c, 1)[count], last + 0.05 - 1e-9);
    EXPECT_LT(Xs(*c, 1)[count], last + 0.05 + 0.35) << "paused time does not count";
}

// The main thread held up while sampling at 0.01 s: rows beyond the buffer are dropped and the
// heartbeat shows the receive-loss notice.
TEST_F(TimeChartTest, RowsBeyondTheBufferRaiseTheReceiveLossNotice) {
    TOVTimeChart* c = Add({"1"}, 0.01);
    Connect();
    ASSERT_TRUE(WaitQuietly([] { return NotifyFlags.RecvLoss.load(); }, 10000));
    terminal->HeartbeatTimer();
    EXPECT_TRUE(window.receiveLossShown);
    EXPECT_LE(Xs(*c, 1).size(), std::size_t(TOVTimeChart::SampleCapacity - 1));
}

// The window moves on by whole widths to the page that holds the time; while the user looks at
// a zoomed view it stays, and restoring the view moves it by all the widths collected.
TEST_F(TimeChartTest, WindowMovesByPages) {
    TOVTimeChart* c = Add({"#1"});
    const struct {
        double t;
        TPlotRange window;
    } steps[] = {{15, {0, 20}}, {20, {0, 20}}, {20.2, {20, 40}}, {39, {20, 40}}, {95, {80, 100}}};
    for (const auto& s : steps) {
        Tick(c, s.t);
        EXPECT_EQ(Window(c), s.window) << s.t;
        EXPECT_EQ(c->Plot().ExtentX(), s.window) << s.t;
    }

    c->ResetValue();
    EXPECT_EQ(Window(c), (TPlotRange{0, 20}));
    EXPECT_TRUE(Xs(*c, 1).empty());
    Tick(c, 15);
    ZoomIn(*c);
    ASSERT_TRUE(c->Plot().IsZoomed());
    const TPlotRange zoomed = c->Plot().ViewX();
    for (double t : {21.0, 41.0, 61.0}) {
        Tick(c, t);
        EXPECT_EQ(Window(c), (TPlotRange{0, 20}));
        EXPECT_EQ(c->Plot().ViewX(), zoomed);
    }
    EXPECT_EQ(c->PendingShift(), 60);
    Restore(*c);
    EXPECT_FALSE(c->Plot().IsZoomed());
    Tick(c, 65);
    EXPECT_EQ(Window(c), (TPlotRange{60, 80}));
    EXPECT_EQ(c->Plot().ViewX(), (TPlotRange{60, 80}));
    EXPECT_EQ(c->PendingShift(), 0);
}

TEST_F(TimeChartTest, ScaleSettersMoveTheWindowAndRefuseEmptyRanges) {
    TOVTimeChart* c = Add({"#1"});
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        bool min;
        double v;
        TPlotRange scale;
    } steps[] = {
        {true, 30, {30, 50}},   {false, 40, {30, 40}},          {false, 10, {0, 10}},
        {true, inf, {0, 10}},   {false, std::nan(""), {0, 10}}, {true, 1e300, {0, 10}},
        {false, -5, {-15, -5}}, {true, -1e308, {-1e308, -5}},
    };
    for (const auto& s : steps) {
        if (s.min)
            c->SetScaleTMin(s.v);
        else
            c->SetScaleTMax(s.v);
        EXPECT_EQ((TPlotRange{c->GetScaleTMin(), c->GetScaleTMax()}), s.scale) << s.min << " " << s.v;
        EXPECT_EQ(Window(c), s.scale);
    }
}

// The control channel over TCP: the number first, then the word; case does not matter, the text
// must begin with the word. The commands change what the chart shows, not the user's settings
// that the project saves.
TEST_F(TimeChartTest, ControlCommandsFromTheStation) {
    TOVTimeChart* c = Add({"#1"});
    c->SetControlSource("#12");
    const std::string saved = Save({c});
    ConnectStation();
    const auto spacingX = [&] { return c->MarkSource(0).IntervalCount; };
    const struct {
        const char* frames;
        std::function<bool()> done;
    } steps[] = {
        {"#12F100;#12Sxmax;", [&] { return c->ScaleT().Max == 100; }},
        {"#12F30;#12SXMIN;", [&] { return c->ScaleT().Min == 30 && c->WindowStart() == 30; }},
        {"#12F7;#12Sx min;#12F9;#12SxSpacing;", [&] { return spacingX() == 9 && c->ScaleT().Min == 30; }},
        {"#12F7;#12Sxminimum;", [&] { return c->ScaleT().Min == 7; }},
        {"#12F20;#12SyMin;", [&] { return c->YMin(1) == 20 && c->YMax(1) == 30; }},
        {"#12F50;#12SYMAX;", [&] { return c->YMin(1) == 20 && c->YMax(1) == 50; }},
        {"#12F2.9;#12Syspacing;", [&] { return c->MarkSource(1).IntervalCount == 2; }},
        {"#12F0;#12Syspacing;", [&] { return c->MarkSource(1).IntervalCount == 1; }},
        {"#12F5000;#12Sxspacing;", [&] { return spacingX() == TOVChart::MaxSpacing; }},
        {"#12F-1e308;#12Symin;#12F4;#12Sxspacing;", [&] { return spacingX() == 4 && c->YMin(1) == -1e308; }},
        {"#12F1e308;#12Symax;#12F5;#12Sxspacing;", [&] { return spacingX() == 5 && c->YMax(1) == 50; }},
    };
    for (const auto& s : steps) {
        Send(s.frames);
        EXPECT_TRUE(WaitFor(s.done, 3000)) << s.frames;
    }
    EXPECT_EQ(Save({c}), saved);

    // clear empties the curves and the time goes on; reset starts the time again.
    ASSERT_TRUE(WaitFor([&] { return !Xs(*c, 1).empty() && Xs(*c, 1).back() > 1; }));
    const double sent = Xs(*c, 1).back();
    Send("#12Sclear;");
    ASSERT_TRUE(WaitFor([&] { return !Xs(*c, 1).empty() && Xs(*c, 1).front() > sent; }, 3000));
    ZoomIn(*c);
    ASSERT_TRUE(c->Plot().IsZoomed());
    Send("#12SReset;");
    ASSERT_TRUE(WaitFor([&] { return !Xs(*c, 1).empty() && Xs(*c, 1).front() < 0.5; }, 3000));
    EXPECT_FALSE(c->Plot().IsZoomed());
    EXPECT_EQ(Window(c), (TPlotRange{7, 100}));
}

// A command arriving with a non-finite number changes nothing; the sender never waits: the
// command runs later, from the main thread's event loop.
TEST_F(TimeChartTest, NonFiniteArgumentsAreIgnored) {
    TOVTimeChart* c = Add({"#1"});
    TAttachedOVElement& control = c->ControlElement();
    for (const char* word : {"xmin", "xmax", "ymin", "ymax", "xspacing", "yspacing"}) {
        control.SetValue(std::numeric_limits<double>::infinity());
        control.SetValue(std::string(word));
        control.SetValue(std::nan(""));
        control.SetValue(std::string(word));
    }
    const auto spacingBefore = c->MarkSource(0).IntervalCount;
    control.SetValue(3.0);
    control.SetValue(std::string("xspacing"));
    EXPECT_EQ(c->MarkSource(0).IntervalCount, spacingBefore)
        << "the command waits for the main thread's event loop";
    ASSERT_TRUE(WaitFor([&] { return c->MarkSource(0).IntervalCount == 3; }));
    EXPECT_EQ(c->ScaleT(), (TChartRange{0, 20, 20}));
    EXPECT_EQ(c->YMin(1), 0);
    EXPECT_EQ(c->YMax(1), 10);
    EXPECT_EQ(c->MarkSource(1).IntervalCount, 5);
}

// Date mode stamps samples with the UTC clock and shows the marks in local time.
TEST_F(TimeChartTest, DateModeShowsClockTimes) {
    TOVTimeChart* c = Add({"#1"});
    Tick(c, 1);
    c->SetUseTimeDate(true);
    EXPECT_TRUE(Xs(*c, 1).empty());
    const double now = double(QDateTime::currentMSecsSinceEpoch()) / 1000;
    EXPECT_NEAR(c->StartDateTime(), now, 5);
    EXPECT_EQ(c->Plot().ExtentX(), (TPlotRange{c->StartDateTime(), c->StartDateTime() + 20}));
    c->SampleTick(0);
    c->UpdateDisplay();
    ASSERT_EQ(Xs(*c, 1).size(), 1u);
    EXPECT_NEAR(Xs(*c, 1)[0], now, 5);
    c->Plot().grab();
    const std::vector<TChartMark>& marks = c->Plot().ShownMarks(0);
    ASSERT_FALSE(marks.empty());
    for (const TChartMark& m : marks)
        EXPECT_TRUE(std::regex_match(m.Text, std::regex(R"(\d\d\.\d\d)"))) << m.Text;
    c->SetUseTimeDate(false);
    EXPECT_EQ(c->Plot().ExtentX(), (TPlotRange{0, 20}));
}

// Curves keep at most MaxPoints points: one point over the limit drops the oldest PrunePoints.
TEST_F(TimeChartTest, LongCurvesLoseTheirOldestPoints) {
    TOVTimeChart* c = Add({"#1"});
    for (std::size_t i = 0; i < TOVChart::MaxPoints; ++i)
        c->Plot().AddPoint(0, double(i), 0);
    Tick(c, 1e5);
    ASSERT_EQ(Xs(*c, 1).size(), TOVChart::MaxPoints + 1 - TOVChart::PrunePoints);
    EXPECT_EQ(Xs(*c, 1).front(), double(TOVChart::PrunePoints));
    EXPECT_EQ(Xs(*c, 1).back(), 1e5);
}

TEST_F(TimeChartTest, YAxesShareThePlotAndCurvesFollowTheirAxis) {
    TOVTimeChart* c = Add({"#1", "#2", "#3"});
    c->SetAxisQty(2);
    SetItem(c, 2, &TOVChart::SetAxisYMax, 100.0);
    SetItem(c, 3, &TOVChart::SetCurveAxis, 2);
    SetItem(c, 2, &TOVChart::SetCurveAxis, 7);
    EXPECT_EQ(c->Plot().Series(2).AxisY, 2);
    EXPECT_EQ(c->Plot().Series(1).AxisY, 1) << "an axis not in use counts as 1";
    EXPECT_TRUE(c->Plot().Axis(2).Visible);
    EXPECT_FALSE(c->Plot().Axis(3).Visible);

    // On axis 2 (0..100) the value 80 stands where 8 stands on axis 1 (0..10).
    Terminal->Kanal[1].Value = 8;
    Terminal->Kanal[3].Value = 80;
    CompileAndInit();
    Tick(c, 5);
    EXPECT_EQ(c->Plot().ToPixel(2, 5, 80), c->Plot().ToPixel(1, 5, 8));
    const QPoint p = c->Plot().ToPixel(1, 5, 8);
    EXPECT_EQ(PlotPixel(*c, p), TOVChart::CurveColors[2]) << "curve 3 drawn over curve 1";
    EXPECT_EQ(c->Plot().ShownMarks(2).back().Text, "100");
    EXPECT_EQ(c->Plot().ShownMarks(1).back().Text, "10");

    c->SetAxisQty(1);
    EXPECT_EQ(c->Plot().Series(2).AxisY, 1);
    c->SetAxisQty(2);
    TFileLoad::CurrentItemIndex = 3;
    EXPECT_EQ(c->GetCurveAxis(), 1) << "stays on axis 1";
    SetItem(c, 4, &TOVChart::SetAxisYSpacing, 2);
    EXPECT_EQ(c->MarkSource(4).IntervalCount, 5) << "axis 4 is not in use";
}

// Mark texts: the axis' decimals, padded when fixed, one more per tenfold zoom.
TEST_F(TimeChartTest, MarkTextsFollowTheAxisDecimals) {
    TOVTimeChart* c = Add({"#1"});
    SetItem(c, 1, &TOVChart::SetDecimal, 1);
    SetItem(c, 1, &TOVChart::SetFixDecimal, true);
    const TFixedIntervalChartSource& y = c->MarkSource(1);
    EXPECT_EQ(c->FormatMark(y, 2, 1), "2.0");
    EXPECT_EQ(c->FormatMark(y, 2.5, 1), "2.5");
    EXPECT_EQ(c->FormatMark(y, 2, 10), "2.00");
    EXPECT_EQ(c->FormatMark(y, 2.05, 10), "2.05");
    EXPECT_EQ(c->FormatMark(y, 2.123, 10), "2.12") << "cut, not rounded";
    EXPECT_EQ(c->FormatMark(c->MarkSource(0), 2.5, 1), "2.5") << "the X axis keeps its own decimals";
    EXPECT_EQ(c->FormatMark(c->MarkSource(2), 2.5, 1), "") << "axis 2 is not in use";
    SetUserDecimalMark(',');
    EXPECT_EQ(c->FormatMark(y, 2, 1), "2,0");
    SetUserDecimalMark('.');

    c->Plot().grab();
    std::vector<std::string> texts;
    for (const TChartMark& m : c->Plot().ShownMarks(1))
        texts.push_back(m.Text);
    EXPECT_EQ(texts, (std::vector<std::string>{"0.0", "2.0", "4.0", "6.0", "8.0", "10.0"}));
}

TEST_F(TimeChartTest, TitleAndLayout) {
    TOVTimeChart* c = Add({"#1"});
    const int fw = c->GetFrameWidth();
    EXPECT_TRUE(c->TitleLabel().isHidden());
    EXPECT_EQ(c->Plot().geometry(), QRect(fw, fw, 300 - 2 * fw, 200 - 2 * fw));
    c->SetName("Druck");
    c->SetUnit("bar und mehr");
    EXPECT_EQ(c->GetUnit(), "bar und me");
    c->SetShowName(true);
    const int h = c->TitleHeight();
    EXPECT_GT(h, 0);
    EXPECT_EQ(c->TitleLabel().Caption(), "Druck");
    EXPECT_EQ(c->Plot().geometry(), QRect(fw, fw + h + 5, 300 - 2 * fw, 200 - 2 * fw - h - 6));
    c->SetShowUnit(true);
    EXPECT_EQ(c->TitleLabel().Caption(), "Druck in bar und me");
    c->SetShowName(false);
    c->SetUnit("");
    EXPECT_FALSE(c->TitleLabel().isHidden());
    EXPECT_EQ(c->TitleLabel().Caption(), "");
    c->SetFrameWidth(2);
    EXPECT_EQ(c->TitleLabel().geometry(), QRect(8, 5, 300 - 4 - 6, h));
}

TEST_F(TimeChartTest, CompileStateCountsEveryCurveInUse) {
    using insttest::StateCase;
    const StateCase cases[] = {
        {"#1", "#2", false, CompiledFrameColor}, {"", "", false, InactiveFrameColor},
        {"#1", "", false, CompiledFrameColor},   {"#1 +", "#2", false, ErrorFrameColor},
        {"#1", "#2 +", false, ErrorFrameColor},  {"#1", "#2", true, InactiveFrameColor},
    };
    ExpectCompileStates(cases, [&](const char* in, const char* out) { return Add({in, out}); });
}

} // namespace
