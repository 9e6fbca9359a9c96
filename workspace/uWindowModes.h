#pragma once

#include <QRect>
#include <Qt>
#include <cstdint>

// The window modes of the main window: normal; full window, in which the ribbon is hidden and
// a bar of three buttons (connect, disconnect, stop) lies at the top right; and full screen,
// with no border over the whole monitor and a bar of four buttons (the same and close). Full
// window and full screen are each entered only from normal and left by their own stop button.
// Besides these, tray mode, held by one tray icon instrument: the window has no task-bar
// button, and minimising it or switching to another program hides it until the tray icon is
// clicked. Main thread only.

enum TWindowMode : std::int32_t { wmNormal = 0, wmFullWindow = 1, wmFullScreen = 2 };

struct TWindowModeState {
    std::int32_t Mode = wmNormal;
    // Tray mode, switched by the tray-icon instrument; full screen is refused while it is on.
    bool Tray = false;
    // The window's bounds and state before full screen.
    QRect SavedBounds;
    Qt::WindowStates SavedWindowState;
};

extern TWindowModeState WindowModeState;

// Start-up, once the main window exists: the state back to normal, the buttons that enter and
// leave the modes connected and enabled, the window watched for minimising and the program for
// losing activation, and the tray icon's hooks installed.
void WindowModesInit();

void FullWindowOn();
void FullWindowOff();
void FullScreenOn();
void FullScreenOff();

// The ribbon hidden with the client panel over the whole window, and back.
void HideRibbon();
void ShowRibbon();
// Bordered: remembers state and bounds, then covers the monitor without a border. Borderless:
// the border and the remembered state (maximised) or bounds return.
void SwapFullScreenBounds();

void WindowMaximize();
void WindowMinimize();

// Tray mode on: the window leaves the task bar. Refused with a notice, and false, when the
// desktop has no system tray, since the hidden window could not be brought back.
bool TrayModeOn();
// Tray mode off: the window is back in the task bar and shown.
void TrayModeOff();
// In tray mode: the window hidden (it has no task-bar button).
void HideToTray();
// In tray mode: a minimised window back to its state, then hidden.
void SendToTray();
// In tray mode: the window shown, not minimised, in front and active.
void RestoreFromTray();
// For a moment after the window lost or got back its task-bar button, a loss of activation is
// taken for the window's own coming back and does not hide it.
bool TrayWindowSettling();
// The program lost activation, or the window was minimised: in tray mode it goes to the tray.
void AppDeactivate();
void AppMinimize();
