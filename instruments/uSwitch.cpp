#include "instruments/uSwitch.h"

#include "instruments/uPixelCanvas.h"
#include "platform/uColors.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <algorithm>

namespace {

constexpr TColor Grey(int level) {
    return RGBToColor(level, level, level);
}

// What each face is filled with before its edges and bands.
constexpr TColor UpFace = Grey(0xDD);
constexpr TColor DownFace = 0xFAB387;

// A face of w x h pixels begins on the canvas, for the part given or the whole face.
void BeginFace(TPixelCanvas& face, int w, int h, const QRect& part) {
    face.Begin(w, h, part.isNull() ? QRect(0, 0, w, h) : part);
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
    return FaceImage(w, h, part, false);
}

QImage TSwitch::PaintDownImage(int w, int h, const QRect& part) const {
    return FaceImage(w, h, part, true);
}

QImage TSwitch::FaceImage(int w, int h, const QRect& part, bool pressed) const {
    TPixelCanvas face;
    BeginFace(face, w, h, part);
    if (face.Image().isNull()) return QImage();
    face.Fill(pressed ? DownFace : UpFace);
    pressed ? PaintDownFace(face) : PaintUpFace(face);
    return Captioned(face);
}

void TSwitch::PaintUpFace(TPixelCanvas& face) const {
    const int w = face.Width();
    const int h = face.Height();
    face.FillRect(0, 0, w - 1, 1, clWhite);
    face.FillRect(0, 0, 1, h - 1, clWhite);
    face.FillRect(w - 1, 0, w, h, Grey(0xA0));
    face.FillRect(0, h - 1, w, h, Grey(0xA0));
    const int k = std::max(int((h - 2) * 0.4), 2);
    const int d = std::max(h - 2 - k, 2);
    // Only the rows of the part: a face may be as tall as a whole sheet.
    const QRect drawn = face.Painted();
    for (int y = std::max(1, drawn.top()); y <= std::min({k, h - 2, drawn.bottom()}); ++y)
        face.FillRect(1, y, w - 1, y + 1, Grey(245 + ((y - 1) * -24) / (k - 1)));
    for (int y = std::max(k + 1, drawn.top()); y <= std::min(h - 2, drawn.bottom()); ++y)
        face.FillRect(1, y, w - 1, y + 1, Grey(220 + ((y - k - 1) * -15) / (d - 1)));
}

void TSwitch::PaintDownFace(TPixelCanvas& face) const {
    const int w = face.Width();
    const int h = face.Height();
    face.FillRect(0, 0, w, 1, 0xB09C82);
    face.FillRect(0, 0, 1, h, 0xB09C82);
    face.FillRect(w - 1, 0, w, h, 0xF5EDE2);
    face.FillRect(0, h - 1, w, h, 0xF5EDE2);
    face.FillRect(1, 1, w - 2, 2, 0xB8A78F);
    face.FillRect(1, 1, 2, h - 2, 0xB8A78F);
    face.FillRect(w - 2, 1, w - 1, h - 1, 0xEBDBC7);
    face.FillRect(1, h - 2, w - 1, h - 1, 0xEBDBC7);
}

QImage TSwitch::Captioned(TPixelCanvas& canvas) const {
    const int w = canvas.Width();
    const int h = canvas.Height();
    const QPoint at = canvas.Painted().topLeft();
    QImage face = canvas.Image();
    // The canvas lets go of the pixels first, so that the caption is drawn on them without a copy.
    canvas.End();
    if (caption.empty()) return face;
    QPainter p(&face);
    p.translate(-at);
    DrawCaption(p, w, h);
    return face;
}

void TSwitch::DrawCaption(QPainter& p, int w, int h) const {
    const QString text = QString::fromStdString(caption);
    const QFont qfont = font.ToQFont();
    const QFontMetrics metrics(qfont);
    const int x = (w - metrics.horizontalAdvance(text)) / 2;
    const int y = (h - metrics.height()) / 2;
    p.setFont(qfont);
    p.setPen(font.TextColor());
    p.drawText(x, y + metrics.ascent(), text);
}

void TSwitch::paintEvent(QPaintEvent* event) {
    // Only the part asked for is drawn, straight onto the switch, and nothing of it is kept: a
    // face may be as large as a whole sheet.
    TPixelCanvas face;
    face.Paint(*this, event->rect(), {}, down ? DownFace : UpFace,
               [&] { down ? PaintDownFace(face) : PaintUpFace(face); });
    if (caption.empty()) return;
    QPainter p(this);
    DrawCaption(p, width(), height());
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
