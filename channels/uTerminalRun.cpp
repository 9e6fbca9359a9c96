#include "channels/uTerminal.h"
#include "channels/uTerminalHooks.h"
#include "platform/uResourceStrings.h"

namespace {

const TResourceString sterdiscon{"uterminal.sterdiscon", "Getrennt"};
const TResourceString sterconnecting{"uterminal.sterconnecting", "Verbinden..."};
const TResourceString sterconnec{"uterminal.sterconnec", "Verbunden"};

constexpr int InterfaceTab = 4;

} // namespace

void TTerminal::Connect() {
    // Also guards against a second click while the pending events run below.
    if (status != 0) return;
    ResetNotifications();
    InstrumentHooks().HideCompileStateAll();
    SetStatus(1);
    MainWindowHooks().ProcessPendingEvents();
    // Every question of a connect is answered before the first port opens (the ports' own ones
    // in ConnectAll): an open port's data would pile up unread while a dialog waits.
    ConsoleHooks().AskBeforeStart();
    InstrumentHooks().AskBeforeStreamStartAll();

    SendQueue.Clear();
    transmitThread = std::make_unique<TTransmitThread>(SendQueue);

    connected = PortHooks().ConnectAll();
    if (Connected()) {
        StartRun();
        SetStatus(2);
        MainWindowHooks().SetEditTabEnabled(false);
    } else {
        StopRun();
        SetStatus(0);
        MainWindowHooks().SelectModeTab(InterfaceTab);
    }
}

void TTerminal::Disconnect() {
    MainWindowHooks().SetEditTabEnabled(true);
    if (!Connected()) return;
    {
        std::lock_guard guard(SendLock);
        connected = false;
    }
    // The transmit thread ends before any port closes, so nothing is written to a closed port.
    TTransmitThread::Stop(transmitThread);
    PortHooks().DisconnectAll();
    StopRun();
    SetStatus(0);
}

void TTerminal::StartRun() {
    PortHooks().HideIndicators();
    TermViewHooks().UpdateIndicator();
    ConsoleHooks().Start();
    transmitThread->start();
    // The instruments start before the first value arrives, so that none is missed or stamped
    // with a start not yet set.
    InstrumentHooks().StreamStartAll();
    PortHooks().StartAll();
    heartbeat.start();
    monitor.start();
}

void TTerminal::StopRun() {
    TermViewHooks().UpdateIndicator();
    ConsoleHooks().Stop();
    heartbeat.stop();
    HeartbeatTimer();
    monitor.stop();
    MonitorTimer();
    InstrumentHooks().StreamStopAll();
    TTransmitThread::Stop(transmitThread);
}

void TTerminal::SetStatus(int newStatus) {
    struct TStatusLook {
        TColor Color;
        const TResourceString* Caption;
    };
    static const TStatusLook looks[] = {
        {clSilver, &sterdiscon}, {clYellow, &sterconnecting}, {clLime, &sterconnec}};
    if (newStatus < 0 || newStatus > 2) return;
    status = newStatus;
    TMainWindowHooks& window = MainWindowHooks();
    window.SetStatusColor(looks[newStatus].Color);
    window.SetStatusCaption(RS(*looks[newStatus].Caption));
    window.SetAliveVisible(newStatus == 2);
}

void TTerminal::ToggleAlive() {
    alive = !alive;
    MainWindowHooks().SetAliveColor(alive ? clWhite : clBlack);
}

void TTerminal::HeartbeatTimer() {
    InstrumentHooks().RefreshAll();
    ToggleAlive();
    ShowNotifications();
}

void TTerminal::MonitorTimer() {
    if (TermViewHooks().Active()) TermViewHooks().Flush();
    if (ConsoleHooks().ActiveOrRecording()) ConsoleHooks().Flush();
    if (PortHooks().CheckConnections() && !PortHooks().AnyPortConnected()) Disconnect();
}
