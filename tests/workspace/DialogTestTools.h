#pragma once

#include "tests/support/TestWait.h"
#include "workspace/EmbeddedModalForm.h"

#include <QImage>
#include <QPoint>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>
#include <utility>

namespace mwtest {

inline TEmbeddedModalFormManager& Manager() {
    return *EmbeddedModalFormManager;
}

// The item's dialog is the one on the screen.
inline bool Shown(const TEmbeddedModalFormItem& item) {
    return Manager().isVisible() && Manager().CurrentItem() == &item && item.Form()->isVisible();
}

// The shown button of the open dialog with the caption; with none the test fails and the dialog
// closes.
inline QPushButton* DialogButton(const QString& caption) {
    for (QPushButton* b : {Manager().OKButton, Manager().OtherButton, Manager().CancelButton})
        if (b->isVisible() && b->text() == caption) return b;
    ADD_FAILURE() << "no button " << caption.toStdString();
    Manager().CloseCurrent();
    return nullptr;
}

// The ribbon's dark line in the main window, and its colour; behind an embedded dialog it shows
// lightened.
constexpr QPoint OnTheRibbonLine(5, 29);
constexpr QRgb RibbonLine = 0xFF8F8F8F;
inline QRgb BehindDialog(QRgb color) {
    QImage pixel(1, 1, QImage::Format_RGB32);
    pixel.setPixel(0, 0, color);
    return TEmbeddedModalFormManager::Lighten(pixel).pixel(0, 0);
}

// Runs the action once the next modal dialog is on the screen (a caller may process events
// before it opens one); a dialog still open after the deadline fails the test and is cancelled.
class DuringDialog {
public:
    explicit DuringDialog(std::function<void()> action) : action(std::move(action)) {
        watch.setInterval(1);
        QObject::connect(&watch, &QTimer::timeout, [this] {
            if (Manager().ModalDepth() == 0) return;
            watch.stop();
            this->action();
        });
        watch.start();
        guard.setSingleShot(true);
        QObject::connect(&guard, &QTimer::timeout, [] {
            ADD_FAILURE() << "the dialog did not end";
            Manager().CloseCurrent();
        });
        guard.start(testsupport::ScaledMs(5000));
    }

private:
    std::function<void()> action;
    QTimer watch;
    QTimer guard;
};

} // namespace mwtest
