/*
 * Draws the built-in instrument pictures in code and hands them out by name. Painters maps each
 * known name to a function that renders one QImage with QPainter. BuiltinPicture draws a picture
 * on its first request, keeps it in a static cache, and returns a reference to the cached image
 * from then on. An unknown name gets a shared null image. The returned references stay valid
 * because std::map nodes never move when others are inserted, and this code never erases any.
 */
#include "instruments/uBuiltinPictures.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <map>
#include <string>

namespace {

// The frame fill of the bitmap instruments, for the corners of the opaque pictures.
const QColor FrameFill(0x70, 0x70, 0x70);

QImage NewPicture(int width, int height, const QColor& background) {
    // An alpha format, so the transparent backgrounds of the switch, slider bar and tray pictures
    // keep their transparency.
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(background);
    return image;
}

QLinearGradient Vertical(qreal top, qreal bottom, const QColor& from, const QColor& to) {
    // The gradient varies along y only, from "from" at top to "to" at bottom, in the painter's
    // coordinates.
    QLinearGradient g(0, top, 0, bottom);
    g.setColorAt(0, from);
    g.setColorAt(1, to);
    return g;
}

QImage DrawSendSymbol() {
    QImage image = NewPicture(120, 120, QColor(QRgb(SendPictureBackground)));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // A box with an arrow leaving it to the right.
    p.setPen(QPen(QColor(0x40, 0x40, 0x40), 8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    // A polyline rather than a rectangle, so the box's right side stays open where the arrow
    // leaves it.
    p.drawPolyline(QPolygonF({QPointF(52, 24), QPointF(14, 24), QPointF(14, 96), QPointF(52, 96)}));
    p.setPen(QPen(QColor(0x10, 0x50, 0x20), 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(QColor(0x2E, 0xA0, 0x44));
    // The shaft runs from x 32 to 70 between y 48 and 72. The head widens to y 28..92 and ends in
    // the tip at (108, 60).
    p.drawPolygon(QPolygonF({QPointF(32, 48), QPointF(70, 48), QPointF(70, 28), QPointF(108, 60),
                             QPointF(70, 92), QPointF(70, 72), QPointF(32, 72)}));
    return image;
}

enum class TButtonLook { Up, Down, Over };

QImage DrawButton(TButtonLook look) {
    QImage image = NewPicture(86, 28, FrameFill);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // Half-pixel offsets put the 1-pixel outline on pixel centres. The 85 x 27 body covers the 86
    // x 28 image, so FrameFill shows only in the rounded corners.
    const QRectF body(0.5, 0.5, 85, 27);
    switch (look) {
    case TButtonLook::Up:
        p.setPen(QColor(0x5A, 0x62, 0x6C));
        p.setBrush(Vertical(0, 28, QColor(0xF6, 0xF7, 0xF9), QColor(0xC2, 0xC8, 0xD0)));
        break;
    case TButtonLook::Down:
        p.setPen(QColor(0x30, 0x36, 0x3E));
        // The reverse of the Up gradient, darker at the top.
        p.setBrush(Vertical(0, 28, QColor(0x9E, 0xA8, 0xB4), QColor(0xD4, 0xDA, 0xE0)));
        break;
    case TButtonLook::Over:
        p.setPen(QColor(0x2E, 0x74, 0xC0));
        p.setBrush(Vertical(0, 28, QColor(0xFF, 0xFF, 0xFF), QColor(0xC6, 0xDE, 0xF6)));
        break;
    }
    p.drawRoundedRect(body, 5, 5);
    return image;
}

// A toggle switch on a dark plate: the lever up in position 1, down in position 0.
QImage DrawSwitch(bool on) {
    QImage image = NewPicture(43, 76, Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QColor(0x18, 0x18, 0x18));
    p.setBrush(Vertical(0, 76, QColor(0x5A, 0x5A, 0x5A), QColor(0x2C, 0x2C, 0x2C)));
    p.drawRoundedRect(QRectF(1.5, 1.5, 40, 73), 6, 6);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x14, 0x14, 0x14));
    p.drawRoundedRect(QRectF(15, 12, 13, 52), 6, 6);
    // When on, the lever fills the upper half (y 6.5..36.5); when off, it fills the lower half
    // (39.5..69.5). The dot below sits in the half the lever leaves free: y 56 when on, y 20 when
    // off.
    const QRectF lever = on ? QRectF(8.5, 6.5, 26, 30) : QRectF(8.5, 39.5, 26, 30);
    p.setPen(QColor(0x40, 0x40, 0x40));
    p.setBrush(Vertical(lever.top(), lever.bottom(), QColor(0xF2, 0xF2, 0xF2), QColor(0xA8, 0xA8, 0xA8)));
    p.drawRoundedRect(lever, 5, 5);
    p.setPen(Qt::NoPen);
    p.setBrush(on ? QColor(0x3C, 0xD0, 0x50) : QColor(0x70, 0x18, 0x18));
    p.drawEllipse(QPointF(21.5, on ? 56 : 20), 4, 4);
    return image;
}

QImage DrawSwitchMarked() {
    QImage image = NewPicture(43, 76, Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0x60, 0xB0, 0xFF, 230), 3));
    p.setBrush(QColor(0x60, 0xB0, 0xFF, 40));
    // The same rectangle as the switch plate, with a translucent fill so the picture under it
    // shows through.
    p.drawRoundedRect(QRectF(1.5, 1.5, 40, 73), 6, 6);
    return image;
}

// The scale: a groove with 21 ticks over the knob's travel.
QImage DrawSliderBar(bool marked) {
    QImage image = NewPicture(60, 219, Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor tick = marked ? QColor(0x70, 0xB8, 0xFF) : QColor(0xC8, 0xC8, 0xC8);
    for (int i = 0; i <= 20; ++i) {
        // Ticks are spread over 148 pixels from y 35 to 183, so tick i sits at 35 + 7.4 i (tick 10
        // at 109). Every fifth tick is longer, 14 against 9, and 2 pixels thick.
        const qreal y = 35 + i * 148.0 / 20;
        const qreal length = i % 5 == 0 ? 14 : 9;
        p.setPen(QPen(tick, i % 5 == 0 ? 2 : 1));
        // One tick ends at x 22 and its twin starts at x 38, which leaves the middle free for the
        // groove at x 26.5..33.5.
        p.drawLine(QPointF(22 - length, y), QPointF(22, y));
        p.drawLine(QPointF(38, y), QPointF(38 + length, y));
    }
    p.setPen(QPen(marked ? QColor(0x40, 0x90, 0xE0) : QColor(0x50, 0x50, 0x50), 1));
    p.setBrush(QColor(0x1A, 0x1A, 0x1A));
    // The groove spans y 6.5..212.5, past both ends of the tick range.
    p.drawRoundedRect(QRectF(26.5, 6.5, 7, 206), 3, 3);
    return image;
}

QImage DrawSliderHandle(bool marked) {
    QImage image = NewPicture(30, 71, FrameFill);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // A horizontal gradient, light on the left edge and darker on the right.
    QLinearGradient g(0, 0, 30, 0);
    g.setColorAt(0, marked ? QColor(0xD8, 0xEA, 0xFF) : QColor(0xEC, 0xEC, 0xEC));
    g.setColorAt(1, marked ? QColor(0x7A, 0x9C, 0xC4) : QColor(0x96, 0x96, 0x96));
    p.setPen(QColor(0x40, 0x40, 0x40));
    p.setBrush(g);
    p.drawRoundedRect(QRectF(0.5, 0.5, 29, 70), 4, 4);
    p.setPen(QColor(0x50, 0x50, 0x50));
    for (int y : {27, 31, 39, 43})
        p.drawLine(QPointF(5, y + 0.5), QPointF(25, y + 0.5));
    p.setPen(QPen(marked ? QColor(0x1E, 0x78, 0xD0) : QColor(0x20, 0x20, 0x20), 3));
    // A 3-pixel line at y 35.5, the middle of the 71-pixel height.
    p.drawLine(QPointF(3, 35.5), QPointF(27, 35.5));
    return image;
}

// The tray icon's panel symbol: a task bar with a lit icon at its right end.
QImage DrawTraySymbol() {
    QImage image = NewPicture(24, 20, Qt::transparent);
    QPainter p(&image);
    p.setPen(QColor(0x30, 0x30, 0x30));
    p.setBrush(QColor(0x60, 0x68, 0x74));
    // A strip along the bottom of the image, from y 11.5 to 18.5. Above it, the image stays
    // transparent.
    p.drawRect(QRectF(0.5, 11.5, 23, 7));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x2E, 0xA0, 0x44));
    p.drawRect(QRectF(17, 13, 5, 4));
    p.setBrush(QColor(0xD0, 0xD4, 0xDA));
    p.drawRect(QRectF(3, 14, 8, 2));
    return image;
}

