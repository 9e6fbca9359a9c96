#include "interfaces/uTCPServerPort.h"

#include "channels/uTransmitThread.h"
#include "interfaces/uFraming.h"
#include "interfaces/uPortMonitor.h"
#include "interfaces/uPortThread.h"
#include "persistence/uFileLoader.h"
#include "platform/uBlockSocket.h"

#include <sys/socket.h>

#include <algorithm>

namespace {
constexpr int AcceptWaitMs = 1000;
constexpr int AcceptErrorPauseMs = 10;
// A client that takes nothing for this long is dropped, so it cannot hold up the others.
constexpr int ClientSendTimeoutMs = 1000;
constexpr std::size_t ReceiveBlockSize = 64 * 1024;
// Connections the system keeps waiting for the accept thread (it caps the number itself).
constexpr int ListenBacklog = SOMAXCONN;
} // namespace

class TTCPServer::TTCPScanner final : public TPortThread {
public:
    explicit TTCPScanner(TTCPServer& server) : server(server) {}
    ~TTCPScanner() override { Stop(); }

    // Binds and listens; the reason when the address or port cannot be had, else empty.
    TLangText Connect() {
        const std::string own = server.ip + " /" + server.port;
        if (const int error = Socket.CreateSocket()) return OpenFailure(uovports::sfailsocket, own, error);
        Socket.SetLinger(true, 0);
        Socket.SetReuseAddress();
        if (const int error = Socket.Bind(server.ip, server.port))
            return OpenFailure(uovports::sfailbind, own, error);
        if (const int error = Socket.Listen(ListenBacklog))
            return OpenFailure(uovports::sfaillisten, own, error);
        return {};
    }

    TTCPBlockSocket Socket;

private:
    void Execute() override {
        while (!Terminated()) {
            server.FreeEndedClients();
            if (!Socket.CanRead(AcceptWaitMs)) continue;
            if (Terminated()) break;
            int handle = -1;
            if (Socket.Accept(handle) == 0)
                server.AddClient(handle);
            else
                Pause(AcceptErrorPauseMs);
        }
        if (server.Monitored) PortMonitor().AddStreamEnd();
    }

    TTCPServer& server;
};

class TTCPServer::TTCPThread final : public TPortThread {
public:
    TTCPThread(TTCPServer& server, int handle)
        : framer(server, TFraming::Stream), buffer(std::make_unique<char[]>(ReceiveBlockSize)) {
        Socket.Adopt(handle);
        Socket.SetNoDelay();
    }
    // The peer sees its connection reset.
    ~TTCPThread() override {
        Stop();
        Socket.Abort();
    }

    // Transmit thread, under the server's clientsLock. A failed send drops this client; a send
    // that waits for room gives way to a disconnect.
    void Send(std::string_view text) {
        if (!PortLock.Acquire(TPortLock::Sender, TPortLock::SenderPasses,
                              [this] { return Terminated() || Ended(); }))
            return;
        const int error = Socket.SendString(
            text, ClientSendTimeoutMs, [this] { return Terminated() || TTransmitThread::StopRequested(); });
        PortLock.Release();
        if (error != 0) {
            Terminate();
            // The receive loop waits without a time-out; ending its reading wakes it.
            Socket.Shutdown();
        }
    }

    TTCPBlockSocket Socket;

private:
    void Execute() override {
        bool lastReadFull = false;
        while (!Terminated()) {
            // An idle client costs nothing: the wait ends only for data, the connection's end, or
            // a Shutdown by whoever terminates this thread. After a full read more is waiting, and
            // the read itself finds out without a poll.
            if (!lastReadFull && !Socket.CanRead(-1)) break;
            if (!AcquireAsReceiver()) break;
            std::size_t received = 0;
            const int error = Socket.RecvBlock(buffer.get(), ReceiveBlockSize, 0, received);
            PortLock.Release();
            lastReadFull = received == ReceiveBlockSize;
            if (error == SockTimeout) continue;
            if (error != 0) break;
            framer.Receive(std::string_view(buffer.get(), received));
            framer.BlockEnd();
        }
        framer.StreamEnd();
    }

    TPortFramer framer;
    std::unique_ptr<char[]> buffer;
};

TTCPServer::TTCPServer() {
    Section = SectionSet;
    CreateTile(TPortKind::TcpServer);
}

TTCPServer::~TTCPServer() {
    Disconnect();
    Tile.reset();
}

TTCPServer* TTCPServer::PortCreate() {
    return PortList.Add(std::make_unique<TTCPServer>());
}

void TTCPServer::DefineSet() {
    SectionSet = &TFLSet::Create("OVTCPSERVER", [] { return PortCreate(); });
    DefineDisabledKey();
    TFLEString::Create("ip", &TTCPServer::ip);
    TFLEString::Create("port", &TTCPServer::port);
    DefineFilterKeys();
}

void TTCPServer::Connect() {
    if (Connected) return;
    Scanner = std::make_unique<TTCPScanner>(*this);
    FailReason = Scanner->Connect();
    Connected = FailReason.IsEmpty();
    TOVPort::Connect();
}

void TTCPServer::StartReceive() {
    if (Scanner) Scanner->start();
}

// Stop flags first, then wake every thread waiting on its socket, join them all, and only
// then close the sockets, so no descriptor is closed while a thread may still use it.
void TTCPServer::Disconnect() {
    if (!Scanner) return;
    Connected = false;
    Scanner->Terminate();
    Scanner->Socket.Shutdown();
    Scanner->Stop();

    std::vector<std::unique_ptr<TTCPThread>> clients;
    {
        std::lock_guard guard(clientsLock);
        clients.swap(Clients);
    }
    for (const auto& client : clients) {
        client->Terminate();
        client->Socket.Shutdown();
    }
    clients.clear();
    Scanner.reset();
}

void TTCPServer::Send(std::string_view text) {
    if (!Connected) return;
    std::lock_guard guard(clientsLock);
    for (const auto& client : Clients)
        client->Send(text);
}

std::string TTCPServer::GetDescription() const {
    return "TCP Server on " + ip + " /" + port;
}

int TTCPServer::ClientCount() {
    std::lock_guard guard(clientsLock);
    return int(std::count_if(Clients.begin(), Clients.end(), [](auto& c) { return !c->Ended(); }));
}

void TTCPServer::AddClient(int handle) {
    if (ClientCount() >= MaxClients) {
        // Each client is a thread and a descriptor: one beyond the cap is reset at once.
        TTCPBlockSocket refused;
        refused.Adopt(handle);
        refused.Abort();
        return;
    }
    auto client = std::make_unique<TTCPThread>(*this, handle);
    client->start();
    std::lock_guard guard(clientsLock);
    Clients.push_back(std::move(client));
}

void TTCPServer::FreeEndedClients() {
    std::vector<std::unique_ptr<TTCPThread>> ended;
    {
        std::lock_guard guard(clientsLock);
        const auto firstEnded =
            std::stable_partition(Clients.begin(), Clients.end(), [](auto& c) { return !c->Ended(); });
        std::move(firstEnded, Clients.end(), std::back_inserter(ended));
        Clients.erase(firstEnded, Clients.end());
    }
}
