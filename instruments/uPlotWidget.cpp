/*
 * Implements the plot by storing series as plain X/Y arrays and showing either the extent or, once
 * zoomed, the user's view. Layout asks each visible axis for its marks, measures their texts and
 * titles, and from these sizes places the plot rectangle and stacks the Y axis lines outward from
 * it. PixelX, PixelY, ValueX and ValueY all read layout.plot from the last Layout, so every public
 * entry that converts coordinates calls Layout first. Render lays out, then paints the background,
 * grid, clipped series, axes and any zoom frame in that order. Mouse and wheel gestures change the
 * view through SetView and report through UserChanged.
 */
#include "instruments/uPlotWidget.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>
#include <algorithm>
#include <climits>
#include <cmath>

namespace {

// Pixels left between the tick, the mark texts and the title.
constexpr int Gap = 2;
// Pixel coordinates are kept within this, so far-off points still convert to int and clip.
constexpr double PixelLimit = 1e7;

// Rounds half up. Example: 2.5 gives 3, and -2.7 gives shifted -2.2, which int() truncates to -2;
// because -2.2 < -2 the result is -3.
int ToPixelInt(double v) {
    if (std::isnan(v)) v = 0;
    v = std::clamp(v, -PixelLimit, PixelLimit);
    // Nearest pixel; std::floor is slow on plain x86-64 builds.
    const double shifted = v + 0.5;
    const int i = int(shifted);
    return i - (shifted < i);
}

QPen LinePen(TColor c, int width) {
    // Width 0 is Qt's one-pixel cosmetic pen, its fastest path.
    QPen pen(ToQColor(c), width <= 1 ? 0 : width);
    pen.setCapStyle(Qt::FlatCap);
    pen.setJoinStyle(Qt::MiterJoin);
    return pen;
}

// The pixel distance from the first pixel to the last, so Min maps to left() and Max to right(). A
// width of 101 gives 100, and the minimum of 1 keeps the divisions from dividing by zero.
int Span(int pixels) {
    return std::max(1, pixels - 1);
}

} // namespace

bool TPlotRange::Valid() const {
    // The separate Width() check catches two finite ends whose difference overflows, such as
    // -1e308 and 1e308.
    return std::isfinite(Min) && std::isfinite(Max) && std::isfinite(Width()) && Width() > 0;
}

TPlotWidget::TPlotWidget(QWidget* parent) : QWidget(parent) {
    // Render fills the whole rect with chartColor, so Qt need not erase first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    axes[0].Grid = true;
    axes[1].Grid = true;
    for (int g = 2; g <= YAxisCount; ++g)
        axes[std::size_t(g)].Visible = false;
}

void TPlotWidget::AddPoint(int index, double x, double y) {
    TPlotSeries& s = Series(index);
    // An equal X keeps Rising and a NaN Y does not affect it. Once Rising is cleared, only
    // ClearSeries sets it again; DeleteOldest leaves it as it is.
    if (!std::isfinite(x) || (!s.X.empty() && x < s.X.back())) s.Rising = false;
    s.X.push_back(x);
    s.Y.push_back(y);
}

void TPlotWidget::ClearSeries(int index) {
    TPlotSeries& s = Series(index);
    s.X.clear();
    s.Y.clear();
    s.Rising = true;
}

void TPlotWidget::DeleteOldest(int index, std::size_t n) {
    TPlotSeries& s = Series(index);
    // An n beyond the size empties the series.
    n = std::min(n, s.X.size());
    s.X.erase(s.X.begin(), s.X.begin() + std::ptrdiff_t(n));
    s.Y.erase(s.Y.begin(), s.Y.begin() + std::ptrdiff_t(n));
}

void TPlotWidget::SetChartColor(TColor c) {
    chartColor = c;
    // Of no colour, the chart shows what lies under it.
    setAttribute(Qt::WA_OpaquePaintEvent, ToQColor(c).alpha() == 255);
    update();
}

void TPlotWidget::SetBackColor(TColor c) {
    backColor = c;
    update();
}

