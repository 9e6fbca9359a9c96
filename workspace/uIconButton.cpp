/*
 * Paints a flat picture button: its colour fills the panel, a one-pixel sunken edge shows while
 * pressed, then come the caption and a prepared bitmap of the picture. The bitmap is rebuilt when
 * the picture, the transparent colour or the size changes, while colour changes only repaint.
 * Hover and press each swap in their own colour and later restore the colour saved when they
 * began.
 */
#include "workspace/uIconButton.h"

#include "workspace/uTransparentBitmap.h"

#include <QMouseEvent>
#include <QPainter>

namespace {

constexpr TColor hoverColor = 0xFBEBD2;
constexpr TColor pressColor = 0xFAE6C2;

} // namespace

// The paint event fills the whole panel itself.
TIconButton::TIconButton(QWidget* owner) : QWidget(owner) {
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TIconButton::SetPicture(const QImage& value) {
    picture = value;
    RebuildBitmap();
    update();
}

void TIconButton::SetAlpha(TColor value) {
    alpha = value;
    RebuildBitmap();
    update();
}

void TIconButton::SetCaption(const QString& value) {
    caption = value;
    update();
}

void TIconButton::SetColor(TColor value) {
    color = value;
    update();
}

void TIconButton::RebuildBitmap() {
    const int w = width() - 2;
    const int h = height() - 2;
    // A panel of 2 pixels or less in either direction has no room inside its one-pixel margin, so
    // no bitmap is drawn.
    if (w <= 0 || h <= 0) {
        bitmap = QImage();
        return;
    }
    // Example: a 24 by 24 panel gives a 22 by 22 canvas in this colour, with the picture stretched
    // over it and later drawn at (1, 1).
    const TColor fill = alpha == clDefault ? color : alpha;
    QImage canvas(w, h, QImage::Format_RGB32);
    canvas.fill(ToQColor(fill));
    if (!picture.isNull()) {
        QPainter p(&canvas);
        p.drawImage(QRect(0, 0, w, h), picture);
    }
    bitmap = TransparentBitmap(canvas, fill);
}

void TIconButton::resizeEvent(QResizeEvent*) {
    RebuildBitmap();
}

void TIconButton::enterEvent(QEnterEvent*) {
    hoverSavedColor = color;
    SetColor(hoverColor);
}

void TIconButton::leaveEvent(QEvent*) {
    SetColor(hoverSavedColor);
}

void TIconButton::mousePressEvent(QMouseEvent*) {
    lowered = true;
    pressSavedColor = color;
    SetColor(pressColor);
}

void TIconButton::mouseReleaseEvent(QMouseEvent* event) {
    lowered = false;
    SetColor(pressSavedColor);
    // A click needs the left button released inside the panel; dragging out before the release
    // cancels it.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) emit OnClick();
}

void TIconButton::paintEvent(QPaintEvent*) {
    const int w = width();
    const int h = height();
    QPainter p(this);
    p.fillRect(rect(), ToQColor(color));
    if (lowered && w > 0 && h > 0) {
        const QColor shadow = ToQColor(clBtnShadow);
        const QColor light = ToQColor(clBtnHighlight);
        p.fillRect(0, 0, w, 1, shadow);
        p.fillRect(0, 0, 1, h, shadow);
        p.fillRect(0, h - 1, w, 1, light);
        p.fillRect(w - 1, 0, 1, h, light);
    }
    if (!caption.isEmpty()) {
        p.setFont(font());
        p.setPen(palette().color(QPalette::Active, QPalette::WindowText));
        p.drawText(rect(), Qt::AlignCenter, caption);
    }
    if (!bitmap.isNull()) p.drawImage(1, 1, bitmap);
}
