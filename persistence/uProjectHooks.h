#pragma once

#include <functional>
#include <string>
#include <type_traits>

// What the project and settings files ask of the main window and of the modules built on
// it, beyond the main window hooks of the channel store (MainWindowHooks().SelectModeTab
// switches the mode). Each owner installs its routine at start-up; an empty one does nothing.
// Main thread only.
struct TProjectHooks {
    // Begin and end a form update of the run sheet, around a project load.
    std::function<void()> BeginFormUpdate;
    std::function<void()> EndFormUpdate;
    std::function<void()> HidePropertyPanel;
    // Stores a value typed in the property panel and not stored yet; before every project command.
    std::function<void()> CommitPropertyEdit;
    // Clears the edit-mode selection.
    std::function<void()> ClearSelection;
    // Shows the edit panel of CurrentSheet and brings it to the front.
    std::function<void()> ShowEditPanel;
    // The show-compile-state option was set from a project: the main window's check box follows.
    std::function<void(bool on)> ShowCompileStateChanged;
    // Switches the user interface to the language code.
    std::function<void(const std::string& code)> SetLanguage;
};

extern TProjectHooks ProjectHooks;

// Runs the hook when it is installed.
template <class... Args>
void CallHook(const std::function<void(Args...)>& hook, std::type_identity_t<Args>... args) {
    if (hook) hook(args...);
}
