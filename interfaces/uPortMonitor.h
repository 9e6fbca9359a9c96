#pragma once

#include <string_view>

// The terminal view as the monitored port's threads feed it; installed by the view at start-up.
// Only the port whose Monitored flag is set calls these, from its receive thread (and the
// transmit thread for sent frames); nothing installed ignores everything.
class TPortMonitorHooks {
public:
    virtual ~TPortMonitorHooks() = default;
    // Received bytes in order, each as the view's AddRawByte.
    virtual void AddRawBytes(std::string_view) {}
    // After each received block (never on the serial stream).
    virtual void AddBlockEnd() {}
    // Once when a receive loop ends.
    virtual void AddStreamEnd() {}
    // A received frame in single quotes, and whether it reached someone.
    virtual void AddReceivedCommand(std::string_view, bool) {}
    // A sent frame in single quotes.
    virtual void AddSentCommand(std::string_view) {}
};

void InstallPortMonitorHooks(TPortMonitorHooks* hooks);
TPortMonitorHooks& PortMonitor();
