/*
 * Holds the dialog parent in a guarded pointer, null once the window is destroyed.
 */
#include "platform/uDialogParent.h"

#include <QPointer>
#include <QWidget>

namespace {

QPointer<QWidget> parentWindow;

} // namespace

void SetDialogParent(QWidget* window) {
    parentWindow = window;
}

QWidget* DialogParent() {
    return parentWindow.data();
}
