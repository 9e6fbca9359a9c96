#include "instruments/uFunctionPictures.h"

#include <QPainter>
#include <QPolygon>

namespace {

QImage NewPicture(int width, int height) {
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

QImage DrawForward() {
    QImage image = NewPicture(20, 28);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x30, 0x70, 0xC0));
    const QPolygon arrow({QPoint(1, 10), QPoint(10, 10), QPoint(10, 3), QPoint(19, 14), QPoint(10, 25),
                          QPoint(10, 18), QPoint(1, 18)});
    p.drawPolygon(arrow);
    return image;
}

QImage DrawClock() {
    QImage image = NewPicture(24, 20);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0x40, 0x40, 0x40), 1.5));
    p.setBrush(Qt::white);
    p.drawEllipse(QRectF(3, 1, 18, 18));
    p.drawLine(QPointF(12, 10), QPointF(12, 4));
    p.drawLine(QPointF(12, 10), QPointF(16, 12));
    return image;
}

} // namespace

const QImage& ForwardPicture() {
    static const QImage picture = DrawForward();
    return picture;
}

const QImage& ClockPicture() {
    static const QImage picture = DrawClock();
    return picture;
}
