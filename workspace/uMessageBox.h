#pragma once

#include <QString>

// A modal message box over the main window with an OK button; the text is shown as plain text.
// Main thread; returns when the user closes it.
void ShowMessageBox(const QString& title, const QString& text);