// The default tray icons: a disc in the colour of the connection state with a white ring; the
// middle of the disc is plain colour.
QImage DrawTrayIcon(const QColor& disc) {
    QImage image = NewPicture(28, 28, Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0x10, 0x10, 0x10), 1.5));
    p.setBrush(disc);
    // A radius of 12.5 plus half the 1.5 pen reaches 13.25 from the centre, so the outline fits
    // inside the 28-pixel image.
    p.drawEllipse(QPointF(14, 14), 12.5, 12.5);
    p.setPen(QPen(Qt::white, 3));
    p.setBrush(Qt::NoBrush);
    // A 3-pixel white ring at radius 7.5 leaves the plain disc colour inside and outside it.
    p.drawEllipse(QPointF(14, 14), 7.5, 7.5);
    return image;
}

// Built on first use. The lambdas capture nothing, so they convert to the plain function pointers
// the map stores.
const std::map<std::string, QImage (*)(), std::less<>>& Painters() {
    static const std::map<std::string, QImage (*)(), std::less<>> painters = {
        {"ausgang4", &DrawSendSymbol},
        {"OVBmpButtonUp", [] { return DrawButton(TButtonLook::Up); }},
        {"OVBmpButtonDown", [] { return DrawButton(TButtonLook::Down); }},
        {"OVBmpButtonOver", [] { return DrawButton(TButtonLook::Over); }},
        {"OVBmpSwitchOff", [] { return DrawSwitch(false); }},
        {"OVBmpSwitchOn", [] { return DrawSwitch(true); }},
        {"OVBmpSwitchMarked", &DrawSwitchMarked},
        {"OVBmpSliderBar", [] { return DrawSliderBar(false); }},
        {"OVBmpSliderMarked", [] { return DrawSliderBar(true); }},
        {"OVBmpSliderHandle", [] { return DrawSliderHandle(false); }},
        {"OVBmpSliderHandleMarked", [] { return DrawSliderHandle(true); }},
        {"ovtrayicon2", &DrawTraySymbol},
        {"orvelan_schwarz", [] { return DrawTrayIcon(QColor(QRgb(TrayOfflineColor))); }},
        {"orvelan_gruen", [] { return DrawTrayIcon(QColor(QRgb(TrayConnectedColor))); }},
    };
    return painters;
}

} // namespace

const QImage& BuiltinPicture(std::string_view name) {
    // Keyed by name with std::less<>, so a string_view can be looked up without building a
    // std::string.
    static std::map<std::string, QImage, std::less<>> drawn;
    // Shared so that an unknown name can still be answered with a reference; the image is null.
    static const QImage none;
    if (auto found = drawn.find(name); found != drawn.end()) return found->second;
    const auto painter = Painters().find(name);
    if (painter == Painters().end()) return none;
    // A name is painted at most once per run. emplace hands back the new node, and the returned
    // reference points into that node.
    return drawn.emplace(std::string(name), painter->second()).first->second;
}
