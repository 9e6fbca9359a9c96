#pragma once

// Start-up and close of the program.

// Creates every long-lived object once, in a fixed order; called after the main window
// exists and before the message loop.
void GlobalInit();

class TGlobal {
public:
    // The first idle pass, with the window on the screen: focuses the current sheet, loads the
    // settings, processes the command line, and stacks the current sheet's instruments in the
    // order of its element list.
    static void SecondInit();
    // How often SecondInit has run (once per program run).
    static int SecondInitRuns();
};

// The close routine of the main window: disconnect, then save the settings file.
void ApplicationClose();

// The entry point's work: start, run the message loop, close.
int RunOrvelan(int argc, char** argv);
