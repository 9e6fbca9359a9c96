#include "platform/uWidgetPicture.h"

#include <QImage>
#include <QPainter>
#include <QWidget>
#include <QtWidgets/private/qwidget_p.h>
#include <algorithm>
#include <limits>

namespace {

// Renders the widget's region (in its own coordinates) with the widget's point `from` at the
// painter's origin.
void Render(QWidget* widget, QPainter& painter, QRegion region, QPoint from, bool children) {
    QWidgetPrivate* d = QWidgetPrivate::get(widget);
    if (!widget->mask().isEmpty()) region &= widget->mask();
    if (region.isEmpty()) return;
    d->createExtra();
    const bool nested = d->extra->inRenderWithPainter;
    // Marks the drawing as one already prepared, which keeps render from walking the window.
    d->extra->inRenderWithPainter = true;
    const QWidget::RenderFlags flags =
        children ? QWidget::DrawWindowBackground | QWidget::DrawChildren : QWidget::DrawWindowBackground;
    // render puts the region's top-left corner at the offset given.
    widget->render(&painter, region.boundingRect().topLeft() - from, region, flags);
    d->extra->inRenderWithPainter = nested;
}

// Brings the widget, and unless told otherwise its own subtree, up to date for drawing.
void Prepare(QWidget* widget, bool subtree = true) {
    widget->ensurePolished();
    // Geometry set while hidden reaches the widgets only as pending events.
    QWidgetPrivate::get(widget)->sendPendingMoveAndResizeEvents(subtree, true);
}

} // namespace

void PaintWidgetInto(QWidget* widget, QImage& image, QPoint from, bool children) {
    if (!widget || image.isNull()) return;
    Prepare(widget);
    QPainter painter(&image);
    Render(widget, painter, QRegion(widget->rect()) & QRect(from, image.size()), from, children);
}

void PaintWidgetInto(QWidget* widget, QPainter& painter, bool children) {
    if (!widget) return;
    Prepare(widget);
    Render(widget, painter, QRegion(widget->rect()), QPoint(), children);
}

void PaintUnderWidget(QWidget* widget, QPainter& painter) {
    QWidget* parent = widget ? widget->parentWidget() : nullptr;
    if (!parent) return;
    const QRect area = widget->geometry();
    Prepare(parent, false);
    Render(parent, painter, QRegion(area) & parent->rect(), area.topLeft(), false);
    // The children in stacking order, the lowest first.
    for (QObject* child : parent->children()) {
        if (child == widget) return;
        auto* sibling = qobject_cast<QWidget*>(child);
        if (!sibling || sibling->isWindow() || sibling->isHidden() || !sibling->geometry().intersects(area))
            continue;
        Prepare(sibling);
        Render(sibling, painter, QRegion(area.translated(-sibling->pos())) & sibling->rect(),
               area.topLeft() - sibling->pos(), true);
    }
}

int BandRows(int width, qint64 bytes) {
    return int(
        std::clamp<qint64>(bytes / (std::max<qint64>(width, 1) * 4), 1, std::numeric_limits<int>::max()));
}

void PaintInBands(const QRect& area, const std::function<void(QImage&, QPoint)>& draw,
                  const std::function<bool(const QImage&, QPoint)>& take, QColor fill) {
    if (area.isEmpty()) return;
    const int rows = std::min(BandRows(area.width()), area.height());
    QImage band(area.width(), rows, QImage::Format_ARGB32_Premultiplied);
    for (int top = area.top(); top <= area.bottom(); top += rows) {
        const QPoint at(area.left(), top);
        // The last band may be shorter.
        if (const int height = std::min(rows, area.bottom() + 1 - top); height != band.height())
            band = QImage(area.width(), height, QImage::Format_ARGB32_Premultiplied);
        band.fill(fill);
        draw(band, at);
        if (!take(band, at)) return;
    }
}
