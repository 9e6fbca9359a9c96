#pragma once

class QWidget;

// Brings a top-level window back before the user: out of the minimised state, shown, in front and
// active. Main thread only.
void BringToFront(QWidget* window);
