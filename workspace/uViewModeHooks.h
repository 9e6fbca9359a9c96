#pragma once

// Mode switching's steps for the views and panels: leaving edit mode hides the property panel
// (through the project hooks' routine), entering console mode scrolls the console to its end,
// entering terminal mode lists the interfaces to monitor, entering interface mode shows every
// port and the own addresses anew, and the modes but edit hide the channel table. Start-up,
// after the views exist.
void InstallViewModeHooks();
