#include "instruments/uPlotWidget.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>
#include <algorithm>
#include <climits>
#include <cmath>

namespace {

constexpr int Gap = 2;
// Pixel coordinates are kept within this, so far-off points still convert to int and clip.
constexpr double PixelLimit = 1e7;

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

int Span(int pixels) {
    return std::max(1, pixels - 1);
}

} // namespace

bool TPlotRange::Valid() const {
    return std::isfinite(Min) && std::isfinite(Max) && std::isfinite(Width()) && Width() > 0;
}

TPlotWidget::TPlotWidget(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    axes[0].Grid = true;
    axes[1].Grid = true;
    for (int g = 2; g <= YAxisCount; ++g)
        axes[std::size_t(g)].Visible = false;
}

void TPlotWidget::AddPoint(int index, double x, double y) {
    TPlotSeries& s = Series(index);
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
    n = std::min(n, s.X.size());
    s.X.erase(s.X.begin(), s.X.begin() + std::ptrdiff_t(n));
    s.Y.erase(s.Y.begin(), s.Y.begin() + std::ptrdiff_t(n));
}

void TPlotWidget::SetChartColor(TColor c) {
    chartColor = c;
    update();
}

void TPlotWidget::SetBackColor(TColor c) {
    backColor = c;
    update();
}

void TPlotWidget::SetExtent(const TPlotRange& x, const TPlotRange& y) {
    if (!x.Valid() || !y.Valid()) return;
    extentX = x;
    extentY = y;
    update();
}

void TPlotWidget::ZoomFull() {
    zoomed = false;
    update();
}

void TPlotWidget::SetView(const TPlotRange& x, const TPlotRange& y) {
    // Narrower than the doubles can tell apart is no view.
    auto usable = [](const TPlotRange& r) {
        return r.Valid() && r.Width() > 1e-12 * std::max({1.0, std::fabs(r.Min), std::fabs(r.Max)});
    };
    if (!usable(x) || !usable(y)) return;
    viewX = x;
    viewY = y;
    zoomed = true;
    update();
}

QRect TPlotWidget::PlotRect() {
    Layout();
    return layout.plot;
}

QPoint TPlotWidget::ToPixel(int g, double x, double y) {
    Layout();
    return {ToPixelInt(PixelX(x)), ToPixelInt(PixelY(ClampAxis(std::max(g, 1)), y))};
}

bool TPlotWidget::AxisRange(int g, double& lo, double& hi) const {
    if (g == 0) {
        lo = ViewX().Min;
        hi = ViewX().Max;
        return true;
    }
    const TPlotAxis& a = axes[std::size_t(g)];
    if (a.Scale == 0 || !std::isfinite(a.Scale) || !std::isfinite(a.Offset)) return false;
    lo = (ViewY().Min - a.Offset) / a.Scale;
    hi = (ViewY().Max - a.Offset) / a.Scale;
    if (lo > hi) std::swap(lo, hi);
    return std::isfinite(lo) && std::isfinite(hi);
}

double TPlotWidget::PixelX(double x) const {
    const TPlotRange& v = ViewX();
    return layout.plot.left() + (x - v.Min) / v.Width() * Span(layout.plot.width());
}

double TPlotWidget::PixelY(int g, double y) const {
    const TPlotAxis& a = axes[std::size_t(g)];
    const TPlotRange& v = ViewY();
    return layout.plot.bottom() - (y * a.Scale + a.Offset - v.Min) / v.Width() * Span(layout.plot.height());
}

double TPlotWidget::ValueX(double px) const {
    const TPlotRange& v = ViewX();
    return v.Min + (px - layout.plot.left()) / Span(layout.plot.width()) * v.Width();
}

