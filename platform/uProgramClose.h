#pragma once

// The program's close, once it goes ahead (the window's close was accepted, or a signal asked
// for it): from then on nothing waits for the user. Every modal loop ends at once and no new one
// starts, so the program ends promptly even when a message comes up on the way out. Main thread
// only.
void BeginProgramClose();
bool ProgramClosing();
// A main window shown again after its close (tests reuse the one window) waits for the user again.
void EndProgramClose();
