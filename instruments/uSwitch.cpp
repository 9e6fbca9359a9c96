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

void Row(QImage& image, int y, int x0, int x1, const QColor& c) {
    if (y < 0 || y >= image.height()) return;
    const int from = std::max(x0, 0);
    const int to = std::min(x1, image.width() - 1);
    if (from > to) return;
    auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
    std::fill(line + from, line + to + 1, c.rgb());
}

void Column(QImage& image, int x, int y0, int y1, const QColor& c) {
    if (x < 0 || x >= image.width()) return;
    const QRgb rgb = c.rgb();
    for (int y = std::max(y0, 0); y <= std::min(y1, image.height() - 1); ++y)
        image.setPixel(x, y, rgb);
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
    face = QImage();
    update();
}

void TSwitch::SetFont(const TFontData& f) {
    font = f;
    face = QImage();
    update();
}

QImage TSwitch::PaintUpImage(int w, int h) const {
    if (w <= 0 || h <= 0) return QImage();
    QImage face(w, h, QImage::Format_RGB32);
    face.fill(Grey(0xDD));
    Row(face, 0, 0, w - 2, Qt::white);
    Column(face, 0, 0, h - 2, Qt::white);
    Column(face, w - 1, 0, h - 1, Grey(0xA0));
    Row(face, h - 1, 0, w - 1, Grey(0xA0));
    const int k = std::max(int((h - 2) * 0.4), 2);
    const int d = std::max(h - 2 - k, 2);
    for (int y = 1; y <= std::min(k, h - 2); ++y)
        Row(face, y, 1, w - 2, Grey(245 + ((y - 1) * -24) / (k - 1)));
    for (int y = k + 1; y <= h - 2; ++y)
        Row(face, y, 1, w - 2, Grey(220 + ((y - k - 1) * -15) / (d - 1)));
    DrawCaption(face);
    return face;
}

QImage TSwitch::PaintDownImage(int w, int h) const {
    if (w <= 0 || h <= 0) return QImage();
    QImage face(w, h, QImage::Format_RGB32);
    face.fill(ToQColor(0xFAB387));
    Row(face, 0, 0, w - 1, ToQColor(0xB09C82));
    Column(face, 0, 0, h - 1, ToQColor(0xB09C82));
    Column(face, w - 1, 0, h - 1, ToQColor(0xF5EDE2));
    Row(face, h - 1, 0, w - 1, ToQColor(0xF5EDE2));
    Row(face, 1, 1, w - 3, ToQColor(0xB8A78F));
    Column(face, 1, 1, h - 3, ToQColor(0xB8A78F));
    Column(face, w - 2, 1, h - 2, ToQColor(0xEBDBC7));
    Row(face, h - 2, 1, w - 2, ToQColor(0xEBDBC7));
    DrawCaption(face);
    return face;
}

void TSwitch::DrawCaption(QImage& face) const {
    if (caption.empty()) return;
    const QString text = QString::fromStdString(caption);
    const QFont qfont = font.ToQFont();
    const QFontMetrics metrics(qfont);
    const int x = (face.width() - metrics.horizontalAdvance(text)) / 2;
    const int y = (face.height() - metrics.height()) / 2;
    QPainter p(&face);
    p.setFont(qfont);
    p.setPen(font.TextColor());
    p.drawText(x, y + metrics.ascent(), text);
}

void TSwitch::paintEvent(QPaintEvent* event) {
    // A face as large as a whole sheet takes long to draw: it is drawn again only for a new size,
    // state, caption or font, and a paint copies just the part asked for.
    if (face.isNull() || face.size() != size() || faceDown != down) {
        face = down ? PaintDownImage(width(), height()) : PaintUpImage(width(), height());
        faceDown = down;
    }
    if (face.isNull()) return;
    QPainter p(this);
    p.drawImage(event->rect(), face, event->rect());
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
