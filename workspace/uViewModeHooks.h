#pragma once

// Mode switching's steps for the console and terminal views: entering console mode scrolls the
// console to its end, entering terminal mode lists the interfaces to monitor. Start-up, after
// both views exist.
void InstallViewModeHooks();
