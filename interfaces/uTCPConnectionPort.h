#pragma once

#include "interfaces/uOVPorts.h"
#include "interfaces/uPortThreadSlot.h"

#include <string>

class TFLSet;

// Connects as a TCP client from a fixed own address and port to a listening remote station.
// Its connection thread receives and frames the byte stream and, with automatic reconnect,
// re-establishes a broken connection every 100 ms.
class TTCPConnection : public TOVPort {
public:
    class TTCPThread;

    TTCPConnection();
    ~TTCPConnection() override;

    // A client port with the defaults and its tile, appended to PortList.
    static TTCPConnection* PortCreate();
    // Declares the section "OVTCPCONNECTION".
    static void DefineSet();

    // Blocks the main thread for at most the connect time-out (3 s).
    void Connect() override;
    void Disconnect() override;
    void StartReceive() override;
    // With automatic reconnect the port never reports a loss.
    bool ConnectionLost() override;
    void Send(std::string_view text) override;
    std::string GetDescription() const override;

    bool GetAutoReconnect() const { return autoReconnect; }
    void SetAutoReconnect(bool value) { autoReconnect = value; }

    // Own address and port the socket is bound to; the peer's address and port.
    std::string ip = "127.0.0.1";
    std::string port = "15005";
    std::string clientIp = "127.0.0.1";
    std::string clientPort = "8008";
    bool autoReconnect = false;

private:
    TPortThreadSlot<TTCPThread> ReceiveThread;

    static inline TFLSet* SectionSet = nullptr;
};
