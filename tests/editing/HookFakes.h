#pragma once

#include "instruments/uTrayHooks.h"
#include "persistence/uMessageSink.h"

#include <string>
#include <vector>

namespace edittest {

// Records the messages instead of showing them, while it lives.
class RecordedMessages : public TMessageSink {
public:
    RecordedMessages() : saved(&MessageSink()) { InstallMessageSink(this); }
    ~RecordedMessages() override { InstallMessageSink(saved); }
    RecordedMessages(const RecordedMessages&) = delete;
    RecordedMessages& operator=(const RecordedMessages&) = delete;
    void ShowMessage(const std::string& text) override { shown.push_back(text); }

    std::vector<std::string> shown;

private:
    TMessageSink* saved;
};

// The window's tray mode as a tray icon sees it, while it lives: granted to one holder at a time
// unless the desktop is said to have no tray.
class FakeTrayWindow : public TTrayHooks {
public:
    FakeTrayWindow() : saved(&TrayHooks()) { InstallTrayHooks(this); }
    ~FakeTrayWindow() override { InstallTrayHooks(saved); }
    FakeTrayWindow(const FakeTrayWindow&) = delete;
    FakeTrayWindow& operator=(const FakeTrayWindow&) = delete;
    bool TrayModeHeld() override { return held; }
    bool TrayModeOn() override {
        if (!trayAvailable || held) return false;
        held = true;
        return true;
    }
    void TrayModeOff() override { held = false; }

    bool trayAvailable = true;
    bool held = false;

private:
    TTrayHooks* saved;
};

} // namespace edittest
