#pragma once

// The fonts the program names after its original platform ("Lucida Console", "Segoe UI",
// "Arial Unicode MS") stand for fonts that exist here: DejaVu Sans Mono, DejaVu Sans, and
// FreeSans, which has the control pictures U+2400..U+2426. Stored font names stay as they are.
// Idempotent; main thread, after the application object exists.
void InstallFontSubstitutes();
