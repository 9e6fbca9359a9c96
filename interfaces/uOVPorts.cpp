/*
 * Keeps the program's ports in PortList and runs the shared steps over all of them: connecting,
 * starting, checking, sending, monitoring and freeing. ConnectAll asks every enabled port whether
 * it may connect before any opens, then connects each and sets PortsConnected; StartAll then
 * starts their threads, and DisconnectAll closes them. Each outcome reaches the port's tile
 * through SetIndicator. PortList's lock guards the list against the walks in SendToAll and
 * HasPortForChannel.
 */
#include "interfaces/uOVPorts.h"

#include "channels/uNotifyFlags.h"
#include "channels/uTerminal.h"
#include "channels/uTerminalHooks.h"
#include "interfaces/uPortMonitor.h"
#include "persistence/uFileLoader.h"
#include "platform/uErrorText.h"

#include <algorithm>
#include <mutex>

TPortList PortList;
std::atomic<bool> PortsConnected{false};
std::atomic<bool> ConnectionTestRunning{false};

namespace uovports {
const TResourceString sfailopen{"uovports.sfailopen", "Öffnen von %1"};
const TResourceString sfailconfig{"uovports.sfailconfig", "Einstellen von %1"};
const TResourceString sfailsocket{"uovports.sfailsocket", "Socket für %1"};
const TResourceString sfailbind{"uovports.sfailbind", "Binden an %1"};
const TResourceString sfailpeer{"uovports.sfailpeer", "Gegenstelle %1"};
const TResourceString sfailconnect{"uovports.sfailconnect", "Verbinden mit %1"};
const TResourceString sfaillisten{"uovports.sfaillisten", "Lauschen an %1"};
} // namespace uovports

namespace {
constexpr TColor IndicatorConnected = 0x008000;
constexpr TColor IndicatorFailed = 0x0000FF;
} // namespace

int TPortList::IndexOf(const TOVPort* port) const {
    for (std::size_t i = 0; i < ports.size(); ++i)
        if (ports[i].get() == port) return int(i);
    return -1;
}

void TPortList::Free(TOVPort* port) {
    // The port is moved out under the lock and destroyed only when this function returns, after
    // the guard's scope has ended, so its destructor runs without holding the lock. A port not in
    // the list is ignored.
    std::unique_ptr<TOVPort> freed;
    {
        std::unique_lock guard(lock);
        const auto it = std::find_if(ports.begin(), ports.end(), [&](auto& p) { return p.get() == port; });
        if (it == ports.end()) return;
        freed = std::move(*it);
        ports.erase(it);
    }
}

void TPortList::FreeAll() {
    std::vector<std::unique_ptr<TOVPort>> freed;
    {
        std::unique_lock guard(lock);
        // Swapped out so the ports are destroyed outside the lock; popping from the back destroys
        // the last port first.
        freed.swap(ports);
    }
    while (!freed.empty())
        freed.pop_back();
}

TOVPort::~TOVPort() = default;

void TOVPort::Connect() {
    // A kind that failed may have opened part of its device or socket, so the base part closes it
    // again.
    if (!Connected) Disconnect();
    SetIndicator(this, Connected);
    // During a connection test, pending events are processed so each tile's colour shows as soon
    // as its port has been tried.
    if (ConnectionTestRunning) MainWindowHooks().ProcessPendingEvents();
}

void TOVPort::SetDisabled(bool value) {
    Disabled = value;
    if (Tile) Tile->SetControlsEnabled(!value);
}

void TOVPort::CreateTile(TPortKind kind) {
    Tile = PortPageHooks().CreateTile(*this, kind);
    if (Tile) Tile->UpdateSummary();
}

TLangText TOVPort::OpenFailure(const TResourceString& step, std::string_view target, int code) {
    return TLangText(step).Arg(std::string(target)) + ": " + ErrorCodeText(code);
}

void TOVPort::DefineDisabledKey() {
    TFLEBool::Create("disabled", &TOVPort::GetDisabled, &TOVPort::SetDisabled);
}

void TOVPort::DefineFilterKeys() {
    TFLEBool::Create("filterActive", &TOVPort::GetFilterActive, &TOVPort::SetFilterActive);
    TFLEIntXY::Create("filterBounds", &TOVPort::GetFilterLow, &TOVPort::SetFilterLow, &TOVPort::GetFilterHigh,
                      &TOVPort::SetFilterHigh);
}

