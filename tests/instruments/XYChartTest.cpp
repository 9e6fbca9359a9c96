#include "instruments/uOVXYChart.h"
#include "tests/instruments/ChartFixture.h"

namespace {

using charttest::ChartTest;
using testsupport::WaitFor;

class XYChartTest : public ChartTest {
protected:
    // An XY chart on X source x whose curve n reads ys[n - 1].
    TOVXYChart* Add(const char* x, std::initializer_list<const char*> ys) {
        TOVXYChart* c = TOVXYChart::ElemCreate();
        c->SetSource(x);
        c->SetCurveQty(int(ys.size()));
        int n = 1;
        for (const char* y : ys)
            SetItem(c, n++, &TOVChart::SetCurveSource, std::string(y));
        return c;
    }
    static std::vector<std::pair<double, double>> CurvePoints(TOVChart& c, int curve) {
        std::vector<std::pair<double, double>> points;
        for (std::size_t i = 0; i < Xs(c, curve).size(); ++i)
            points.emplace_back(Xs(c, curve)[i], Ys(c, curve)[i]);
        return points;
    }
};

using Points = std::vector<std::pair<double, double>>;

// A point per curve is added whenever X arrives, at the curves' last Y; a Y alone adds nothing.
// Curves on a second Y axis (0..100) stand where their value falls on that axis.
TEST_F(XYChartTest, PointsComeOnlyWithX) {
    TOVXYChart* c = Add("#1", {"#2", "#3", "#2 + #3"});
    c->SetAxisQty(2);
    SetItem(c, 2, &TOVChart::SetAxisYMax, 100.0);
    SetItem(c, 2, &TOVChart::SetCurveAxis, 2);
    ConnectStation();

    Send("#2F5;#3F80;#1F1;");
    ASSERT_TRUE(WaitFor([&] { return Xs(*c, 3).size() == 1; }));
    EXPECT_EQ(CurvePoints(*c, 1), (Points{{1, 5}}));
    EXPECT_EQ(CurvePoints(*c, 2), (Points{{1, 80}}));
    EXPECT_EQ(CurvePoints(*c, 3), (Points{{1, 85}}));

    Send("#2F7;");
    ASSERT_TRUE(WaitQuietly([&] { return Value(2) == 7; }));
    TOVElement::RefreshAll();
    EXPECT_EQ(Xs(*c, 1).size(), 1u) << "a new Y alone adds nothing";
    Send("#1F1;#1F2;");
    ASSERT_TRUE(WaitFor([&] { return Xs(*c, 1).size() == 3; }));
    EXPECT_EQ(CurvePoints(*c, 1), (Points{{1, 5}, {1, 7}, {2, 7}}));

    // Curve 2 on axis 2: 80 of 0..100 stands where 8 of 0..10 would on axis 1.
    EXPECT_EQ(c->Plot().ToPixel(2, 2, 80), c->Plot().ToPixel(1, 2, 8));
    EXPECT_EQ(PlotPixel(*c, c->Plot().ToPixel(2, 2, 80)), TOVChart::CurveColors[1]);
    EXPECT_EQ(PlotPixel(*c, c->Plot().ToPixel(1, 2, 7)), TOVChart::CurveColors[0]);
    // The XY chart's Y marks keep the grid of 0..10: axis 2 shows 0, 20 .. 100.
    EXPECT_EQ(c->Plot().ShownMarks(2).front().Text, "0");
    EXPECT_EQ(c->Plot().ShownMarks(2).back().Text, "100");
}

// More than 1000 X values between two heartbeats: the rest is dropped and the receive-loss
// notice shows.
TEST_F(XYChartTest, ABurstBeyondTheBufferRaisesTheReceiveLossNotice) {
    TOVXYChart* c = Add("#1", {"#2"});
    ConnectStation();
    std::string frames;
    for (int i = 1; i <= 1200; ++i)
        frames += "#1F" + std::to_string(i) + ";";
    Send(frames);
    ASSERT_TRUE(WaitQuietly([&] { return Value(1) == 1200; }));
    EXPECT_TRUE(NotifyFlags.RecvLoss);
    terminal->HeartbeatTimer();
    EXPECT_TRUE(window.receiveLossShown);
    ASSERT_EQ(Xs(*c, 1).size(), std::size_t(TOVXYChart::SampleCapacity - 1));
    EXPECT_EQ(Xs(*c, 1).front(), 1);
    EXPECT_EQ(Xs(*c, 1).back(), 999);
}

// Reset and the reset command empty the curves and bring the X axis back to its range, even
// from a zoomed view; clear only empties.
TEST_F(XYChartTest, ResetClearAndRangeCommands) {
    TOVXYChart* c = Add("#1", {"#2"});
    c->SetControlSource("#12");
    ConnectStation();
    Send("#1F3;#1F4;");
    ASSERT_TRUE(WaitFor([&] { return Xs(*c, 1).size() == 2; }));
    ZoomIn(*c);
    ASSERT_TRUE(c->Plot().IsZoomed());
    c->ResetValue();
    EXPECT_TRUE(Xs(*c, 1).empty());
    EXPECT_FALSE(c->Plot().IsZoomed());
    EXPECT_EQ(c->Plot().ViewX(), (TPlotRange{0, 20}));

    const struct {
        const char* frames;
        std::function<bool()> done;
    } steps[] = {
        {"#12F50;#12SxMax;",
         [&] {
             return c->Plot().ExtentX() == TPlotRange{0, 50};
         }},
        {"#12F60;#12Sxmin;",
         [&] {
             return c->Plot().ExtentX() == TPlotRange{60, 110};
         }},
        {"#12F20;#12Symin;", [&] { return c->YMin(1) == 20 && c->YMax(1) == 30; }},
        {"#1F5;",
         [&] {
             return CurvePoints(*c, 1) == Points{{5, 0}};
         }},
        {"#12SCLEAR;", [&] { return Xs(*c, 1).empty(); }},
        {"#1F6;",
         [&] {
             return CurvePoints(*c, 1) == Points{{6, 0}};
         }},
    };
    for (const auto& s : steps) {
        Send(s.frames);
        EXPECT_TRUE(WaitFor(s.done, 3000)) << s.frames;
    }
    ZoomIn(*c);
    Send("#12Sreset;");
    ASSERT_TRUE(WaitFor([&] { return !c->Plot().IsZoomed() && Xs(*c, 1).empty(); }, 3000));
    EXPECT_EQ(c->Plot().ViewX(), (TPlotRange{60, 110}));
    EXPECT_EQ(c->YMin(1), 20) << "the Y range stays";
    // The X marks lie on the grid of the X range.
    c->Plot().grab();
    EXPECT_EQ(c->Plot().ShownMarks(0).front().Text, "60");
}

// A clear or reset removes only the points that came before it, also when the points after it
// arrive in the same write and reach the chart before the command runs.
TEST_F(XYChartTest, ClearAndResetKeepThePointsSentAfterThem) {
    TOVXYChart* c = Add("#1", {"#2"});
    c->SetControlSource("#13");
    ConnectStation();
    auto points = [](int from, int to) {
        std::string s;
        for (int i = from; i <= to; ++i)
            s += "#2F" + std::to_string(i) + ";#1F" + std::to_string(i) + ";";
        return s;
    };
    const struct {
        std::string frames;
        int first;
        int last;
    } cases[] = {
        {"#13Sreset;" + points(1, 300), 1, 300},
        {points(1, 5) + "#13Sclear;" + points(6, 10), 6, 10},
        {points(1, 5) + "#13Sreset;" + points(6, 300) + "#13SClear;" + points(301, 310), 301, 310},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.last);
        c->ResetValue();
        Send(k.frames);
        // Every frame is in before the main thread runs the command.
        ASSERT_TRUE(WaitQuietly([&] { return Value(1) == k.last; }));
        std::vector<double> expected;
        for (int i = k.first; i <= k.last; ++i)
            expected.push_back(i);
        EXPECT_TRUE(WaitFor([&] { return Xs(*c, 1) == expected; }, 3000)) << Xs(*c, 1).size() << " points";
        EXPECT_EQ(Ys(*c, 1), expected);
    }
}

