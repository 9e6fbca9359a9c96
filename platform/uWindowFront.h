#pragma once

class QWidget;

// Brings a top-level window back before the user: out of the minimised state, shown, in front and
// active. Main thread only.
void BringToFront(QWidget* window);
// The same, but only for a window that is hidden (in the tray) or minimised: one on the screen
// keeps its place among the others.
void BringBack(QWidget* window);
