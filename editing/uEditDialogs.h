#pragma once

#include "workspace/uConsoleDialogs.h"

#include <string>

// The dialogs of the property rows: the colour, font and save dialogs that the console page
// uses, and an open dialog for an existing file. Each returns false, or the empty text, when the
// user cancelled. The default shows the platform's dialogs; tests install their own, so no test
// waits on a modal dialog. Main thread only.
class TEditDialogs : public TConsoleDialogs {
public:
    // An existing file; filter in the form "Bildformate (*.png *.bmp)", empty for any file.
    virtual std::string ChooseOpenFile(const std::string& title, const std::string& folder,
                                       const std::string& filter);
};

// Installs the dialogs (null: the platform's again).
void InstallEditDialogs(TEditDialogs* dialogs);
TEditDialogs& EditDialogs();
