#pragma once

#include "interfaces/uOVPorts.h"
#include "interfaces/uPortThreadSlot.h"

#include <string>

class TFLSet;

// Exchanges frames as UDP datagrams: the socket is bound to the own address and port, every
// sent frame is one datagram to the peer, and datagrams from any sender are received, each
// framed on its own.
class TUDPPort : public TOVPort {
public:
    class TUDPThread;

    TUDPPort();
    ~TUDPPort() override;

    // A UDP port with the defaults and its tile, appended to PortList.
    static TUDPPort* PortCreate();
    // Declares the section "OVUDPPORT".
    static void DefineSet();

    void Connect() override;
    void Disconnect() override;
    void StartReceive() override;
    void Send(std::string_view text) override;
    std::string GetDescription() const override;

    // Own address and port the socket is bound to; the peer's address and port.
    std::string ip = "192.168.2.8";
    std::string port = "15005";
    std::string clientIp = "192.168.2.7";
    std::string clientPort = "15005";

private:
    TPortThreadSlot<TUDPThread> ReceiveThread;

    static inline TFLSet* SectionSet = nullptr;
};
