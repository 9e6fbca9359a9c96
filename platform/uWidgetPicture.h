#pragma once

class QImage;
class QWidget;

// Draws a widget and its children into the image, at (0, 0), as QWidget::render does. Before it
// draws, QWidget::render brings every widget of the whole window up to date; this brings only the
// widget's own subtree up to date, so that drawing each of n instruments costs n, not n squared.
void PaintWidgetInto(QWidget* widget, QImage& image);
