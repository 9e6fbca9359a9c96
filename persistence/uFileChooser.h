#pragma once

#include <string>

// The open and save dialogs of the project commands: each returns the chosen file, or the
// empty text when the user cancelled. The default uses the platform's file dialogs; tests
// install their own. Main thread only.
class TFileChooser {
public:
    virtual ~TFileChooser() = default;
    // An existing project file.
    virtual std::string ChooseOpen(const std::string& title, const std::string& folder);
    // A project file to write; a name without extension gets ".visu".
    virtual std::string ChooseSave(const std::string& title, const std::string& folder);
};

// Installs the chooser (null: the default again).
void InstallFileChooser(TFileChooser* chooser);
TFileChooser& FileChooser();
