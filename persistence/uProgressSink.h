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
    // Whether the dialog is on the screen, so that the full bar is held for a moment.
    virtual bool Shown() const { return false; }
};

// Installs the sink (null: the neutral one again).
void InstallProgressSink(TProgressSink* sink);
TProgressSink& ProgressSink();
