#include "platform/uWidgetPicture.h"

#include <QImage>
#include <QPainter>
#include <QWidget>
#include <QtWidgets/private/qwidget_p.h>

void PaintWidgetInto(QWidget* widget, QImage& image) {
    if (!widget || image.isNull()) return;
    QWidgetPrivate* d = QWidgetPrivate::get(widget);
    widget->ensurePolished();
    // Geometry set while hidden reaches the widgets only as pending events.
    d->sendPendingMoveAndResizeEvents(true, true);
    QRegion region(widget->rect());
    if (!widget->mask().isEmpty()) region &= widget->mask();
    d->createExtra();
    const bool nested = d->extra->inRenderWithPainter;
    // Marks the drawing as one already prepared, which keeps render from walking the window.
    d->extra->inRenderWithPainter = true;
    QPainter painter(&image);
    widget->render(&painter, QPoint(), region, QWidget::DrawWindowBackground | QWidget::DrawChildren);
    painter.end();
    d->extra->inRenderWithPainter = nested;
}
