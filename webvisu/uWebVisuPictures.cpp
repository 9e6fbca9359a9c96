/*
 * Draws the web visualisation's two pictures with QPainter and keeps them as PNG bytes in
 * file-local arrays. CreateWebVisuPictures fills both once, and the two getters hand out
 * references to those arrays, which stay empty until it has run.
 */
#include "webvisu/uWebVisuPictures.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>

namespace {

QByteArray paused;
QByteArray favicon;

// Encodes the image into an in-memory buffer. If encoding fails, the result is empty.
QByteArray Png(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// A grey disc with two white bars.
QImage DrawPaused() {
    QImage image(50, 50, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0x30, 0x30, 0x30), 2));
    p.setBrush(QColor(0x60, 0x60, 0x60, 0xE0));
    p.drawEllipse(QRectF(2, 2, 46, 46));
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawRoundedRect(QRectF(16, 14, 6, 22), 1.5, 1.5);
    p.drawRoundedRect(QRectF(28, 14, 6, 22), 1.5, 1.5);
    return image;
}

// A ring on a blue tile, with a pointer like a gauge's.
QImage DrawFavicon() {
    QImage image(32, 32, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x1E, 0x4E, 0x8C));
    p.drawRoundedRect(QRectF(0, 0, 32, 32), 6, 6);
    p.setPen(QPen(Qt::white, 4));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QRectF(6, 6, 20, 20));
    p.setPen(QPen(QColor(0xF2, 0xA9, 0x00), 3, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(16, 16), QPointF(22, 10));
    return image;
}

} // namespace

void CreateWebVisuPictures() {
    // The paused picture doubles as the "already drawn" flag, so a second call does nothing. If
    // encoding left it empty, the next call draws both pictures again.
    if (!paused.isEmpty()) return;
    paused = Png(DrawPaused());
    favicon = Png(DrawFavicon());
}

const QByteArray& PausedPicture() {
    return paused;
}

const QByteArray& FaviconPicture() {
    return favicon;
}
