#pragma once

#include "interfaces/uOVPorts.h"
#include "interfaces/uPortThreadSlot.h"

#include <cstdint>
#include <string>
#include <vector>

class TFLSet;

// Connects to the remote station over a serial device. Its receive thread reads the device and
// cuts the byte stream into frames; sent frames are written to the device.
class TComPort : public TOVPort {
public:
    class TComThread;

    TComPort();
    ~TComPort() override;

    // A serial port with the defaults and its tile, appended to PortList. Start-up creates one.
    static TComPort* PortCreate();
    // Declares the section "OVCOMPORT".
    static void DefineSet();
    // Replaces the list with the names of the serial ports present, at most 100; "-" alone when
    // there are none.
    static void ListSerialPorts(std::vector<std::string>& list);
    // The device a new port names while no serial port is present: the usual USB adapter.
    static constexpr const char* DefaultPortName = "/dev/ttyUSB0";

    // Opens and configures the device, then blocks the main thread 100 ms while it settles.
    void Connect() override;
    void Disconnect() override;
    void StartReceive() override;
    // True when the program is not connected, or when the device can no longer be read.
    bool ConnectionLost() override;
    void Send(std::string_view text) override;
    std::string GetDescription() const override;

    // The section's parity key: written as the one character; a loaded value gives its first
    // character, an empty one changes nothing.
    std::string GetParityText() const { return std::string(1, Parity); }
    void SetParityText(const std::string& value);

    // A device path, or a bare name looked up under /dev. A new port takes the first serial port
    // present, or DefaultPortName when there is none.
    std::string PortName;
    // "N" none, "E" even, "O" odd, "M" mark, "S" space.
    char Parity = 'N';
    std::int32_t BaudRate = 115200;
    std::int32_t DataBits = 8;
    // 0 one stop bit, 2 two (1 would be one and a half, which cannot be set).
    std::int32_t StopBits = 0;

private:
    TPortThreadSlot<TComThread> ReceiveThread;

    static inline TFLSet* SectionSet = nullptr;
};
