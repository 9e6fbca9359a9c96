#include "instruments/uPlotWidget.h"

#include <QImage>
#include <QTest>
#include <QWheelEvent>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

constexpr TColor Curve = 0x0000C0; // dark red
constexpr TColor Other = 0xC00000; // dark blue

// A plot of 300 x 200 with one curve and no mark texts, so that the plot fills it but for the
// margins the axes need.
class PlotWidgetTest : public testing::Test {
protected:
    void SetUp() override {
        plot.resize(300, 200);
        plot.SetExtent({0, 1000}, {0, 1});
        TPlotSeries& s = plot.Series(0);
        s.Color = Curve;
        s.PointsVisible = false;
    }

    QImage Shot() { return plot.grab().toImage(); }
    TColor At(const QImage& image, QPoint p) { return FromQColor(image.pixelColor(p)); }
    // Whether the curve's colour is anywhere in column x between rows top and bottom.
    bool CurveInColumn(const QImage& image, int x, int top, int bottom, TColor colour = Curve) {
        for (int y = top; y <= bottom; ++y)
            if (At(image, {x, y}) == colour) return true;
        return false;
    }

    TPlotWidget plot{nullptr};
};

// 100,000 points over 300 pixels: every column still shows the lowest and the highest of its
// points, so a square wave fills the plot and a single spike is not lost.
TEST_F(PlotWidgetTest, EachColumnShowsItsLowestAndHighestPoint) {
    for (int i = 0; i < 100000; ++i) {
        const double x = i * 0.01;
        const bool spike = i == 50030;
        plot.AddPoint(0, x, spike ? 1.0 : x < 400 ? i % 2 : 0.5);
    }
    EXPECT_TRUE(plot.Series(0).Rising);
    const QRect r = plot.PlotRect();
    const QImage image = Shot();
    for (int x : {r.left() + 5, r.left() + 40, plot.ToPixel(1, 300, 0).x()}) {
        EXPECT_EQ(At(image, {x, plot.ToPixel(1, 0, 0).y()}), Curve) << x;
        EXPECT_EQ(At(image, {x, plot.ToPixel(1, 0, 1).y()}), Curve) << x;
        EXPECT_EQ(At(image, {x, plot.ToPixel(1, 0, 0.5).y()}), Curve) << x;
    }
    const QPoint spike = plot.ToPixel(1, 500.3, 1);
    EXPECT_EQ(At(image, spike), Curve);
    EXPECT_NE(At(image, {spike.x() + 3, spike.y()}), Curve);
    EXPECT_NE(At(image, {plot.ToPixel(1, 700, 0).x(), spike.y()}), Curve);
}

// Zoomed into the middle of a line of two points, the line still crosses the whole view: the
// points beyond the view on both sides take part.
TEST_F(PlotWidgetTest, ALineCrossesAViewBetweenItsPoints) {
    plot.AddPoint(0, 0, 0);
    plot.AddPoint(0, 1000, 1);
    plot.SetView({400, 600}, {0, 1});
    const QImage image = Shot();
    for (double v : {400.0, 500.0, 600.0}) {
        const QPoint p = plot.ToPixel(1, v, v / 1000);
        EXPECT_TRUE(CurveInColumn(image, p.x(), p.y() - 1, p.y() + 1)) << v;
    }
}

// A missing value (NaN) breaks the line; points in any order are drawn in their order; without
// a line only the 2 x 2 pointers show.
TEST_F(PlotWidgetTest, GapsScatteredPointsAndPointersOnly) {
    for (double x : {0.0, 100.0, 200.0, 300.0})
        plot.AddPoint(0, x, x == 200 ? std::numeric_limits<double>::quiet_NaN() : 0.2);
    TPlotSeries& xy = plot.Series(1);
    xy.Color = Other;
    for (auto [x, y] : {std::pair{900.0, 0.9}, {600.0, 0.9}, {600.0, 0.6}})
        plot.AddPoint(1, x, y);
    EXPECT_FALSE(xy.Rising);
    QImage image = Shot();
    const int row = plot.ToPixel(1, 0, 0.2).y();
    EXPECT_EQ(At(image, plot.ToPixel(1, 50, 0.2)), Curve);
    EXPECT_NE(At(image, {plot.ToPixel(1, 200, 0).x(), row}), Curve) << "gap around the missing value";
    EXPECT_EQ(At(image, plot.ToPixel(1, 750, 0.9)), Other);
    EXPECT_EQ(At(image, plot.ToPixel(1, 600, 0.75)), Other);

    xy.LineVisible = false;
    xy.PointsVisible = true;
    image = Shot();
    EXPECT_NE(At(image, plot.ToPixel(1, 750, 0.9)), Other);
    const QPoint p = plot.ToPixel(1, 600, 0.6);
    for (QPoint d : {QPoint(0, 0), QPoint(-1, 0), QPoint(0, -1), QPoint(-1, -1)})
        EXPECT_EQ(At(image, p + d), Other);
    EXPECT_NE(At(image, p + QPoint(1, 0)), Other);
    EXPECT_NE(At(image, p + QPoint(-2, 0)), Other);
}

