/*
 * Paints a rectangle filled with the brush colour, outlined with the pen unless the pen is clNone
 * or either side is under two pixels. The setters repaint, and a mouse release, enter or leave
 * becomes a signal.
 */
#include "workspace/uShape.h"

#include <QMouseEvent>
#include <QPainter>

TShape::TShape(QWidget* owner, TColor brush, TColor pen) : QWidget(owner), brush(brush), pen(pen) {
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TShape::SetBrush(TColor value) {
    brush = value;
    update();
}

void TShape::SetPen(TColor value) {
    pen = value;
    update();
}

void TShape::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), ToQColor(brush));
    if (pen == clNone || width() < 2 || height() < 2) return;
    p.setPen(ToQColor(pen));
    p.drawRect(0, 0, width() - 1, height() - 1);
}

void TShape::mouseReleaseEvent(QMouseEvent* event) {
    // A release outside the shape, after the mouse was dragged off, emits no click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) emit OnClick();
}

void TShape::enterEvent(QEnterEvent*) {
    emit OnMouseEnter();
}

void TShape::leaveEvent(QEvent*) {
    emit OnMouseLeave();
}
