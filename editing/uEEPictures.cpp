/*
 * Draws the property panel's two arrow pictures at run time. One painter routine fills a closed
 * arrow path and outlines it, and the left arrow is the same path mirrored. Each accessor keeps
 * its image in a function-local static, drawn on the first call and returned by reference
 * afterwards.
 */
#include "editing/uEEPictures.h"

#include <QPainter>
#include <QPainterPath>

namespace {

constexpr int Size = 24;

// A blue arrow on a transparent square, pointing right, or mirrored to the left.
QImage DrawArrow(bool left) {
    QImage image(Size, Size, QImage::Format_ARGB32_Premultiplied);
    // Starting from transparent keeps the corners outside the arrow clear.
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    if (left) {
        // Translating by Size and then scaling x by -1 maps x to Size - x. The tip at x 20 lands
        // at 4, so the mirrored arrow stays inside the square.
        p.translate(Size, 0);
        p.scale(-1, 1);
    }
    QPainterPath arrow;
    arrow.moveTo(4, 9);
    arrow.lineTo(12, 9);
    arrow.lineTo(12, 4);
    arrow.lineTo(20, 12);
    arrow.lineTo(12, 20);
    arrow.lineTo(12, 15);
    arrow.lineTo(4, 15);
    arrow.closeSubpath();
    p.fillPath(arrow, QColor(0x2F, 0x7B, 0xD8));
    p.setPen(QPen(QColor(0x1C, 0x4F, 0x94), 1));
    p.drawPath(arrow);
    return image;
}

} // namespace

const QImage& ArrowLeftPicture() {
    static const QImage picture = DrawArrow(true);
    return picture;
}

const QImage& ArrowRightPicture() {
    static const QImage picture = DrawArrow(false);
    return picture;
}
