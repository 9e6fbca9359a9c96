#pragma once

#include "platform/uColors.h"
#include "platform/uFont.h"

#include <string>

// The console page's colour, font and file dialogs. Each returns false, or the empty text, when
// the user cancelled. The default shows the platform's dialogs; tests install their own.
// Main thread only.
class TConsoleDialogs {
public:
    virtual ~TConsoleDialogs() = default;
    virtual bool ChooseColor(TColor& color);
    // Keeps the font's colour; the dialog chooses name, size and style.
    virtual bool ChooseFont(TFontData& font);
    // A file to write, starting with the given name in the given folder.
    virtual std::string ChooseSaveFile(const std::string& title, const std::string& folder,
                                       const std::string& name);
};

// Installs the dialogs (null: the platform's again).
void InstallConsoleDialogs(TConsoleDialogs* dialogs);
TConsoleDialogs& ConsoleDialogs();
