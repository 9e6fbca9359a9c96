#pragma once

#include "interfaces/uOVPorts.h"

#include <memory>
#include <mutex>
#include <string>
#include <vector>

class TFLSet;

// Lets remote stations connect over TCP: a listening socket, an accept thread, and one thread
// per client that receives and frames its byte stream. Every sent frame goes to every client.
class TTCPServer : public TOVPort {
public:
    class TTCPScanner;
    class TTCPThread;

    // Clients served at once; the accept thread resets connections beyond.
    static constexpr int MaxClients = 256;

    TTCPServer();
    ~TTCPServer() override;

    // A server with the defaults and its tile, appended to PortList.
    static TTCPServer* PortCreate();
    // Declares the section "OVTCPSERVER".
    static void DefineSet();

    void Connect() override;
    void Disconnect() override;
    void StartReceive() override;
    void Send(std::string_view text) override;
    std::string GetDescription() const override;

    // The clients being served (whose connection has not ended).
    int ClientCount();

    // Own address and port to listen on.
    std::string ip = "0.0.0.0";
    std::string port = "8008";

private:
    // Accept thread: serves a new connection, and frees the client threads that have ended.
    void AddClient(int handle);
    void FreeEndedClients();

    std::unique_ptr<TTCPScanner> Scanner;
    // Guards Clients: the accept thread adds and frees, the transmit thread sends to them, the
    // main thread ends them. A client is freed only under it, so no send can still be using it.
    std::mutex clientsLock;
    std::vector<std::unique_ptr<TTCPThread>> Clients;

    static inline TFLSet* SectionSet = nullptr;
};
