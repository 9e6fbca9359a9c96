#pragma once

#include <termios.h>

#include <cstddef>
#include <string>
#include <string_view>

// A serial device over termios: a raw line without flow control, read and written through poll()
// with time-outs, so one thread may read while another writes. Each operation returns its own
// result code: 0 success, SerialTimeout, SerialDeviceGone, or the errno of the failed call.
//
// The descriptor is changed only by Connect and Close, which the owner calls while no other
// thread uses the device.

constexpr int SerialTimeout = 9997; // nothing arrived in time
// The device can no longer be read (unplugged, or the other end of a pty closed). Every read
// failure but the time-out means this; its number is EIO's.
constexpr int SerialDeviceGone = 5;

class TBlockSerial {
public:
    TBlockSerial() = default;
    ~TBlockSerial();
    TBlockSerial(const TBlockSerial&) = delete;
    TBlockSerial& operator=(const TBlockSerial&) = delete;

    bool IsOpen() const { return fd >= 0; }

    // A path is taken as it is; a bare name such as ttyUSB0 is looked up under /dev.
    static std::string DevicePath(std::string_view name);
    // Opens the device for this program alone, without making it the controlling terminal.
    int Connect(std::string_view name);
    // Sets the line: any baud rate above 0 (rates without a termios constant through termios2),
    // 7 or 8 data bits, parity "N", "E", "O", "M" or "S", stop-bit code 0 (one) or 2 (two).
    // EINVAL for anything else.
    int Config(int baudRate, int dataBits, char parity, int stopBits);
    // True when data waits or the device reports a failure (which the next read returns);
    // false when nothing came within timeoutMs.
    bool CanRead(int timeoutMs) const;
    // Reads what has arrived, at most capacity bytes, waiting up to timeoutMs for the first.
    int RecvBlock(char* buffer, std::size_t capacity, int timeoutMs, std::size_t& received);
    // Writes all of text unless the device takes nothing for timeoutMs.
    int SendString(std::string_view text, int timeoutMs);
    void Close();

private:
    int fd = -1;
};

// Sets data bits, parity and stop bits of a raw line without flow control in t; false, leaving
// t as it was, for values the line cannot have.
bool SetLineParameters(termios& t, int dataBits, char parity, int stopBits);