void TPlotWidget::SetExtent(const TPlotRange& x, const TPlotRange& y) {
    // If either range is invalid, neither is taken.
    if (!x.Valid() || !y.Valid()) return;
    extentX = x;
    extentY = y;
    update();
}

void TPlotWidget::ZoomFull() {
    // viewX and viewY stay stored but go unused until the next SetView.
    zoomed = false;
    update();
}

void TPlotWidget::SetView(const TPlotRange& x, const TPlotRange& y) {
    // Narrower than the doubles can tell apart is no view.
    auto usable = [](const TPlotRange& r) {
        // Example: 1e6 to 1e6+1e-7 has a width of 1e-7, below 1e-12 * 1e6 = 1e-6, so it is refused
        // and the view stays.
        return r.Valid() && r.Width() > 1e-12 * std::max({1.0, std::fabs(r.Min), std::fabs(r.Max)});
    };
    if (!usable(x) || !usable(y)) return;
    viewX = x;
    viewY = y;
    zoomed = true;
    update();
}

QRect TPlotWidget::PlotRect() {
    // Runs Layout on each call, which evaluates every visible axis' Marks callback.
    Layout();
    return layout.plot;
}

QPoint TPlotWidget::ToPixel(int g, double x, double y) {
    Layout();
    // A g of 0 or less is treated as Y axis 1.
    return {ToPixelInt(PixelX(x)), ToPixelInt(PixelY(ClampAxis(std::max(g, 1)), y))};
}

bool TPlotWidget::AxisRange(int g, double& lo, double& hi) const {
    if (g == 0) {
        lo = ViewX().Min;
        hi = ViewX().Max;
        return true;
    }
    const TPlotAxis& a = axes[std::size_t(g)];
    // Inverts value * Scale + Offset, so a zero Scale has no range. Example: Scale 2, Offset 10
    // and view 0..100 give -5..45. A negative Scale swaps the ends.
    if (a.Scale == 0 || !std::isfinite(a.Scale) || !std::isfinite(a.Offset)) return false;
    lo = (ViewY().Min - a.Offset) / a.Scale;
    hi = (ViewY().Max - a.Offset) / a.Scale;
    if (lo > hi) std::swap(lo, hi);
    return std::isfinite(lo) && std::isfinite(hi);
}

double TPlotWidget::PixelX(double x) const {
    const TPlotRange& v = ViewX();
    // Example: left 40, width 101 (Span 100), view 0..10; x=5 gives 90.
    return layout.plot.left() + (x - v.Min) / v.Width() * Span(layout.plot.width());
}

double TPlotWidget::PixelY(int g, double y) const {
    const TPlotAxis& a = axes[std::size_t(g)];
    const TPlotRange& v = ViewY();
    // Subtracted from bottom because pixel rows grow downward.
    return layout.plot.bottom() - (y * a.Scale + a.Offset - v.Min) / v.Width() * Span(layout.plot.height());
}

double TPlotWidget::ValueX(double px) const {
    const TPlotRange& v = ViewX();
    // The inverse of PixelX; it ignores any axis Scale and works in view units.
    return v.Min + (px - layout.plot.left()) / Span(layout.plot.width()) * v.Width();
}

double TPlotWidget::ValueY(double py) const {
    const TPlotRange& v = ViewY();
    return v.Min + (layout.plot.bottom() - py) / Span(layout.plot.height()) * v.Width();
}