TEST_F(PlotWidgetTest, DragZoomsClickRestoresWheelZoomsRightDragPans) {
    plot.SetExtent({0, 100}, {0, 1});
    const QRect r = plot.PlotRect();
    const QPoint from(r.left() + r.width() / 4, r.top() + r.height() / 4);
    const QPoint to(r.left() + r.width() / 2, r.top() + r.height() / 2);
    QTest::mousePress(&plot, Qt::LeftButton, {}, from);
    QTest::mouseMove(&plot, to);
    QTest::mouseRelease(&plot, Qt::LeftButton, {}, to);
    ASSERT_TRUE(plot.IsZoomed());
    EXPECT_NEAR(plot.ViewX().Min, 25, 1);
    EXPECT_NEAR(plot.ViewX().Max, 50, 1);
    EXPECT_NEAR(plot.ViewY().Min, 0.5, 0.02);
    EXPECT_NEAR(plot.ViewY().Max, 0.75, 0.02);

    QTest::mouseClick(&plot, Qt::LeftButton, {}, to);
    EXPECT_FALSE(plot.IsZoomed());
    EXPECT_EQ(plot.ViewX(), (TPlotRange{0, 100}));

    // Ctrl + wheel: three quarters of the range per notch, around the pointer.
    const QPoint centre = r.center();
    const double cx = plot.ViewX().Min + (centre.x() - r.left()) * 100.0 / (r.width() - 1);
    QWheelEvent plain(centre, plot.mapToGlobal(centre), {}, {0, 120}, Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(&plot, &plain);
    EXPECT_FALSE(plot.IsZoomed());
    QWheelEvent ctrl(centre, plot.mapToGlobal(centre), {}, {0, 120}, Qt::NoButton, Qt::ControlModifier,
                     Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(&plot, &ctrl);
    ASSERT_TRUE(plot.IsZoomed());
    EXPECT_NEAR(plot.ViewX().Width(), 75, 1e-9);
    EXPECT_NEAR(plot.ViewX().Min, cx - cx * 0.75, 1e-9);

    // Right drag pans both ways; with Ctrl only sideways.
    const TPlotRange x0 = plot.ViewX();
    const TPlotRange y0 = plot.ViewY();
    QTest::mousePress(&plot, Qt::RightButton, {}, centre);
    QTest::mouseMove(&plot, centre + QPoint(20, 10));
    QTest::mouseRelease(&plot, Qt::RightButton, {}, centre + QPoint(20, 10));
    EXPECT_LT(plot.ViewX().Min, x0.Min);
    EXPECT_GT(plot.ViewY().Min, y0.Min);
    EXPECT_NEAR(plot.ViewX().Width(), x0.Width(), 1e-9);
    const TPlotRange x1 = plot.ViewX();
    const TPlotRange y1 = plot.ViewY();
    QTest::mousePress(&plot, Qt::RightButton, Qt::ControlModifier, centre);
    QTest::mouseMove(&plot, centre + QPoint(-20, 10));
    QTest::mouseRelease(&plot, Qt::RightButton, Qt::ControlModifier, centre + QPoint(-20, 10));
    EXPECT_GT(plot.ViewX().Min, x1.Min);
    EXPECT_EQ(plot.ViewY(), y1);

    // A new extent does not disturb the user's view; restoring shows it.
    plot.SetExtent({100, 200}, {0, 1});
    EXPECT_EQ(plot.ViewY(), y1);
    plot.ZoomFull();
    EXPECT_EQ(plot.ViewX(), (TPlotRange{100, 200}));
}

// Each Y axis maps its own range onto the plot's height; left axes stand side by side outward,
// a right axis on the right; mark texts that would overlap are left out.
TEST_F(PlotWidgetTest, SeveralYAxesShareThePlotHeight) {
    auto marks = [](double step) {
        return [step](double lo, double hi) {
            std::vector<TChartMark> m;
            for (double v = std::ceil(lo / step) * step; v <= hi + 1e-9; v += step)
                m.push_back({v, std::to_string(int(std::lround(v)))});
            return m;
        };
    };
    plot.Axis(0).Marks = marks(100);
    for (int g = 1; g <= 3; ++g) {
        TPlotAxis& a = plot.Axis(g);
        a.Visible = true;
        a.Scale = 1.0 / (g * 100);
        a.Marks = marks(g * 20);
    }
    plot.Axis(3).Left = false;
    plot.Axis(3).Marks = marks(1);
    plot.Series(0).AxisY = 2;
    plot.AddPoint(0, 0, 100);
    plot.AddPoint(0, 1000, 100);
    const QImage image = Shot();
    const QRect r = plot.PlotRect();
    EXPECT_TRUE(
        CurveInColumn(image, r.center().x(), r.top() + r.height() / 2 - 1, r.top() + r.height() / 2 + 1));
    EXPECT_EQ(plot.ToPixel(2, 0, 100).y(), plot.ToPixel(1, 0, 50).y());
    // Axis 2's line stands left of axis 1's, axis 3's right of the plot.
    auto inkIn = [&](int x) { return CurveInColumn(image, x, r.top() + 5, r.bottom() - 5, clBlack); };
    EXPECT_TRUE(inkIn(r.left() - 1));
    EXPECT_TRUE(inkIn(r.right() + 1));
    EXPECT_GT(r.left(), 40);
    ASSERT_FALSE(plot.ShownMarks(1).empty());
    EXPECT_EQ(plot.ShownMarks(1).back().Text, "100");
    EXPECT_EQ(plot.ShownMarks(2).back().Text, "200");
    // 300 marks on axis 3 over 180 pixels: far fewer are shown, in order.
    const std::vector<TChartMark>& shown = plot.ShownMarks(3);
    EXPECT_GT(shown.size(), 3u);
    EXPECT_LT(shown.size(), 30u);
}

} // namespace
