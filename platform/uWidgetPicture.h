#pragma once

#include <QColor>
#include <QPoint>
#include <QRect>
#include <functional>

class QImage;
class QPainter;
class QWidget;

// Draws the part of a widget that the image covers when its top-left corner lies at `from` in
// the widget's coordinates, with the widget's children unless told otherwise, as QWidget::render
// does. Before it draws, QWidget::render brings every widget of the whole window up to date; this
// brings only the widget's own subtree up to date, so that drawing each of n instruments costs n,
// not n squared. Pixels outside the widget are left as they are.
void PaintWidgetInto(QWidget* widget, QImage& image, QPoint from = {}, bool children = true);
// The whole widget likewise, at the painter's origin.
void PaintWidgetInto(QWidget* widget, QPainter& painter, bool children = true);
// What the window shows under the widget, within its rectangle, with the widget's top-left corner
// at the painter's origin: its parent's own drawing, then the parent's other children that lie
// below it, as the window paints them before the widget.
void PaintUnderWidget(QWidget* widget, QPainter& painter);

// An area drawn band by band, so that a picture far larger than the memory one would spend on it
// is drawn all the same: each band, a premultiplied ARGB picture of the area's width and at most
// MaxBandBytes (but at least one row), is filled with `fill`, drawn by `draw` (given the band and
// its top-left corner in the area's coordinates) and handed to `take` likewise, top to bottom;
// `take` returns false to stop.
constexpr qint64 MaxBandBytes = 4 << 20;
// The rows of a premultiplied ARGB band of the given width that fit into the bytes given, at
// least one.
int BandRows(int width, qint64 bytes = MaxBandBytes);
void PaintInBands(const QRect& area, const std::function<void(QImage&, QPoint)>& draw,
                  const std::function<bool(const QImage&, QPoint)>& take, QColor fill = Qt::transparent);