// The first pass measures each visible axis and adds each Y axis' band to its side. The plot rect
// follows from those totals. The second pass stands each Y axis line one band further out, with
// lower g nearer the plot.
void TPlotWidget::Layout() {
    int leftTotal = 0;
    int rightTotal = 0;
    int yLabelHeight = 0;
    for (int g = 0; g <= YAxisCount; ++g) {
        const TPlotAxis& a = axes[std::size_t(g)];
        TAxisLayout& l = layout.axis[g];
        l.marks.clear();
        l.labelWidth = l.labelHeight = l.titleHeight = 0;
        if (!a.Visible) continue;
        double lo = 0;
        double hi = 0;
        // Marks come only when a callback is set and AxisRange succeeds; a hidden axis keeps no
        // marks and zero sizes.
        if (a.Marks && AxisRange(g, lo, hi)) l.marks = a.Marks(lo, hi);
        l.markFont = a.MarkFont.ToQFont();
        const QFontMetrics fm(l.markFont);
        l.labelHeight = fm.height();
        for (const TChartMark& m : l.marks)
            l.labelWidth = std::max(l.labelWidth, fm.horizontalAdvance(QString::fromStdString(m.Text)));
        if (a.TitleVisible) {
            l.titleFont = a.TitleFont.ToQFont();
            l.titleHeight = QFontMetrics(l.titleFont).height();
        }
        if (g == 0) continue;
        yLabelHeight = std::max(yLabelHeight, l.labelHeight);
        const int band =
            1 + TickLength + Gap + l.labelWidth + Gap + (l.titleHeight ? l.titleHeight + Gap : 0);
        (a.Left ? leftTotal : rightTotal) += band;
    }
    const TAxisLayout& x = layout.axis[0];
    // Leaves room for half of an X mark text centred on either edge of the plot.
    const int halfLabel = x.labelWidth / 2 + Gap;
    const int left = std::max(leftTotal, halfLabel);
    const int right = std::max(rightTotal, halfLabel);
    // Leaves room above the plot for half of a Y mark text centred on the top row.
    const int top = yLabelHeight / 2 + Gap;
    const int bottom = 1 + TickLength + Gap + x.labelHeight + (x.titleHeight ? x.titleHeight + Gap : 0) + Gap;
    // At least 1 x 1 on a tiny widget, so Span and the conversions stay finite.
    layout.plot = QRect(left, top, std::max(1, width() - left - right), std::max(1, height() - top - bottom));

    // The first axis on each side stands just outside the plot.
    int leftLine = layout.plot.left() - 1;
    int rightLine = layout.plot.right() + 1;
    for (int g = 1; g <= YAxisCount; ++g) {
        const TPlotAxis& a = axes[std::size_t(g)];
        TAxisLayout& l = layout.axis[g];
        if (!a.Visible) continue;
        const int band =
            1 + TickLength + Gap + l.labelWidth + Gap + (l.titleHeight ? l.titleHeight + Gap : 0);
        if (a.Left) {
            l.lineX = leftLine;
            leftLine -= band;
        } else {
            l.lineX = rightLine;
            rightLine += band;
        }
    }
}

void TPlotWidget::paintEvent(QPaintEvent*) {
    QPainter p(this);
    Render(p);
}

void TPlotWidget::Render(QPainter& p) {
    // Drawing reads layout, so layout is refreshed before anything is painted.
    Layout();
    const QRect& plot = layout.plot;
    p.fillRect(rect(), ToQColor(chartColor));
    p.fillRect(plot, ToQColor(backColor));
    DrawGrid(p);
    p.save();
    p.setClipRect(plot);
    // Clipped to the plot so that lines to points off the view stop at its edge. Axes are drawn
    // afterwards, on top.
    for (const TPlotSeries& s : series)
        if (s.Active && !s.X.empty()) DrawSeries(p, s);
    p.restore();
    DrawAxes(p);
    if (drag == TDrag::Zoom) {
        p.setPen(QPen(Qt::black, ZoomFrameWidth));
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRect(dragStart, dragNow).normalized());
    }
}

void TPlotWidget::DrawGrid(QPainter& p) {
    const QRect& plot = layout.plot;
    for (int g = 0; g <= YAxisCount; ++g) {
        const TPlotAxis& a = axes[std::size_t(g)];
        if (!a.Visible || !a.Grid) continue;
        p.setPen(LinePen(a.GridColor, 1));
        for (const TChartMark& m : layout.axis[g].marks) {
            if (g == 0) {
                const int px = ToPixelInt(PixelX(m.Value));
                // Marks rounding outside the plot draw no grid line.
                if (px >= plot.left() && px <= plot.right()) p.drawLine(px, plot.top(), px, plot.bottom());
            } else {
                const int py = ToPixelInt(PixelY(g, m.Value));
                if (py >= plot.top() && py <= plot.bottom()) p.drawLine(plot.left(), py, plot.right(), py);
            }
        }
    }
}

