#pragma once

#include "channels/uChannelFilter.h"
#include "interfaces/uPortTile.h"
#include "persistence/uPersistent.h"
#include "platform/uLangText.h"
#include "platform/uResourceStrings.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <vector>

class TFLSet;

// Base of every interface kind. A port is created disconnected; Connect opens it and creates
// its threads suspended, StartReceive starts them, Disconnect stops them and closes it.
//
// Threads: everything runs on the main thread except Send (transmit thread) and the reads of
// Connected, Monitored and Filter by the port's own threads and by any sending thread.
class TOVPort : public TPersistent {
public:
    ~TOVPort() override;
    TOVPort(const TOVPort&) = delete;
    TOVPort& operator=(const TOVPort&) = delete;

    // Takes no part in connecting.
    bool Disabled = false;
    // The port is open; set by the kind's Connect, cleared by its Disconnect.
    std::atomic<bool> Connected{false};
    std::unique_ptr<TPortTile> Tile;
    // The terminal view shows this port's traffic.
    std::atomic<bool> Monitored{false};
    // The section of the port's kind, through which the project file writes it.
    TFLSet* Section = nullptr;
    // Decides which channels the port sends and accepts.
    TChannelFilter Filter;
    // Why the last Connect failed, for the tile to show; set by the kind's Connect.
    TLangText FailReason;

    // The kind opens its device or socket, sets Connected, then calls this base part: a port
    // that failed is disconnected again and its tile shows the outcome.
    virtual void Connect();
    // Closes the device or socket and ends the port's threads; nothing when not open.
    virtual void Disconnect() {}
    virtual void StartReceive() {}
    // True when the open port has lost its connection.
    virtual bool ConnectionLost() { return false; }
    // Writes one frame text; called only for connected ports, on the transmit thread.
    virtual void Send(std::string_view) {}
    // One line naming the port.
    virtual std::string GetDescription() const { return {}; }
    // Asked by ConnectAll of every enabled port before the first port opens: false keeps the port
    // closed in this connect, which counts as a failed port.
    virtual bool ReadyToConnect() { return !Disabled; }
    // Whether the port writes frames; one that does not counts for no channel when sending.
    virtual bool CarriesFrames() const { return true; }

    // Accessors of the common section keys.
    bool GetDisabled() const { return Disabled; }
    void SetDisabled(bool value);
    bool GetFilterActive() const { return Filter.Active.load(); }
    void SetFilterActive(bool value) { Filter.Active.store(value); }
    std::int32_t GetFilterLow() const { return Filter.Low.load(); }
    void SetFilterLow(std::int32_t value) { Filter.Low.store(value); }
    std::int32_t GetFilterHigh() const { return Filter.High.load(); }
    void SetFilterHigh(std::int32_t value) { Filter.High.store(value); }

    // True when some enabled port connected, or when none is enabled; on false every port is
    // disconnected again. Each failed port, also one not ready to connect, raises the
    // connection-lost notice.
    static bool ConnectAll();
    // Disconnect on every port, disabled ones included.
    static void DisconnectAll();
    // Starts the threads of every enabled, connected port.
    static void StartAll();
    // Disconnects each connected port that lost its connection; true when there was one.
    static bool CheckConnections();
    static bool AnyPortConnected();
    // Transmit thread: hands the frame to every connected port that carries frames and admits
    // the channel.
    static void SendToAll(std::int32_t channel, std::string_view text);
    // Any thread: true when some connected port that carries frames admits the channel.
    static bool HasPortForChannel(std::int32_t channel);
    // Monitors the n-th port (first = 1); any other n monitors none.
    static void SetMonitoredPort(int n);
    static void SetIndicator(TOVPort* port, bool connected);
    static void HideIndicator(TOVPort* port);
    static void HideIndicators();
    // Opens and closes every enabled port once, leaving each tile green or red.
    static void ConnectionTest();
    // Destroys every port, last first.
    static void FreeAllPorts();
    // Declares the sections of all port kinds, in the order the project reader matches them.
    static void RegisterPortRecords();

protected:
    TOVPort() = default;
    // The kind's constructor makes its tile with this.
    void CreateTile(TPortKind kind);
    // The reason of a failed step: the step on its target, then the error's words.
    static TLangText OpenFailure(const TResourceString& step, std::string_view target, int code);
    // The key every port section begins with, and the two it ends with.
    static void DefineDisabledKey();
    static void DefineFilterKeys();
};

// All ports in creation order; it owns them. Changed only on the main thread while the program
// is disconnected; other threads walk it under a shared lock.
class TPortList {
public:
    int Count() const { return int(ports.size()); }
    TOVPort* operator[](int i) const { return ports[std::size_t(i)].get(); }
    auto begin() const { return ports.begin(); }
    auto end() const { return ports.end(); }
    int IndexOf(const TOVPort* port) const;

    // Appends the port and returns it.
    template <class Kind> Kind* Add(std::unique_ptr<Kind> port) {
        Kind* added = port.get();
        std::unique_lock guard(lock);
        ports.push_back(std::move(port));
        return added;
    }
    // Removes and destroys the port.
    void Free(TOVPort* port);
    // Destroys every port, last first.
    void FreeAll();

    std::shared_mutex& Lock() const { return lock; }

private:
    std::vector<std::unique_ptr<TOVPort>> ports;
    mutable std::shared_mutex lock;
};

extern TPortList PortList;
// The result of the last ConnectAll; the channel store takes it as its connected state.
extern std::atomic<bool> PortsConnected;
extern std::atomic<bool> ConnectionTestRunning;

// The failed steps that a port's reason names; %1 is the device or address.
namespace uovports {
extern const TResourceString sfailopen;
extern const TResourceString sfailconfig;
extern const TResourceString sfailsocket;
extern const TResourceString sfailbind;
extern const TResourceString sfailpeer;
extern const TResourceString sfailconnect;
extern const TResourceString sfaillisten;
} // namespace uovports

// Installs the port routines as the channel store's port hooks. Called once at start-up.
void InitPorts();
