/*
 * Restores a top-level window; BringBack does so only when it is hidden or minimised.
 */
#include "platform/uWindowFront.h"

#include <QWidget>

void BringToFront(QWidget* window) {
    // Clearing only the minimised bit keeps any maximised state.
    window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    window->show();
    window->raise();
    window->activateWindow();
}

void BringBack(QWidget* window) {
    if (window->isHidden() || window->isMinimized()) BringToFront(window);
}