void TPlotWidget::DrawSeries(QPainter& p, const TPlotSeries& s) {
    // Points only, without a line, go through the scattered path even when X rises.
    if (s.Rising && s.LineVisible)
        DrawRising(p, s);
    else
        DrawScattered(p, s);
}

// Visible points only (plus one on each side, so the line leaves the plot). The points of each
// pixel column are one run found by binary search, reduced to its first, lowest, highest and
// last value: the column is drawn as one vertical span from the previous column's last value
// through its own lowest and highest, plus one pointer span. Columns further apart are joined by
// a line. So a redraw costs one pass of min/max over the visible values plus a few rectangles per
// column, whatever the number of points.
void TPlotWidget::DrawRising(QPainter& p, const TPlotSeries& s) {
    const std::vector<double>& xs = s.X;
    const std::vector<double>& ys = s.Y;
    const TPlotRange& vx = ViewX();
    const TPlotRange& vy = ViewY();
    const TPlotAxis& axis = axes[std::size_t(ClampAxis(std::max(s.AxisY, 1)))];
    // One point before the first at or after vx.Min, and one after the last at or before vx.Max.
    // Example: xs 0..4 with view 1.5..2.5 gives lower_bound 2 and so begin 1, and upper_bound 3
    // and so end 4, covering points 1..3.
    const std::size_t begin = std::size_t(
        std::max<std::ptrdiff_t>(0, std::lower_bound(xs.begin(), xs.end(), vx.Min) - xs.begin() - 1));
    const std::size_t end =
        std::min(xs.size(), std::size_t(std::upper_bound(xs.begin(), xs.end(), vx.Max) - xs.begin()) + 1);

    const QRect& plot = layout.plot;
    const double sx = Span(plot.width()) / vx.Width();
    const double x0 = plot.left();
    const double sy = Span(plot.height()) / vy.Width();
    const double ys1 = -axis.Scale * sy;
    // Folds PixelY into one multiply-add: y0 + y * ys1 equals bottom - (y * Scale + Offset -
    // vy.Min) * sy.
    const double y0 = plot.bottom() + (vy.Min - axis.Offset) * sy;
    auto column = [&](double x) { return ToPixelInt(x0 + (x - vx.Min) * sx); };
    auto row = [&](double y) { return ToPixelInt(y0 + y * ys1); };

    const int width = std::max(1, s.LineWidth);
    // Example: width 3 gives half 1, so the span covers c-1..c+1.
    const int half = (width - 1) / 2;
    spans.clear();
    joins.clear();
    bool joined = false; // a previous point to join
    int previousColumn = 0;
    int previousRow = 0;
    // One run of points in column c, without NaN: its first and last value, its lowest and highest.
    auto addColumn = [&](int c, double firstValue, double lo, double hi, double lastValue) {
        const int first = row(firstValue);
        const int top = std::min(row(lo), row(hi));
        const int bottom = std::max(row(lo), row(hi));
        if (s.LineVisible) {
            int spanTop = top;
            int spanBottom = bottom;
            // When the previous point is in this or the neighbouring column, stretching the span
            // to its row joins the two without a sloped line.
            if (joined && previousColumn >= c - 1) {
                spanTop = std::min(spanTop, previousRow);
                spanBottom = std::max(spanBottom, previousRow);
            } else if (joined) {
                joins.emplace_back(previousColumn, previousRow, c, first);
            }
            spans.emplace_back(c - half, spanTop - half, width, spanBottom - spanTop + width);
        }
        // The pointer is 2 pixels wide from c-1 and reaches one row above top to bottom.
        if (s.PointsVisible) spans.emplace_back(c - 1, top - 1, 2, bottom - top + 2);
        joined = true;
        previousColumn = c;
        previousRow = row(lastValue);
    };

    std::size_t i = begin;
    while (i < end) {
        const int c = column(xs[i]);
        // The X value at column c's right pixel boundary. Because X rises, every following point
        // up to it lies in this column.
        const double edge = vx.Min + (c + 0.5 - x0) / sx;
        // One pass over the column's points: where it ends, its extremes, whether a value is missing.
        double lo = ys[i];
        double hi = lo;
        bool gap = std::isnan(lo);
        std::size_t j = i + 1;
        for (; j < end && xs[j] <= edge; ++j) {
            const double v = ys[j];
            lo = v < lo ? v : lo;
            hi = v > hi ? v : hi;
            // v != v holds only for NaN.
            gap |= v != v;
        }
        if (!gap) {
            addColumn(c, ys[i], lo, hi, ys[j - 1]);
        } else {
            // A missing value breaks the line: the column is drawn in pieces between them.
            std::size_t from = i;
            // k runs to j inclusive so that the piece after the last NaN is flushed. Each NaN
            // clears joined, so the next piece starts without a link to the one before. Example:
            // 1, NaN, 3 give two pieces that are not joined.
            for (std::size_t k = i; k <= j; ++k) {
                if (k < j && !std::isnan(ys[k])) continue;
                if (k > from) {
                    const auto [low, high] = std::minmax_element(ys.begin() + std::ptrdiff_t(from),
                                                                 ys.begin() + std::ptrdiff_t(k));
                    addColumn(c, ys[from], *low, *high, ys[k - 1]);
                }
                if (k < j) joined = false;
                from = k + 1;
            }
        }
        i = j;
    }

    if (!joins.empty()) {
        p.setPen(LinePen(s.Color, s.LineWidth));
        // Joins use the line pen; spans and pointers are filled rectangles drawn without a pen.
        p.drawLines(joins.data(), int(joins.size()));
    }
    if (!spans.empty()) {
        p.setPen(Qt::NoPen);
        p.setBrush(ToQColor(s.Color));
        p.drawRects(spans.data(), int(spans.size()));
        p.setBrush(Qt::NoBrush);
    }
}

