#pragma once

#include <QString>

// A modal message box embedded in the main window, with an OK button; the text is shown as plain
// text, carriage returns break its lines. Main thread; returns when the user closes it.
void ShowMessageBox(const QString& title, const QString& text);
