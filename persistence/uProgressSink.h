#pragma once

#include <string>

// The progress dialog of loading and saving a project. The dialog module installs its own
// sink; until then nothing is shown. Main thread only.
class TProgressSink {
public:
    virtual ~TProgressSink() = default;
    // Shows the dialog with its title; steps > 0 counts that many steps, 0 shows a bar that
    // only Position moves.
    virtual void Start(const std::string& /*title*/, int /*steps*/) {}
    virtual void Step() {}
    // The bar at percent (0..100).
    virtual void Position(int /*percent*/) {}
    virtual void Hide() {}
    // The bar at 100 %, then the dialog hides; a dialog on the screen may hold its full bar for a
    // moment first, without holding up the caller.
    virtual void Finish() {
        Position(100);
        Hide();
    }
    // Whether the dialog is on the screen.
    virtual bool Shown() const { return false; }
};

// Installs the sink (null: the neutral one again).
void InstallProgressSink(TProgressSink* sink);
TProgressSink& ProgressSink();