double TPlotWidget::ValueY(double py) const {
    const TPlotRange& v = ViewY();
    return v.Min + (layout.plot.bottom() - py) / Span(layout.plot.height()) * v.Width();
}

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
        const int band = 1 + TickLength + Gap + l.labelWidth + Gap + (l.titleHeight ? l.titleHeight + Gap : 0);
        (a.Left ? leftTotal : rightTotal) += band;
    }
    const TAxisLayout& x = layout.axis[0];
    const int halfLabel = x.labelWidth / 2 + Gap;
    const int left = std::max(leftTotal, halfLabel);
    const int right = std::max(rightTotal, halfLabel);
    const int top = yLabelHeight / 2 + Gap;
    const int bottom = 1 + TickLength + Gap + x.labelHeight + (x.titleHeight ? x.titleHeight + Gap : 0) + Gap;
    layout.plot = QRect(left, top, std::max(1, width() - left - right), std::max(1, height() - top - bottom));

    int leftLine = layout.plot.left() - 1;
    int rightLine = layout.plot.right() + 1;
    for (int g = 1; g <= YAxisCount; ++g) {
        const TPlotAxis& a = axes[std::size_t(g)];
        TAxisLayout& l = layout.axis[g];
        if (!a.Visible) continue;
        const int band = 1 + TickLength + Gap + l.labelWidth + Gap + (l.titleHeight ? l.titleHeight + Gap : 0);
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
    Layout();
    const QRect& plot = layout.plot;
    p.fillRect(rect(), ToQColor(chartColor));
    p.fillRect(plot, ToQColor(backColor));
    DrawGrid(p);
    p.save();
    p.setClipRect(plot);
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
                if (px >= plot.left() && px <= plot.right()) p.drawLine(px, plot.top(), px, plot.bottom());
            } else {
                const int py = ToPixelInt(PixelY(g, m.Value));
                if (py >= plot.top() && py <= plot.bottom()) p.drawLine(plot.left(), py, plot.right(), py);
            }
        }
    }
}

void TPlotWidget::DrawSeries(QPainter& p, const TPlotSeries& s) {
    if (s.Rising && s.LineVisible)
        DrawRising(p, s);
    else
        DrawScattered(p, s);
}

// Visible points only (plus one on each side, so the line leaves the plot), each pixel column
// reduced to its first, lowest, highest and last point: at most four line points per column
// whatever the number of points.
void TPlotWidget::DrawRising(QPainter& p, const TPlotSeries& s) {
    const std::vector<double>& xs = s.X;
    const std::vector<double>& ys = s.Y;
    const TPlotRange& vx = ViewX();
    const TPlotRange& vy = ViewY();
    const TPlotAxis& axis = axes[std::size_t(ClampAxis(std::max(s.AxisY, 1)))];
    const std::size_t begin =
        std::size_t(std::max<std::ptrdiff_t>(0, std::lower_bound(xs.begin(), xs.end(), vx.Min) - xs.begin() - 1));
    const std::size_t end =
        std::min(xs.size(), std::size_t(std::upper_bound(xs.begin(), xs.end(), vx.Max) - xs.begin()) + 1);

    const QRect& plot = layout.plot;
    const double sx = Span(plot.width()) / vx.Width();
    const double x0 = plot.left();
    const double sy = Span(plot.height()) / vy.Width();
    const double ys1 = -axis.Scale * sy;
    const double y0 = plot.bottom() + (vy.Min - axis.Offset) * sy;

    p.setPen(LinePen(s.Color, s.LineWidth));
    polyline.clear();
    pointers.clear();
    int column = INT_MIN;
    int first = 0;
    int low = 0;
    int high = 0;
    int last = 0;
    auto push = [&](int x, int y) {
        if (polyline.empty() || polyline.back() != QPoint(x, y)) polyline.emplace_back(x, y);
    };
    auto flush = [&] {
        if (column == INT_MIN) return;
        push(column, first);
        push(column, low);
        push(column, high);
        push(column, last);
        if (s.PointsVisible) pointers.emplace_back(column - 1, low - 1, 2, high - low + 2);
        column = INT_MIN;
    };
    auto drawLine = [&] {
        if (polyline.size() > 1)
            p.drawPolyline(polyline.data(), int(polyline.size()));
        else if (polyline.size() == 1)
            p.drawPoint(polyline.front());
        polyline.clear();
    };

    for (std::size_t i = begin; i < end; ++i) {
        const double y = ys[i];
        if (std::isnan(y)) {
            // No value: the line breaks here.
            flush();
            drawLine();
            continue;
        }
        const int px = ToPixelInt(x0 + (xs[i] - vx.Min) * sx);
        const int py = ToPixelInt(y0 + y * ys1);
        if (px == column) {
            low = std::min(low, py);
            high = std::max(high, py);
            last = py;
            continue;
        }
        flush();
        column = px;
        first = low = high = last = py;
    }
    flush();
    drawLine();
    if (!pointers.empty()) {
        p.setPen(Qt::NoPen);
        p.setBrush(ToQColor(s.Color));
        p.drawRects(pointers.data(), int(pointers.size()));
        p.setBrush(Qt::NoBrush);
    }
}

