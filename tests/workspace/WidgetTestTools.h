#pragma once

#include "platform/uColors.h"

#include <QImage>
#include <QPointer>
#include <QRect>
#include <QTest>
#include <QWidget>
#include <QWindow>
#include <gtest/gtest.h>
#include <qpa/qwindowsysteminterface.h>

#include <algorithm>
#include <memory>
#include <ostream>

// Texts in failure messages as text, not as their UTF-16 units.
inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}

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

// The platform tells a window when the pointer comes into it and the one it left; the test's
// pointer jumps from window to window, so the helpers tell them. Without it a window entered after
// another one (the main window of an earlier test) gave its widgets no enter event.
inline void EnterWindow(QWidget* w, QPoint p) {
    static QPointer<QWindow> entered;
    QWindow* window = w->window()->windowHandle();
    if (entered == window) return;
    using Interface = QWindowSystemInterface;
    if (entered) Interface::handleLeaveEvent<Interface::SynchronousDelivery>(entered);
    const QPoint local = InWindow(w, p);
    Interface::handleEnterEvent<Interface::SynchronousDelivery>(window, local, window->mapToGlobal(local));
    entered = window;
}

inline void MouseMove(QWidget* w, QPoint p) {
    EnterWindow(w, p);
    QTest::mouseMove(w->window()->windowHandle(), InWindow(w, p));
}

inline void MousePress(QWidget* w, QPoint p, Qt::MouseButton button = Qt::LeftButton) {
    EnterWindow(w, p);
    QTest::mousePress(w->window()->windowHandle(), button, {}, InWindow(w, p));
}

inline void MouseRelease(QWidget* w, QPoint p, Qt::MouseButton button = Qt::LeftButton) {
    QTest::mouseRelease(w->window()->windowHandle(), button, {}, InWindow(w, p));
}

// A top-level window for the widgets under test, which the fixture places on it before showing it.
// The next window opens under the pointer, so at the end the pointer is left on an empty spot
// 10 pixels inside the window's bottom right corner.
class WindowTest : public ::testing::Test {
protected:
    // Shows the window; false when it did not appear in time.
    bool ShowWindow() {
        window->show();
        return QTest::qWaitForWindowExposed(window.get());
    }
    // Shows the window as the active one, which keys go to.
    bool ShowActiveWindow() {
        window->show();
        window->activateWindow();
        return QTest::qWaitForWindowActive(window.get());
    }

    void TearDown() override { MouseMove(window.get(), {window->width() - 10, window->height() - 10}); }

    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
};

} // namespace testsupport
