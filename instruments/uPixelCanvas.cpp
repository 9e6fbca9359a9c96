/*
 * Keeps, for one paint, the pixels of the clipped painted part and of any read-back parts, and
 * writes every fill into them. Begin stores these as areas, with the painted part always first,
 * and gives each non-empty area an RGB32 image unless Onto returns a painter for it. Fill, Line,
 * FillRect and SetPixel all end in FillRgb. FillRgb clips a half-open rectangle to each area and
 * writes either into the image or, for the painted area while Paint runs, straight onto the
 * control. Pixel reads back from the images, and End drops them all.
 */
#include "instruments/uPixelCanvas.h"

#include <QPainter>
#include <QWidget>
#include <algorithm>

namespace {

// QColor::rgb() gives an opaque QRgb, the value the RGB32 images store.
QRgb Rgb(TColor c) {
    return ToQColor(c).rgb();
}

// The pixels a line covers along its direction: from a to b without b, widened by the pen's cap.
void Span(int a, int b, int cap, int& from, int& to) {
    if (a <= b) {
        from = a - cap;
        to = b + cap;
    } else {
        from = b + 1 - cap;
        to = a + 1 + cap;
    }
}

} // namespace

void TPixelCanvas::Begin(int width, int height, const QRect& painted, std::initializer_list<QRect> read) {
    this->width = std::max(width, 0);
    this->height = std::max(height, 0);
    const QRect control(0, 0, this->width, this->height);
    areas.clear();
    // The painted part comes first, even when empty: Image() is its pixels.
    areas.push_back({painted & control, QImage()});
    for (const QRect& part : read)
        if (const QRect kept = part & control; !kept.isEmpty()) areas.push_back({kept, QImage()});
    // While Paint runs, Onto returns its painter for the painted area, so only the read parts get
    // images; outside Paint every non-empty area gets one. The images start uninitialized until
    // Fill or drawing writes them.
    for (TArea& area : areas)
        if (!area.Rect.isEmpty() && !Onto(area)) area.Pixels = QImage(area.Rect.size(), QImage::Format_RGB32);
}

void TPixelCanvas::End() {
    areas.clear();
}

void TPixelCanvas::Paint(QWidget& control, const QRect& painted, std::initializer_list<QRect> read,
                         TColor back, const std::function<void()>& draw) {
    QPainter painter(&control);
    onto = &painter;
    Begin(control.width(), control.height(), painted, read);
    // A painted part clipped to nothing skips the fill and the drawing.
    if (!Painted().isEmpty()) {
        Fill(back);
        draw();
    }
    End();
    // Reset after End so that a later Begin outside Paint gives the painted part pixels again.
    onto = nullptr;
}

const QImage& TPixelCanvas::Image() const {
    // A static empty image keeps the returned reference valid before Begin and after End.
    static const QImage none;
    return areas.empty() ? none : areas.front().Pixels;
}

QRect TPixelCanvas::Painted() const {
    return areas.empty() ? QRect() : areas.front().Rect;
}

void TPixelCanvas::Fill(TColor c) {
    for (TArea& area : areas)
        if (!area.Pixels.isNull())
            area.Pixels.fill(Rgb(c));
        else if (QPainter* painter = Onto(area); painter && !area.Rect.isEmpty())
            painter->fillRect(area.Rect, QColor(Rgb(c)));
}

void TPixelCanvas::SetPen(TColor c, int width) {
    pen = Rgb(c);
    penWidth = std::max(width, 1);
}

void TPixelCanvas::Line(int x1, int y1, int x2, int y2) {
    if (x1 == x2 && y1 == y2) return;
    // The pen straddles the line: width 3 gives before 1 and after 2, covering x1-1..x1+1. Lines
    // that are neither vertical nor horizontal draw nothing.
    const int before = penWidth / 2;
    const int after = penWidth - before;
    const int cap = penWidth > 1 ? penWidth / 2 : 0;
    int from = 0;
    int to = 0;
    if (x1 == x2) {
        Span(y1, y2, cap, from, to);
        FillRgb(x1 - before, from, x1 + after, to, pen);
    } else if (y1 == y2) {
        Span(x1, x2, cap, from, to);
        FillRgb(from, y1 - before, to, y1 + after, pen);
    }
}

void TPixelCanvas::FillRect(int x1, int y1, int x2, int y2, TColor c) {
    FillRgb(x1, y1, x2, y2, Rgb(c));
}

// The first area holding the point answers. During Paint the painted area has no pixels, so points
// there give outside.
TColor TPixelCanvas::Pixel(int x, int y, TColor outside) const {
    for (const TArea& area : areas)
        if (!area.Pixels.isNull() && area.Rect.contains(x, y))
            return FromQColor(QColor(area.Pixels.pixel(x - area.Rect.left(), y - area.Rect.top())));
    return outside;
}

void TPixelCanvas::SetPixel(int x, int y, TColor c) {
    FillRgb(x, y, x + 1, y + 1, Rgb(c));
}

void TPixelCanvas::FillRgb(int x1, int y1, int x2, int y2, QRgb c) {
    for (TArea& area : areas) {
        const QRect& r = area.Rect;
        const int left = std::max(x1, r.left());
        // QRect's right() and bottom() are inclusive, so +1 turns them into the half-open end that
        // x2 and y2 use.
        const int right = std::min(x2, r.right() + 1);
        const int top = std::max(y1, r.top());
        const int bottom = std::min(y2, r.bottom() + 1);
        if (left >= right || top >= bottom) continue;
        if (area.Pixels.isNull()) {
            if (QPainter* painter = Onto(area))
                painter->fillRect(left, top, right - left, bottom - top, QColor(c));
            continue;
        }
        for (int y = top; y < bottom; ++y) {
            // An RGB32 row is one QRgb per pixel, indexed from the area's own left edge.
            auto* line = reinterpret_cast<QRgb*>(area.Pixels.scanLine(y - r.top()));
            std::fill(line + (left - r.left()), line + (right - r.left()), c);
        }
    }
}
