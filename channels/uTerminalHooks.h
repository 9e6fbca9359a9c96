#pragma once

#include "channels/uNotifyFlags.h"
#include "platform/uColors.h"

#include <QString>
#include <cstdint>
#include <string_view>

class TOVElement;

// What the channel store calls on the modules built on top of it. Each of those modules
// implements its interface and installs it once at start-up, before any connect; Install...(nullptr)
// puts the neutral behaviour back. The base classes are that neutral behaviour: nothing installed
// does nothing, finds nothing and reports "no ports at all".
//
// Threads: Calculate and CalculateString run under the store's ValuesLock on the thread that
// delivered a value; TPortHooks::SendToAll on the transmit thread; TPortHooks::HasPortForChannel
// and TConsoleHooks::AddText on any thread; everything else on the main thread.

// The compile driver's evaluation of one instrument.
class TEvaluationHooks {
public:
    virtual ~TEvaluationHooks() = default;
    // Evaluates the element's compiled source and hands the number to the element.
    virtual void Calculate(TOVElement*) {}
    // Hands the text of the element's input channel to the element.
    virtual void CalculateString(TOVElement*) {}
};

// The class-level routines of the instruments.
class TInstrumentHooks {
public:
    virtual ~TInstrumentHooks() = default;
    virtual void HideCompileStateAll() {}
    // The questions of the instruments' run hooks, asked before a connect opens its first port.
    virtual void AskBeforeStreamStartAll() {}
    virtual void StreamStartAll() {}
    virtual void StreamStopAll() {}
    // Redraws every instrument whose value changed.
    virtual void RefreshAll() {}
};

// The class-level routines of the interfaces.
class TPortHooks {
public:
    virtual ~TPortHooks() = default;
    // True when at least one enabled port connected, or when none is enabled.
    virtual bool ConnectAll() { return true; }
    virtual void DisconnectAll() {}
    virtual void StartAll() {}
    // True when some port lost its connection (that port is then disconnected).
    virtual bool CheckConnections() { return false; }
    virtual bool AnyPortConnected() { return false; }
    // Hands one frame to every connected port whose filter admits the channel.
    virtual void SendToAll(std::int32_t, std::string_view) {}
    // True when some connected port admits the channel.
    virtual bool HasPortForChannel(std::int32_t) { return false; }
    // Hides the connection indicators of all port tiles.
    virtual void HideIndicators() {}
};

// The terminal view.
class TTermViewHooks {
public:
    virtual ~TTermViewHooks() = default;
    virtual bool Active() { return false; }
    // Moves the buffered traffic into the view.
    virtual void Flush() {}
    virtual void UpdateIndicator() {}
};

// The console view.
class TConsoleHooks {
public:
    virtual ~TConsoleHooks() = default;
    // Queues the payload of a channel-0 frame; taken is false when the console neither shows
    // nor records.
    virtual void AddText(std::string_view, bool& taken) { taken = false; }
    virtual bool ActiveOrRecording() { return false; }
    virtual void Flush() {}
    // The question of the recording's start, asked before a connect opens its first port.
    virtual void AskBeforeStart() {}
    // Starts the recording when it is switched on; Stop ends it.
    virtual void Start() {}
    virtual void Stop() {}
};

// The main window's parts that show the connection.
class TMainWindowHooks {
public:
    virtual ~TMainWindowHooks() = default;
    virtual void SetStatusColor(TColor) {}
    virtual void SetStatusCaption(const QString&) {}
    virtual void SetAliveVisible(bool) {}
    virtual void SetAliveColor(TColor) {}
    // Enabled shows the notice label red, disabled grey.
    virtual void SetNoticeEnabled(TNotice, bool) {}
    virtual void SetEditTabEnabled(bool) {}
    // Selects a tab of the mode tab strip (0 run ... 4 interface).
    virtual void SelectModeTab(int) {}
    virtual void ProcessPendingEvents() {}
};

void InstallEvaluationHooks(TEvaluationHooks* hooks);
void InstallInstrumentHooks(TInstrumentHooks* hooks);
void InstallPortHooks(TPortHooks* hooks);
void InstallTermViewHooks(TTermViewHooks* hooks);
void InstallConsoleHooks(TConsoleHooks* hooks);
void InstallMainWindowHooks(TMainWindowHooks* hooks);

TEvaluationHooks& EvaluationHooks();
TInstrumentHooks& InstrumentHooks();
TPortHooks& PortHooks();
TTermViewHooks& TermViewHooks();
TConsoleHooks& ConsoleHooks();
TMainWindowHooks& MainWindowHooks();