TEST_F(XYChartTest, LineVisibleSwitchesTheLinesOfEveryCurve) {
    TOVXYChart* c = Add("#1", {"#2", "#2"});
    for (auto [x, y] : {std::pair{2.0, 2.0}, {18.0, 8.0}})
        for (int i = 0; i < 2; ++i)
            c->Plot().AddPoint(i, x, y);
    const QPoint middle = c->Plot().ToPixel(1, 10, 5);
    EXPECT_TRUE(ColourNear(*c, middle, TOVChart::CurveColors[1]));
    c->SetLineVisible(false);
    EXPECT_FALSE(c->GetLineVisible());
    EXPECT_FALSE(c->Plot().Series(9).LineVisible);
    EXPECT_FALSE(ColourNear(*c, middle, TOVChart::CurveColors[1]));
    EXPECT_FALSE(ColourNear(*c, middle, TOVChart::CurveColors[0]));
    EXPECT_EQ(PlotPixel(*c, c->Plot().ToPixel(1, 18, 8)), TOVChart::CurveColors[1]);
}

// Each curve keeps its newest MaxPoints points.
TEST_F(XYChartTest, LongCurvesLoseTheirOldestPoints) {
    TOVXYChart* c = Add("#1", {"#2"});
    for (std::size_t i = 0; i < TOVChart::MaxPoints; ++i)
        c->Plot().AddPoint(0, double(i % 100), 0);
    c->SetValue(-1.0);
    c->UpdateDisplay();
    EXPECT_EQ(Xs(*c, 1).size(), TOVChart::MaxPoints + 1 - TOVChart::PrunePoints);
    EXPECT_EQ(Xs(*c, 1).back(), -1);
}

TEST_F(XYChartTest, CompileStateNeedsXCompiled) {
    using insttest::StateCase;
    const StateCase cases[] = {
        {"#1", "#2", false, CompiledFrameColor}, {"", "", false, InactiveFrameColor},
        {"#1", "", false, CompiledFrameColor},   {"", "#2", false, ErrorFrameColor},
        {"#1 +", "#2", false, ErrorFrameColor},  {"#1", "#2 +", false, ErrorFrameColor},
        {"#1", "#2", true, InactiveFrameColor},
    };
    ExpectCompileStates(cases, [&](const char* x, const char* y) { return Add(x, {y}); });
}

} // namespace
