#pragma once

class QWidget;

// The window every separate dialog of the program (file, colour and font dialogs, plain message
// boxes) belongs to: the main window while it exists. The active window is no stand-in: it is
// null whenever the main window is hidden or was just made anew, and a dialog without a parent
// is a window of its own whose closing may end the program. Main thread only.
void SetDialogParent(QWidget* window);
// Null before the main window exists (and after it is gone).
QWidget* DialogParent();
