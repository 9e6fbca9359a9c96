#include "instruments/uSwitch.h"

#include "platform/uColors.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <algorithm>

namespace {

QColor Grey(int level) {
    return QColor(level, level, level);
}

// Lines of a face drawn into the part of it that `image` holds, whose top-left corner lies at
// `at` on the face; what lies outside the part is left out.
void Row(QImage& image, QPoint at, int y, int x0, int x1, const QColor& c) {
    y -= at.y();
    if (y < 0 || y >= image.height()) return;
    const int from = std::max(x0 - at.x(), 0);
    const int to = std::min(x1 - at.x(), image.width() - 1);
    if (from > to) return;
    auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
    std::fill(line + from, line + to + 1, c.rgb());
}

void Column(QImage& image, QPoint at, int x, int y0, int y1, const QColor& c) {
    x -= at.x();
    if (x < 0 || x >= image.width()) return;
    const QRgb rgb = c.rgb();
    for (int y = std::max(y0 - at.y(), 0); y <= std::min(y1 - at.y(), image.height() - 1); ++y)
        image.setPixel(x, y, rgb);
}

// The part of a face of w x h pixels to draw: the whole face when none is given.
QRect FacePart(int w, int h, const QRect& part) {
    const QRect face(0, 0, w, h);
    return part.isNull() ? face : part & face;
}

} // namespace

TSwitch::TSwitch(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TSwitch::SetDown(bool value) {
    if (value == down) return;
    down = value;
    update();
}

void TSwitch::SetCaption(const std::string& text) {
    if (text == caption) return;
    caption = text;
    update();
}

void TSwitch::SetFont(const TFontData& f) {
    font = f;
    update();
}

QImage TSwitch::PaintUpImage(int w, int h, const QRect& part) const {
    const QRect drawn = FacePart(w, h, part);
    if (drawn.isEmpty()) return QImage();
    const QPoint at = drawn.topLeft();
    QImage face(drawn.size(), QImage::Format_RGB32);
    face.fill(Grey(0xDD));
    Row(face, at, 0, 0, w - 2, Qt::white);
    Column(face, at, 0, 0, h - 2, Qt::white);
    Column(face, at, w - 1, 0, h - 1, Grey(0xA0));
    Row(face, at, h - 1, 0, w - 1, Grey(0xA0));
    const int k = std::max(int((h - 2) * 0.4), 2);
    const int d = std::max(h - 2 - k, 2);
    // Only the rows of the part: a face may be as tall as a whole sheet.
    for (int y = std::max(1, drawn.top()); y <= std::min({k, h - 2, drawn.bottom()}); ++y)
        Row(face, at, y, 1, w - 2, Grey(245 + ((y - 1) * -24) / (k - 1)));
    for (int y = std::max(k + 1, drawn.top()); y <= std::min(h - 2, drawn.bottom()); ++y)
        Row(face, at, y, 1, w - 2, Grey(220 + ((y - k - 1) * -15) / (d - 1)));
    DrawCaption(face, at, w, h);
    return face;
}

QImage TSwitch::PaintDownImage(int w, int h, const QRect& part) const {
    const QRect drawn = FacePart(w, h, part);
    if (drawn.isEmpty()) return QImage();
    const QPoint at = drawn.topLeft();
    QImage face(drawn.size(), QImage::Format_RGB32);
    face.fill(ToQColor(0xFAB387));
    Row(face, at, 0, 0, w - 1, ToQColor(0xB09C82));
    Column(face, at, 0, 0, h - 1, ToQColor(0xB09C82));
    Column(face, at, w - 1, 0, h - 1, ToQColor(0xF5EDE2));
    Row(face, at, h - 1, 0, w - 1, ToQColor(0xF5EDE2));
    Row(face, at, 1, 1, w - 3, ToQColor(0xB8A78F));
    Column(face, at, 1, 1, h - 3, ToQColor(0xB8A78F));
    Column(face, at, w - 2, 1, h - 2, ToQColor(0xEBDBC7));
    Row(face, at, h - 2, 1, w - 2, ToQColor(0xEBDBC7));
    DrawCaption(face, at, w, h);
    return face;
}

void TSwitch::DrawCaption(QImage& face, QPoint at, int w, int h) const {
    if (caption.empty()) return;
    const QString text = QString::fromStdString(caption);
    const QFont qfont = font.ToQFont();
    const QFontMetrics metrics(qfont);
    const int x = (w - metrics.horizontalAdvance(text)) / 2;
    const int y = (h - metrics.height()) / 2;
    QPainter p(&face);
    p.translate(-at);
    p.setFont(qfont);
    p.setPen(font.TextColor());
    p.drawText(x, y + metrics.ascent(), text);
}

void TSwitch::paintEvent(QPaintEvent* event) {
    // Only the part asked for is drawn, and nothing of it is kept: a face may be as large as a
    // whole sheet.
    const QRect part = event->rect();
    const QImage face =
        down ? PaintDownImage(width(), height(), part) : PaintUpImage(width(), height(), part);
    if (face.isNull()) return;
    QPainter p(this);
    p.drawImage(part.topLeft(), face);
}

void TSwitch::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) pressed = true;
}

void TSwitch::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !pressed) return;
    pressed = false;
    if (rect().contains(event->position().toPoint()) && OnClick) OnClick();
}

// A quick second click is an ordinary click.
void TSwitch::mouseDoubleClickEvent(QMouseEvent* event) {
    mousePressEvent(event);
}
