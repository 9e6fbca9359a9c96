#pragma once

class QWidget;

// Turns a widget's updates back on (QWidget::setUpdatesEnabled(true)) and repaints it with all it
// holds as one area. Qt's own way marks each child dirty on its own, and the next paint then
// checks every dirty child against all siblings stacked above it: with thousands of instruments
// piled on one sheet that costs the square of their number.
void ResumeUpdates(QWidget* widget);