bool TOVPort::ConnectAll() {
    // Every port's question comes before the first port opens; TTerminal::Connect says why.
    std::vector<bool> ready(std::size_t(PortList.Count()));
    for (int i = 0; i < PortList.Count(); ++i)
        ready[std::size_t(i)] = !PortList[i]->Disabled && PortList[i]->ReadyToConnect();
    bool any = false;
    bool all = true;
    for (int i = 0; i < PortList.Count(); ++i) {
        TOVPort* port = PortList[i];
        if (port->Disabled) continue;
        // An enabled port that may not open (the user declined it) has failed like one that could not.
        if (ready[std::size_t(i)]) {
            port->Connect();
        } else {
            // The empty reason lets the red tile keep showing its summary.
            port->FailReason = {};
            SetIndicator(port, false);
        }
        const bool connected = port->Connected;
        if (!connected) NotifyFlags.ConnLost = true;
        any = any || connected;
        all = all && connected;
    }
    // all stays true only when no port is enabled, since an enabled port that connects also sets
    // any. With two enabled ports and one failing the result is true; with both failing it is
    // false; with none enabled it is true.
    PortsConnected = any || all;
    if (!PortsConnected) DisconnectAll();
    return PortsConnected;
}

void TOVPort::DisconnectAll() {
    for (const auto& port : PortList)
        port->Disconnect();
}

void TOVPort::StartAll() {
    for (const auto& port : PortList)
        if (!port->Disabled && port->Connected) port->StartReceive();
}

bool TOVPort::CheckConnections() {
    bool lost = false;
    for (const auto& port : PortList) {
        // Only ports that are connected are asked whether they lost the connection.
        if (!port->Connected || !port->ConnectionLost()) continue;
        lost = true;
        NotifyFlags.ConnLost = true;
        port->Disconnect();
    }
    return lost;
}

bool TOVPort::AnyPortConnected() {
    return std::any_of(PortList.begin(), PortList.end(), [](auto& port) { return port->Connected.load(); });
}

void TOVPort::SendToAll(std::int32_t channel, std::string_view text) {
    // Under the shared lock, sends can run alongside other readers but never while the list
    // changes.
    std::shared_lock guard(PortList.Lock());
    for (const auto& port : PortList) {
        if (!port->Connected || !port->CarriesFrames() || !port->Filter.Admits(channel)) continue;
        port->Send(text);
        // The monitor receives the frame text in quotes.
        if (port->Monitored) PortMonitor().AddSentCommand("'" + std::string(text) + "'");
    }
}

bool TOVPort::HasPortForChannel(std::int32_t channel) {
    std::shared_lock guard(PortList.Lock());
    return std::any_of(PortList.begin(), PortList.end(), [&](auto& port) {
        return port->Connected && port->CarriesFrames() && port->Filter.Admits(channel);
    });
}

void TOVPort::SetMonitoredPort(int n) {
    for (int i = 0; i < PortList.Count(); ++i)
        PortList[i]->Monitored = (i + 1 == n);
}

void TOVPort::SetIndicator(TOVPort* port, bool connected) {
    if (port && port->Tile) port->Tile->ShowIndicator(connected ? IndicatorConnected : IndicatorFailed);
}

void TOVPort::HideIndicator(TOVPort* port) {
    if (port && port->Tile) port->Tile->HideIndicator();
}

void TOVPort::HideIndicators() {
    for (const auto& port : PortList)
        HideIndicator(port.get());
}

void TOVPort::ConnectionTest() {
    // Skipped while the terminal is connected or while a test is already running, which also
    // blocks re-entry through the events processed during the test.
    if ((Terminal && Terminal->Connected()) || ConnectionTestRunning) return;
    ConnectionTestRunning = true;
    HideIndicators();
    // Lets the hidden indicators repaint before the ports are tried.
    MainWindowHooks().ProcessPendingEvents();
    ConnectAll();
    // The colours set by ConnectAll stay on the tiles; only the ports are closed.
    DisconnectAll();
    ConnectionTestRunning = false;
}

void TOVPort::FreeAllPorts() {
    // The selection is cleared first so the settings page is hidden before its port is gone;
    // afterwards the emptied column is laid out again.
    PortPageHooks().ClearSelection();
    PortList.FreeAll();
    PortPageHooks().ArrangeTiles();
}
