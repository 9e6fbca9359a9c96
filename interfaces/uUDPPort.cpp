#include "interfaces/uUDPPort.h"

#include "interfaces/uFraming.h"
#include "interfaces/uPortThread.h"
#include "persistence/uFileLoader.h"
#include "platform/uBlockSocket.h"

namespace {
constexpr int ReceiveTimeoutMs = 10;
constexpr int IdlePauseMs = 10;
// Room for the largest datagram.
constexpr std::size_t ReceiveBlockSize = 64 * 1024;
} // namespace

class TUDPPort::TUDPThread final : public TPortThread {
public:
    explicit TUDPThread(TUDPPort& port)
        : framer(port, TFraming::Block), buffer(std::make_unique<char[]>(ReceiveBlockSize)) {}
    ~TUDPThread() override { Stop(); }

    // Binds to the own address and records the peer. The socket is not connected, so datagrams
    // from any sender arrive, and receiving leaves the peer as it is.
    // The reason when that failed, else empty.
    TLangText Open(const TUDPPort& port) {
        const std::string own = port.ip + " /" + port.port;
        if (const int error = Socket.CreateSocket()) return OpenFailure(uovports::sfailsocket, own, error);
        if (const int error = Socket.Bind(port.ip, port.port))
            return OpenFailure(uovports::sfailbind, own, error);
        if (const int error = Socket.SetPeer(port.clientIp, port.clientPort))
            return OpenFailure(uovports::sfailpeer, port.clientIp + " /" + port.clientPort, error);
        return {};
    }

    // Transmit thread. Lost datagrams are not noticed.
    void Send(std::string_view text) {
        if (!PortLock.Acquire(TPortLock::Sender, TPortLock::SenderPasses, [this] { return Terminated(); }))
            return;
        Socket.SendDatagram(text);
        PortLock.Release();
    }

    TUDPBlockSocket Socket;

private:
    void Execute() override {
        while (!Terminated()) {
            if (!Socket.CanRead(ReceiveTimeoutMs)) continue;
            if (!AcquireAsReceiver()) break;
            std::size_t received = 0;
            const int error = Socket.RecvDatagram(buffer.get(), ReceiveBlockSize, 0, received);
            PortLock.Release();
            if (error != 0) {
                Pause(IdlePauseMs);
                continue;
            }
            framer.Receive(std::string_view(buffer.get(), received));
            framer.BlockEnd();
        }
        framer.StreamEnd();
    }

    TPortFramer framer;
    std::unique_ptr<char[]> buffer;
};

TUDPPort::TUDPPort() {
    Section = SectionSet;
    CreateTile(TPortKind::Udp);
}

TUDPPort::~TUDPPort() {
    Disconnect();
    Tile.reset();
}

TUDPPort* TUDPPort::PortCreate() {
    return PortList.Add(std::make_unique<TUDPPort>());
}

void TUDPPort::DefineSet() {
    SectionSet = &TFLSet::Create("OVUDPPORT", [] { return PortCreate(); });
    DefineDisabledKey();
    TFLEString::Create("ip", &TUDPPort::ip);
    TFLEString::Create("port", &TUDPPort::port);
    TFLEString::Create("clientIp", &TUDPPort::clientIp);
    TFLEString::Create("clientPort", &TUDPPort::clientPort);
    DefineFilterKeys();
}

void TUDPPort::Connect() {
    if (Connected) return;
    auto thread = std::make_unique<TUDPThread>(*this);
    FailReason = thread->Open(*this);
    ReceiveThread.Keep(std::move(thread));
    Connected = FailReason.IsEmpty();
    TOVPort::Connect();
}

void TUDPPort::StartReceive() {
    ReceiveThread.Start();
}

// The thread's waits last at most 10 ms, so the stop flag alone ends it; the socket closes with
// the thread object, after the thread has ended.
void TUDPPort::Disconnect() {
    if (!ReceiveThread) return;
    Connected = false;
    ReceiveThread->Terminate();
    ReceiveThread.Free();
}

void TUDPPort::Send(std::string_view text) {
    if (!Connected) return;
    ReceiveThread.Send(text);
}

std::string TUDPPort::GetDescription() const {
    return "UDP " + clientIp + " /" + clientPort;
}
