#pragma once

// Font names that projects and the terminal view ask for but that Linux lacks ("Lucida Console",
// "Segoe UI", "Arial Unicode MS") are served by fonts that stand in for them: DejaVu Sans Mono,
// DejaVu Sans, and FreeSans, which has the control pictures U+2400..U+2426. Stored font names
// stay as they are.
// Idempotent; main thread, after the application object exists.
void InstallFontSubstitutes();
