/*
 * Draws the function elements' pictures with QPainter. Each picture gets its own drawing function
 * and starts as a transparent premultiplied ARGB image. Each public accessor keeps its picture in
 * a function-local static, so it is drawn once on first call and returned by const reference
 * afterwards.
 */
#include "instruments/uFunctionPictures.h"

#include <QPainter>
#include <QPolygon>

namespace {

// Filled with transparent pixels so that whatever is left unpainted shows the background.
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
    // A shaft from x 1 to 10 and a head whose tip is at x 19, in the middle of the 28-pixel
    // height.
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
    // The two clock hands start at the centre of the circle (12, 10): one points up, one to the
    // lower right.
    p.drawLine(QPointF(12, 10), QPointF(12, 4));
    p.drawLine(QPointF(12, 10), QPointF(16, 12));
    return image;
}

QImage DrawLUT() {
    QImage image = NewPicture(24, 20);
    QPainter p(&image);
    p.setPen(QColor(0x40, 0x40, 0x40));
    p.setBrush(Qt::white);
    // The table is drawn first, without antialiasing, so its frame and grid lines stay one pixel
    // sharp.
    p.drawRect(2, 2, 19, 15);
    p.drawLine(8, 2, 8, 17);
    for (int y = 6; y < 17; y += 4)
        p.drawLine(2, y, 21, y);
    // Antialiasing is switched on only for the curve.
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0xC0, 0x30, 0x30), 1.5));
    p.drawPolyline(QPolygon({QPoint(10, 16), QPoint(13, 13), QPoint(16, 12), QPoint(20, 4)}));
    return image;
}

QImage DrawFileRec() {
    QImage image = NewPicture(24, 20);
    QPainter p(&image);
    p.setPen(QColor(0x40, 0x40, 0x40));
    p.setBrush(Qt::white);
    p.drawPolygon(QPolygon({QPoint(5, 1), QPoint(15, 1), QPoint(19, 5), QPoint(19, 18), QPoint(5, 18)}));
    p.setPen(QColor(0x30, 0x70, 0xC0));
    for (int y = 6; y < 17; y += 3)
        p.drawLine(8, y, 16, y);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xD0, 0x20, 0x20));
    // A red dot at the lower left, over the page.
    p.drawEllipse(QRect(1, 12, 6, 6));
    return image;
}

QImage DrawBeep() {
    QImage image = NewPicture(24, 20);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QColor(0x40, 0x40, 0x40));
    p.setBrush(QColor(0x60, 0x60, 0x60));
    p.drawPolygon(
        QPolygon({QPoint(2, 7), QPoint(6, 7), QPoint(11, 2), QPoint(11, 17), QPoint(6, 12), QPoint(2, 12)}));
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(0x30, 0x70, 0xC0), 1.5));
    // Qt measures angles in sixteenths of a degree; each arc sweeps from -60° to +60°, giving two
    // sound waves on the right.
    p.drawArc(QRectF(9, 5, 7, 9), -60 * 16, 120 * 16);
    p.drawArc(QRectF(9, 2, 12, 15), -60 * 16, 120 * 16);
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

const QImage& LUTPicture() {
    static const QImage picture = DrawLUT();
    return picture;
}

const QImage& FileRecPicture() {
    static const QImage picture = DrawFileRec();
    return picture;
}

const QImage& BeepPicture() {
    static const QImage picture = DrawBeep();
    return picture;
}
