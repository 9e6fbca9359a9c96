/*
 * Forwards to the embedded modal form manager, and does nothing while none exists.
 */
#include "workspace/uMessageBox.h"

#include "workspace/EmbeddedModalForm.h"

void ShowMessageBox(const QString& title, const QString& text) {
    if (EmbeddedModalFormManager) EmbeddedModalFormManager->ShowMessageBox(title, text);
}
