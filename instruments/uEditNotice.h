#pragma once

class QLineEdit;

// The edit field of a sending instrument tells the web visualisation, for the instrument it lies
// on, whenever its look changes: its text, its cursor or selection, or its focus (which shows or
// hides the cursor). The blinking of the cursor is not told. Main thread only.
void NotifyWebVisuOnEdit(QLineEdit& edit);