// Points in any order: a line through every point that lands on a new pixel, and one pointer per
// occupied pixel.
void TPlotWidget::DrawScattered(QPainter& p, const TPlotSeries& s) {
    const QRect& plot = layout.plot;
    const int g = ClampAxis(std::max(s.AxisY, 1));
    // One byte per plot pixel, reset only when pointers are drawn.
    const std::size_t cells = std::size_t(plot.width()) * std::size_t(plot.height());
    if (s.PointsVisible) occupied.assign(cells, 0);
    p.setPen(LinePen(s.Color, s.LineWidth));
    polyline.clear();
    spans.clear();
    auto drawLine = [&] {
        if (s.LineVisible && polyline.size() > 1) p.drawPolyline(polyline.data(), int(polyline.size()));
        polyline.clear();
    };
    // No pixel can equal INT_MIN, because ToPixelInt clamps to plus or minus 1e7.
    QPoint previous(INT_MIN, INT_MIN);
    for (std::size_t i = 0; i < s.X.size(); ++i) {
        const double x = s.X[i];
        const double y = s.Y[i];
        // A non-finite X or a NaN Y ends the polyline, while an infinite Y is clamped and kept.
        if (!std::isfinite(x) || std::isnan(y)) {
            drawLine();
            previous = QPoint(INT_MIN, INT_MIN);
            continue;
        }
        const QPoint pixel(ToPixelInt(PixelX(x)), ToPixelInt(PixelY(g, y)));
        // Consecutive points on the same pixel add nothing to the line.
        if (pixel == previous) continue;
        previous = pixel;
        polyline.push_back(pixel);
        // Points outside the plot stay in the polyline, so the clip cuts the line at the edge, but
        // they get no pointer.
        if (!s.PointsVisible || !plot.contains(pixel)) continue;
        std::uint8_t& cell = occupied[std::size_t(pixel.y() - plot.top()) * std::size_t(plot.width()) +
                                      std::size_t(pixel.x() - plot.left())];
        if (cell) continue;
        cell = 1;
        spans.emplace_back(pixel.x() - 1, pixel.y() - 1, 2, 2);
    }
    drawLine();
    if (!spans.empty()) {
        p.setPen(Qt::NoPen);
        p.setBrush(ToQColor(s.Color));
        p.drawRects(spans.data(), int(spans.size()));
        p.setBrush(Qt::NoBrush);
    }
}

