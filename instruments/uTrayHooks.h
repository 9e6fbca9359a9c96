#pragma once

// What the tray icon asks of the main window's tray mode. The window modes implement it and
// install it once the main window exists; Install...(nullptr) puts the neutral behaviour back,
// which refuses tray mode and does nothing else. Main thread only.
class TTrayHooks {
public:
    virtual ~TTrayHooks() = default;
    // Whether some tray icon holds tray mode.
    virtual bool TrayModeHeld() { return false; }
    // Switches tray mode on; false when it cannot be (the main window says why).
    virtual bool TrayModeOn() { return false; }
    // Tray mode off: the window is back in the task bar and shown.
    virtual void TrayModeOff() {}
    // In tray mode: the hidden window shown again and brought to the front.
    virtual void RestoreFromTray() {}
    // Closes the main window by its normal close path, which ends the program.
    virtual void CloseMainWindow() {}
};

void InstallTrayHooks(TTrayHooks* hooks);
TTrayHooks& TrayHooks();
