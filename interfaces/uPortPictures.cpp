/*
 * Draws the small picture shown on a port's tile. StyleOf maps the port kind to a short label and
 * a band colour, and both TCP kinds share one style. PortTilePicture paints that label in bold
 * white 10-pixel text, centred on a rounded band over a transparent image.
 */
#include "interfaces/uPortPictures.h"

#include <QPainter>

namespace {

struct TPictureStyle {
    const char* text;
    QRgb band;
};

TPictureStyle StyleOf(TPortKind kind) {
    switch (kind) {
    case TPortKind::Com:
        return {"COM", qRgb(0x4A, 0x6F, 0x9C)};
    case TPortKind::Udp:
        return {"UDP", qRgb(0x3C, 0x8D, 0x5A)};
    case TPortKind::Url:
        return {"URL", qRgb(0x9C, 0x6A, 0x2E)};
    case TPortKind::TcpServer:
    case TPortKind::TcpConnection:
        return {"TCP", qRgb(0x2F, 0x7B, 0xD6)};
    case TPortKind::WebVisu:
        return {"Web", qRgb(0x7A, 0x4A, 0x9C)};
    }
    // A value outside the listed kinds gets no label on a grey band.
    return {"", qRgb(0x80, 0x80, 0x80)};
}

} // namespace

QImage PortTilePicture(TPortKind kind) {
    constexpr int Width = 44;
    constexpr int Height = 12;
    const TPictureStyle style = StyleOf(kind);
    QImage image(Width, Height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(style.band));
    // The half-pixel inset keeps the antialiased 43 × 11 band, with its 3-pixel corners, inside
    // the 44 × 12 image.
    p.drawRoundedRect(QRectF(0.5, 0.5, Width - 1, Height - 1), 3, 3);
    QFont font = p.font();
    font.setPixelSize(10);
    font.setBold(true);
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(QRect(0, 0, Width, Height), Qt::AlignCenter, QString::fromLatin1(style.text));
    return image;
}
