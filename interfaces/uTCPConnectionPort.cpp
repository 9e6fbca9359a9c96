#include "interfaces/uTCPConnectionPort.h"

#include "channels/uTransmitThread.h"
#include "interfaces/uFraming.h"
#include "interfaces/uPortThread.h"
#include "persistence/uFileLoader.h"
#include "platform/uBlockSocket.h"

namespace {
constexpr int ConnectTimeoutMs = 3000;
constexpr int ReconnectPauseMs = 100;
constexpr int ReceiveTimeoutMs = 20;
// A peer that takes no frame for this long is dropped, so it cannot hold up the other ports.
constexpr int SendTimeoutMs = 1000;
constexpr std::size_t ReceiveBlockSize = 64 * 1024;
} // namespace

// The connection thread. It keeps its own copy of the addresses, taken at Connect.
class TTCPConnection::TTCPThread final : public TPortThread {
public:
    explicit TTCPThread(TTCPConnection& port)
        : ip(port.ip), ownPort(port.port), clientIp(port.clientIp), clientPort(port.clientPort),
          autoReconnect(port.autoReconnect), framer(port, TFraming::Stream),
          buffer(std::make_unique<char[]>(ReceiveBlockSize)) {}
    ~TTCPThread() override {
        Stop();
        Socket.Abort();
    }

    // Binds to the own address and connects to the peer; gives up early once terminated. The
    // reason when that failed, else empty.
    TLangText Open() {
        const std::string own = ip + " /" + ownPort;
        if (const int error = Socket.CreateSocket()) return OpenFailure(uovports::sfailsocket, own, error);
        Socket.SetReuseAddress();
        Socket.SetNoDelay();
        if (const int error = Socket.Bind(ip, ownPort)) return OpenFailure(uovports::sfailbind, own, error);
        if (const int error = Socket.Connect(clientIp, clientPort, ConnectTimeoutMs, &terminated))
            return OpenFailure(uovports::sfailconnect, clientIp + " /" + clientPort, error);
        return {};
    }

    // Transmit thread. While the connection is down the frame is lost. A failed send, or one the
    // peer does not take within the time-out, loses the connection: the thread reconnects, or
    // ends and the port reports the loss. A send that waits for room gives way to a disconnect.
    void Send(std::string_view text) {
        if (!PortLock.Acquire(TPortLock::Sender, TPortLock::SenderPasses,
                              [this] { return Terminated() || Lost.load(); }))
            return;
        const int error = Socket.SendString(
            text, SendTimeoutMs, [this] { return Terminated() || TTransmitThread::StopRequested(); });
        PortLock.Release();
        if (error != 0 && !Terminated() && !TTransmitThread::StopRequested()) Lost = true;
    }

    std::atomic<bool> Lost{false};
    TTCPBlockSocket Socket;

private:
    void Execute() override {
        bool lastReadFull = false;
        while (!Terminated()) {
            if (Lost) {
                if (!autoReconnect) break;
                bool ok = false;
                DoReconnect(ok);
                if (!ok) {
                    Pause(ReconnectPauseMs);
                    continue;
                }
                Lost = false;
                framer.Reset();
            }
            // After a full read more is waiting, and the read itself finds out without a poll.
            if (!lastReadFull && !Socket.CanRead(ReceiveTimeoutMs)) continue;
            if (!AcquireAsReceiver()) break;
            std::size_t received = 0;
            const int error = Socket.RecvBlock(buffer.get(), ReceiveBlockSize, 0, received);
            PortLock.Release();
            lastReadFull = received == ReceiveBlockSize;
            if (error == SockTimeout) continue;
            if (error != 0) {
                Lost = true;
                if (!autoReconnect) break;
                continue;
            }
            framer.Receive(std::string_view(buffer.get(), received));
            framer.BlockEnd();
        }
        framer.StreamEnd();
    }

    // Replaces the socket under the lock, so a sender never writes to one being replaced.
    void DoReconnect(bool& ok) {
        ok = false;
        if (!AcquireAsReceiver()) return;
        Socket.Abort();
        ok = Open().IsEmpty();
        PortLock.Release();
    }

    const std::string ip, ownPort, clientIp, clientPort;
    const bool autoReconnect;
    TPortFramer framer;
    std::unique_ptr<char[]> buffer;
};

TTCPConnection::TTCPConnection() {
    Section = SectionSet;
    CreateTile(TPortKind::TcpConnection);
}

TTCPConnection::~TTCPConnection() {
    Disconnect();
    Tile.reset();
}

TTCPConnection* TTCPConnection::PortCreate() {
    return PortList.Add(std::make_unique<TTCPConnection>());
}

void TTCPConnection::DefineSet() {
    SectionSet = &TFLSet::Create("OVTCPCONNECTION", [] { return PortCreate(); });
    DefineDisabledKey();
    TFLEString::Create("ip", &TTCPConnection::ip);
    TFLEString::Create("port", &TTCPConnection::port);
    TFLEString::Create("clientIp", &TTCPConnection::clientIp);
    TFLEString::Create("clientPort", &TTCPConnection::clientPort);
    TFLEBool::Create("autoReconnect", &TTCPConnection::GetAutoReconnect, &TTCPConnection::SetAutoReconnect);
    DefineFilterKeys();
}

void TTCPConnection::Connect() {
    if (Connected) return;
    auto thread = std::make_unique<TTCPThread>(*this);
    FailReason = thread->Open();
    const bool opened = FailReason.IsEmpty();
    thread->Lost = !opened;
    ReceiveThread.Keep(std::move(thread));
    Connected = opened || autoReconnect;
    TOVPort::Connect();
}

void TTCPConnection::StartReceive() {
    ReceiveThread.Start();
}

// Every wait of the thread is short (20 ms receive, connect slices of 20 ms, pauses in 10 ms
// steps), so the stop flag alone ends it; its socket, which a reconnect may replace, is closed
// only after the thread has ended.
void TTCPConnection::Disconnect() {
    if (!ReceiveThread) return;
    Connected = false;
    ReceiveThread->Terminate();
    ReceiveThread.Free();
}

bool TTCPConnection::ConnectionLost() {
    return !autoReconnect && ReceiveThread && ReceiveThread->Lost;
}

void TTCPConnection::Send(std::string_view text) {
    if (!Connected) return;
    ReceiveThread.Send(text);
}

std::string TTCPConnection::GetDescription() const {
    return "TCP " + clientIp + " /" + clientPort;
}