// Points in any order: a line through every point that lands on a new pixel, and one pointer per
// occupied pixel.
void TPlotWidget::DrawScattered(QPainter& p, const TPlotSeries& s) {
    const QRect& plot = layout.plot;
    const int g = ClampAxis(std::max(s.AxisY, 1));
    const std::size_t cells = std::size_t(plot.width()) * std::size_t(plot.height());
    if (s.PointsVisible) occupied.assign(cells, 0);
    p.setPen(LinePen(s.Color, s.LineWidth));
    polyline.clear();
    pointers.clear();
    auto drawLine = [&] {
        if (s.LineVisible && polyline.size() > 1) p.drawPolyline(polyline.data(), int(polyline.size()));
        polyline.clear();
    };
    QPoint previous(INT_MIN, INT_MIN);
    for (std::size_t i = 0; i < s.X.size(); ++i) {
        const double x = s.X[i];
        const double y = s.Y[i];
        if (!std::isfinite(x) || std::isnan(y)) {
            drawLine();
            previous = QPoint(INT_MIN, INT_MIN);
            continue;
        }
        const QPoint pixel(ToPixelInt(PixelX(x)), ToPixelInt(PixelY(g, y)));
        if (pixel == previous) continue;
        previous = pixel;
        polyline.push_back(pixel);
        if (!s.PointsVisible || !plot.contains(pixel)) continue;
        std::uint8_t& cell =
            occupied[std::size_t(pixel.y() - plot.top()) * std::size_t(plot.width()) + std::size_t(pixel.x() - plot.left())];
        if (cell) continue;
        cell = 1;
        pointers.emplace_back(pixel.x() - 1, pixel.y() - 1, 2, 2);
    }
    drawLine();
    if (!pointers.empty()) {
        p.setPen(Qt::NoPen);
        p.setBrush(ToQColor(s.Color));
        p.drawRects(pointers.data(), int(pointers.size()));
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
        const QRect box(plot.left(), lineY + TickLength + Gap + l.labelHeight + Gap, plot.width(), l.titleHeight);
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
        p.rotate(-90);
        p.setFont(l.titleFont);
        p.setPen(a.TitleFont.TextColor());
        p.drawText(QRect(-plot.height() / 2, -l.titleHeight / 2, plot.height(), l.titleHeight), Qt::AlignCenter,
                   QString::fromStdString(a.Title));
        p.restore();
    }
}

void TPlotWidget::mousePressEvent(QMouseEvent* event) {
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
        update();
        return;
    }
    const QRect& plot = layout.plot;
    const double dx = -(dragNow.x() - dragStart.x()) * dragViewX.Width() / Span(plot.width());
    const double dy =
        drag == TDrag::Pan ? (dragNow.y() - dragStart.y()) * dragViewY.Width() / Span(plot.height()) : 0;
    if (dx == 0 && dy == 0) return;
    SetView({dragViewX.Min + dx, dragViewX.Max + dx}, {dragViewY.Min + dy, dragViewY.Max + dy});
}

void TPlotWidget::mouseReleaseEvent(QMouseEvent* event) {
    if (drag == TDrag::None) return;
    const TDrag ended = drag;
    drag = TDrag::None;
    dragNow = event->position().toPoint();
    if (ended == TDrag::Zoom) {
        const QPoint moved = dragNow - dragStart;
        if (moved.manhattanLength() < ClickSlop) {
            ZoomFull();
        } else {
            const QRect r = QRect(dragStart, dragNow).normalized();
            SetView({ValueX(r.left()), ValueX(r.right())}, {ValueY(r.bottom()), ValueY(r.top())});
        }
    }
    update();
    event->accept();
}

void TPlotWidget::wheelEvent(QWheelEvent* event) {
    if (!(event->modifiers() & Qt::ControlModifier)) {
        event->ignore();
        return;
    }
    const double notches = event->angleDelta().y() / 120.0;
    event->accept();
    if (notches == 0) return;
    Layout();
    const double f = std::pow(WheelZoomFactor, notches);
    const QPointF at = event->position();
    const double cx = ValueX(at.x());
    const double cy = ValueY(at.y());
    const TPlotRange& vx = ViewX();
    const TPlotRange& vy = ViewY();
    SetView({cx - (cx - vx.Min) * f, cx + (vx.Max - cx) * f}, {cy - (cy - vy.Min) * f, cy + (vy.Max - cy) * f});
}
