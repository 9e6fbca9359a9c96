#pragma once

// The five modes; the same index is the tab of the mode tab strip and the ribbon page.
enum TModeIndex { miRun = 0, miEdit = 1, miConsole = 2, miTerminal = 3, miInterface = 4 };

// What mode switching asks of the views and panels that other modules own. Each module
// implements its part and installs it once at start-up; Install...(nullptr) puts the neutral
// behaviour back, which does nothing. Main thread only.
class TModeHooks {
public:
    virtual ~TModeHooks() = default;
    // The property panel.
    virtual void HidePropertyPanel() {}
    // The channel table.
    virtual void HideChannelTable() {}
    // The console view scrolls to its end.
    virtual void ScrollConsoleToEnd() {}
    // The terminal view lists the interfaces to choose from.
    virtual void FillPortChoice() {}
    // The interface page: every tile shows its port, then the own addresses are listed anew.
    virtual void UpdateAllPortBoxes() {}
    virtual void UpdateAdresses() {}
};

void InstallModeHooks(TModeHooks* hooks);
TModeHooks& ModeHooks();

// Switches the main window between the modes.
class TSheetSelect {
public:
    // The mode tab strip's change: the ribbon shows page n, then the mode's steps run.
    // A negative n only turns the page.
    static void ModeChange(int n);

private:
    static void ShowRunMode();
    static void ShowEditMode();
    static void ShowConsoleMode();
    static void ShowTerminalMode();
    static void ShowInterfaceMode();
};
