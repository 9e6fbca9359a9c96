#pragma once

#include "instruments/uFixedIntervalChartSource.h"
#include "platform/uColors.h"
#include "platform/uFont.h"

#include <QFont>
#include <QLine>
#include <QPoint>
#include <QRect>
#include <QWidget>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class QPainter;

// A range of one axis of the plot.
struct TPlotRange {
    double Min = 0;
    double Max = 1;

    double Width() const { return Max - Min; }
    // Finite, with a positive finite width.
    bool Valid() const;
    bool operator==(const TPlotRange&) const = default;
};

// One curve: points (X, Y) in the order they were added, drawn against the bottom axis and one
// of the Y axes, as a line through the points and a 2 x 2 pointer at each point.
struct TPlotSeries {
    std::vector<double> X;
    std::vector<double> Y;
    TColor Color = clBlack;
    int LineWidth = 1;
    bool Active = true;
    int AxisY = 1; // 1..YAxisCount
    bool LineVisible = true;
    bool PointsVisible = true;
    // X never fell: the visible points are found by binary search and drawn reduced per pixel
    // column. Cleared by the first point whose X is below its predecessor's or not finite.
    bool Rising = true;
};

// The bottom axis (index 0) or one of the Y axes (1..YAxisCount). A Y axis maps its values onto
// the plot's vertical scale by value * Scale + Offset.
struct TPlotAxis {
    bool Visible = true;
    bool Left = true; // Y axes: on the left of the plot, else on the right
    bool Grid = false;
    bool AxisLine = true;
    TColor Color = clBlack; // ticks and axis line
    TColor GridColor = clGray;
    std::string Title;
    bool TitleVisible = false;
    TFontData MarkFont;
    TFontData TitleFont;
    // The marks of the visible range in axis units; none when unset.
    std::function<std::vector<TChartMark>(double lo, double hi)> Marks;
    double Scale = 1;
    double Offset = 0;
};

// The plot of the charts: painted with QPainter from plain arrays, knowing no instrument. Every
// Y axis shares the vertical scale of the view; a curve whose X never falls is drawn from the
// points of each pixel column reduced to their first, lowest, highest and last value, so that
// 100,000s of points redraw in a few milliseconds.
//
// The user zooms with a left drag (a rectangle), with Ctrl + wheel (by WheelZoomFactor per notch,
// around the pointer), pans with a right drag (Ctrl + right drag: horizontally only), and restores
// the full extent with a left click. At creation the bottom axis and Y axis 1 are shown, with
// grid lines. Main thread only; the owner calls update() after changing data or settings.
class TPlotWidget : public QWidget {
public:
    static constexpr int SeriesCount = 10;
    static constexpr int YAxisCount = 6;
    static constexpr double WheelZoomFactor = 0.75;
    static constexpr int ZoomFrameWidth = 2;
    static constexpr int TickLength = 4;
    // A left press and release closer than this is a click.
    static constexpr int ClickSlop = 3;

    explicit TPlotWidget(QWidget* parent);

    TPlotSeries& Series(int index) { return series[std::size_t(ClampSeries(index))]; }
    const TPlotSeries& Series(int index) const { return series[std::size_t(ClampSeries(index))]; }
    TPlotAxis& Axis(int g) { return axes[std::size_t(ClampAxis(g))]; }
    const TPlotAxis& Axis(int g) const { return axes[std::size_t(ClampAxis(g))]; }

    void AddPoint(int index, double x, double y);
    void ClearSeries(int index);
    // Drops the n oldest points.
    void DeleteOldest(int index, std::size_t n);

    TColor ChartColor() const { return chartColor; }
    void SetChartColor(TColor c);
    TColor BackColor() const { return backColor; }
    void SetBackColor(TColor c);

    // The full extent: what the view shows unless the user zoomed or panned. An invalid range
    // is refused.
    void SetExtent(const TPlotRange& x, const TPlotRange& y);
    const TPlotRange& ExtentX() const { return extentX; }
    const TPlotRange& ExtentY() const { return extentY; }
    // What is shown.
    const TPlotRange& ViewX() const { return zoomed ? viewX : extentX; }
    const TPlotRange& ViewY() const { return zoomed ? viewY : extentY; }
    bool IsZoomed() const { return zoomed; }
    // Back to the full extent.
    void ZoomFull();
    // A view of the user's own; refused when invalid.
    void SetView(const TPlotRange& x, const TPlotRange& y);

    // The plotting area inside the axes, laid out for the current size and marks.
    QRect PlotRect();
    // The pixel of a point against Y axis g (1..YAxisCount) in the current view.
    QPoint ToPixel(int g, double x, double y);
    // The marks the last paint showed on axis g (texts hidden as overlapping are left out).
    const std::vector<TChartMark>& ShownMarks(int g) const { return layout.shown[std::size_t(ClampAxis(g))]; }

    // Paints the whole plot: background, grid, curves, axes, marks and titles.
    void Render(QPainter& p);

    // After a gesture of the user changed what the plot shows: the zoom rectangle, the view.
    std::function<void()> OnUserChange;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    struct TAxisLayout {
        std::vector<TChartMark> marks;
        QFont markFont;
        QFont titleFont;
        int labelWidth = 0;  // widest mark text
        int labelHeight = 0; // mark font line height
        int titleHeight = 0; // 0 without a title
        int lineX = 0;       // Y axes: where the axis line stands
    };
    struct TLayout {
        TAxisLayout axis[YAxisCount + 1];
        std::vector<TChartMark> shown[YAxisCount + 1];
        QRect plot;
    };

    static int ClampSeries(int index) {
        return index < 0 ? 0 : index >= SeriesCount ? SeriesCount - 1 : index;
    }
    static int ClampAxis(int g) { return g < 0 ? 0 : g > YAxisCount ? YAxisCount : g; }

    void Layout();
    void UserChanged();
    // The axis' visible range in its own units; false when it has none.
    bool AxisRange(int g, double& lo, double& hi) const;
    double PixelX(double x) const;
    double PixelY(int g, double y) const;
    double ValueX(double px) const;
    double ValueY(double py) const;

    void DrawGrid(QPainter& p);
    void DrawSeries(QPainter& p, const TPlotSeries& s);
    void DrawRising(QPainter& p, const TPlotSeries& s);
    void DrawScattered(QPainter& p, const TPlotSeries& s);
    void DrawAxes(QPainter& p);
    void DrawXAxis(QPainter& p);
    void DrawYAxis(QPainter& p, int g);

    TPlotSeries series[SeriesCount];
    TPlotAxis axes[YAxisCount + 1];
    TColor chartColor = 0xF0F0F0;
    TColor backColor = clWhite;
    TPlotRange extentX{0, 1};
    TPlotRange extentY{0, 1};
    TPlotRange viewX{0, 1};
    TPlotRange viewY{0, 1};
    bool zoomed = false;
    TLayout layout;

    // Mouse gestures.
    enum class TDrag { None, Zoom, Pan, PanHorizontal };
    TDrag drag = TDrag::None;
    QPoint dragStart;
    QPoint dragNow;
    TPlotRange dragViewX;
    TPlotRange dragViewY;

    // Drawing scratch, kept between paints.
    std::vector<QPoint> polyline;
    std::vector<QLine> joins;
    std::vector<QRect> spans;
    std::vector<std::uint8_t> occupied;
};