void TPlotWidget::DrawAxes(QPainter& p) {
    DrawXAxis(p);
    for (int g = 1; g <= YAxisCount; ++g)
        if (axes[std::size_t(g)].Visible) DrawYAxis(p, g);
}

void TPlotWidget::DrawXAxis(QPainter& p) {
    const TPlotAxis& a = axes[0];
    const TAxisLayout& l = layout.axis[0];
    // Cleared even when the axis is hidden, so ShownMarks(0) is then empty.
    std::vector<TChartMark>& shown = layout.shown[0];
    shown.clear();
    if (!a.Visible) return;
    const QRect& plot = layout.plot;
    const int lineY = plot.bottom() + 1;
    p.setPen(LinePen(a.Color, 1));
    if (a.AxisLine) p.drawLine(plot.left() - 1, lineY, plot.right() + 1, lineY);
    const QFontMetrics fm(l.markFont);
    p.setFont(l.markFont);
    QRect previous;
    for (const TChartMark& m : l.marks) {
        const int px = ToPixelInt(PixelX(m.Value));
        if (px < plot.left() || px > plot.right()) continue;
        p.setPen(LinePen(a.Color, 1));
        // The tick is drawn even when its text is dropped below.
        p.drawLine(px, lineY, px, lineY + TickLength);
        const QString text = QString::fromStdString(m.Text);
        const int w = fm.horizontalAdvance(text);
        const QRect box(px - w / 2, lineY + TickLength + Gap, w, l.labelHeight);
        // Marks that would overlap the one before are left out.
        if (!previous.isNull() && box.adjusted(-Gap, 0, Gap, 0).intersects(previous)) continue;
        p.setPen(a.MarkFont.TextColor());
        p.drawText(box, Qt::AlignCenter, text);
        previous = box;
        shown.push_back(m);
    }
    if (l.titleHeight) {
        p.setFont(l.titleFont);
        p.setPen(a.TitleFont.TextColor());
        const QRect box(plot.left(), lineY + TickLength + Gap + l.labelHeight + Gap, plot.width(),
                        l.titleHeight);
        p.drawText(box, Qt::AlignCenter, QString::fromStdString(a.Title));
    }
}

void TPlotWidget::DrawYAxis(QPainter& p, int g) {
    const TPlotAxis& a = axes[std::size_t(g)];
    const TAxisLayout& l = layout.axis[g];
    std::vector<TChartMark>& shown = layout.shown[g];
    shown.clear();
    const QRect& plot = layout.plot;
    const int dir = a.Left ? -1 : 1;
    const int lineX = l.lineX;
    p.setPen(LinePen(a.Color, 1));
    // Only axis 1's line reaches one row lower, onto lineY where the X axis line runs.
    if (a.AxisLine) p.drawLine(lineX, plot.top(), lineX, plot.bottom() + (g == 1 ? 1 : 0));
    const QFontMetrics fm(l.markFont);
    p.setFont(l.markFont);
    const int labelEdge = lineX + dir * (TickLength + Gap);
    QRect previous;
    for (const TChartMark& m : l.marks) {
        const int py = ToPixelInt(PixelY(g, m.Value));
        if (py < plot.top() || py > plot.bottom()) continue;
        p.setPen(LinePen(a.Color, 1));
        p.drawLine(lineX, py, lineX + dir * TickLength, py);
        const QString text = QString::fromStdString(m.Text);
        const int w = fm.horizontalAdvance(text);
        // Left-side texts end at labelEdge and right-side texts start there.
        const QRect box(a.Left ? labelEdge - w : labelEdge, py - l.labelHeight / 2, w, l.labelHeight);
        if (!previous.isNull() && box.intersects(previous)) continue;
        p.setPen(a.MarkFont.TextColor());
        p.drawText(box, Qt::AlignVCenter | (a.Left ? Qt::AlignRight : Qt::AlignLeft), text);
        previous = box;
        shown.push_back(m);
    }
    if (l.titleHeight) {
        // Vertical text, read from bottom to top, outside the mark texts.
        const int centreX = labelEdge + dir * (l.labelWidth + Gap + l.titleHeight / 2);
        const int centreY = plot.center().y();
        p.save();
        p.translate(centreX, centreY);
        // After the rotation, the rect centred on the origin is as long as the plot is high, so
        // the title centres on the plot's middle.
        p.rotate(-90);
        p.setFont(l.titleFont);
        p.setPen(a.TitleFont.TextColor());
        p.drawText(QRect(-plot.height() / 2, -l.titleHeight / 2, plot.height(), l.titleHeight),
                   Qt::AlignCenter, QString::fromStdString(a.Title));
        p.restore();
    }
}

