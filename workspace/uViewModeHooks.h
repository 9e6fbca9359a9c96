#pragma once

// Mode switching's steps for the views: entering console mode scrolls the console to its end,
// entering terminal mode lists the interfaces to monitor, entering interface mode shows every
// port and the own addresses anew, and the modes but edit hide the channel table. Start-up,
// after the views exist.
void InstallViewModeHooks();
