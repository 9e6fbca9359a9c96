#pragma once

#include "platform/uColors.h"

#include <QImage>
#include <QRect>
#include <QTest>
#include <QWidget>
#include <QWindow>
#include <algorithm>

namespace testsupport {

inline QImage Shot(QWidget& w) {
    return w.grab().toImage();
}

inline TColor PixelAt(const QImage& img, int x, int y) {
    return FromQColor(img.pixelColor(x, y));
}

// The smallest colour byte in the area: how dark its darkest text pixel is.
inline int DarkestIn(const QImage& img, const QRect& area) {
    int darkest = 255;
    const QRect r = area.intersected(img.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) {
            const QRgb c = img.pixel(x, y);
            darkest = std::min({darkest, qRed(c), qGreen(c), qBlue(c)});
        }
    return darkest;
}

// Pointer actions sent to the widget's window, as a real pointer arrives: the widget under
// it gets enter and leave, and the pressed widget keeps the mouse until the release.
// Positions are in the widget's coordinates.
inline QPoint InWindow(QWidget* w, QPoint p) {
    return w->mapTo(w->window(), p);
}

inline void MouseMove(QWidget* w, QPoint p) {
    QTest::mouseMove(w->window()->windowHandle(), InWindow(w, p));
}

inline void MousePress(QWidget* w, QPoint p, Qt::MouseButton button = Qt::LeftButton) {
    QTest::mousePress(w->window()->windowHandle(), button, {}, InWindow(w, p));
}

inline void MouseRelease(QWidget* w, QPoint p, Qt::MouseButton button = Qt::LeftButton) {
    QTest::mouseRelease(w->window()->windowHandle(), button, {}, InWindow(w, p));
}

} // namespace testsupport
