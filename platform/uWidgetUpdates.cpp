#include "platform/uWidgetUpdates.h"

#include <QWidget>
#include <QtWidgets/private/qwidget_p.h>

void ResumeUpdates(QWidget* widget) {
    if (!widget) return;
    // The whole area is invalidated first; a child whose update then falls inside it adds nothing.
    if (QWidget* parent = widget->parentWidget(); parent && widget->isVisible())
        QWidgetPrivate::get(parent)->invalidateBackingStore(widget->geometry());
    widget->setUpdatesEnabled(true);
}
