#pragma once

// Mode switching's steps for the views and panels: leaving edit mode hides the property panel
// (through the project hooks' routine), entering console mode scrolls the console to its end,
// entering terminal mode lists the interfaces to monitor. Start-up, after both views exist.
void InstallViewModeHooks();