void TPlotWidget::mousePressEvent(QMouseEvent* event) {
    // Layout first, so later conversions use the current plot. The view at press is saved so that
    // a pan is measured from it and does not add up move by move.
    Layout();
    dragStart = dragNow = event->position().toPoint();
    dragViewX = ViewX();
    dragViewY = ViewY();
    if (event->button() == Qt::LeftButton)
        drag = TDrag::Zoom;
    else if (event->button() == Qt::RightButton)
        drag = event->modifiers() & Qt::ControlModifier ? TDrag::PanHorizontal : TDrag::Pan;
    else
        return;
    event->accept();
}

void TPlotWidget::mouseMoveEvent(QMouseEvent* event) {
    if (drag == TDrag::None) return;
    dragNow = event->position().toPoint();
    if (drag == TDrag::Zoom) {
        UserChanged();
        return;
    }
    const QRect& plot = layout.plot;
    // Moving right shows earlier X. Example: Span 100, a view 10 wide and a 20-pixel drag to the
    // right give dx = -2.
    const double dx = -(dragNow.x() - dragStart.x()) * dragViewX.Width() / Span(plot.width());
    const double dy =
        drag == TDrag::Pan ? (dragNow.y() - dragStart.y()) * dragViewY.Width() / Span(plot.height()) : 0;
    // A move that changes neither range leaves the view and the callback alone.
    if (dx == 0 && dy == 0) return;
    SetView({dragViewX.Min + dx, dragViewX.Max + dx}, {dragViewY.Min + dy, dragViewY.Max + dy});
    UserChanged();
}

void TPlotWidget::mouseReleaseEvent(QMouseEvent* event) {
    if (drag == TDrag::None) return;
    const TDrag ended = drag;
    drag = TDrag::None;
    dragNow = event->position().toPoint();
    if (ended == TDrag::Zoom) {
        const QPoint moved = dragNow - dragStart;
        // A press and release less than ClickSlop apart, measured as a Manhattan distance,
        // restores the full extent.
        if (moved.manhattanLength() < ClickSlop) {
            ZoomFull();
        } else {
            const QRect r = QRect(dragStart, dragNow).normalized();
            // ValueY(bottom) is the lower value because rows grow downward. A drag along one axis
            // only gives a zero width, which SetView refuses.
            SetView({ValueX(r.left()), ValueX(r.right())}, {ValueY(r.bottom()), ValueY(r.top())});
        }
    }
    UserChanged();
    event->accept();
}

void TPlotWidget::wheelEvent(QWheelEvent* event) {
    if (!(event->modifiers() & Qt::ControlModifier)) {
        event->ignore();
        return;
    }
    // Qt reports 120 units per wheel notch.
    const double notches = event->angleDelta().y() / 120.0;
    event->accept();
    if (notches == 0) return;
    Layout();
    // Example: view 0..10, pointer at 4 and one forward notch give f 0.75 and a view of 1..8.5,
    // keeping the value under the pointer in place.
    const double f = std::pow(WheelZoomFactor, notches);
    const QPointF at = event->position();
    const double cx = ValueX(at.x());
    const double cy = ValueY(at.y());
    const TPlotRange& vx = ViewX();
    const TPlotRange& vy = ViewY();
    SetView({cx - (cx - vx.Min) * f, cx + (vx.Max - cx) * f},
            {cy - (cy - vy.Min) * f, cy + (vy.Max - cy) * f});
    UserChanged();
}

void TPlotWidget::UserChanged() {
    update();
    // Called after update(), so the callback sees the new view already scheduled for painting.
    if (OnUserChange) OnUserChange();
}
