#include "instruments/uPixelCanvas.h"

#include <algorithm>

namespace {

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

void TPixelCanvas::SetSize(int width, int height) {
    width = std::max(width, 0);
    height = std::max(height, 0);
    if (image.width() == width && image.height() == height) return;
    image = QImage(width, height, QImage::Format_RGB32);
}

void TPixelCanvas::Fill(TColor c) {
    image.fill(Rgb(c));
}

void TPixelCanvas::SetPen(TColor c, int width) {
    pen = Rgb(c);
    penWidth = std::max(width, 1);
}

void TPixelCanvas::Line(int x1, int y1, int x2, int y2) {
    if (x1 == x2 && y1 == y2) return;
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

TColor TPixelCanvas::Pixel(int x, int y, TColor outside) const {
    if (x < 0 || y < 0 || x >= image.width() || y >= image.height()) return outside;
    return FromQColor(QColor(image.pixel(x, y)));
}

void TPixelCanvas::SetPixel(int x, int y, TColor c) {
    if (x < 0 || y < 0 || x >= image.width() || y >= image.height()) return;
    image.setPixel(x, y, Rgb(c));
}

void TPixelCanvas::FillRgb(int x1, int y1, int x2, int y2, QRgb c) {
    x1 = std::max(x1, 0);
    y1 = std::max(y1, 0);
    x2 = std::min(x2, image.width());
    y2 = std::min(y2, image.height());
    for (int y = y1; y < y2; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        std::fill(line + x1, line + std::max(x1, x2), c);
    }
}
