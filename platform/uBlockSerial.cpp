/*
 * Drives a serial device through a raw, non-blocking descriptor. Connect opens the device without
 * making it the controlling terminal and claims it exclusively. Config rewrites termios with
 * SetLineParameters and the baud rate: the termios constant when the table has one, otherwise
 * SetCustomBaudRate after tcsetattr. No read or write blocks inside the system call: WaitFor polls
 * against a deadline, and each operation maps the outcome to 0, SerialTimeout, SerialDeviceGone or
 * an errno.
 */
#include "platform/uBlockSerial.h"

#include "platform/uDeadline.h"
#include "platform/uSerialBaud.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>

namespace {

using Clock = std::chrono::steady_clock;

// Pairs a rate in bits per second with its termios constant.
struct TStandardRate {
    int baudRate;
    speed_t speed;
};

// The rates the settings offer that termios names; every other rate goes through termios2.
constexpr TStandardRate StandardRates[] = {
    {300, B300},       {600, B600},       {1200, B1200},     {2400, B2400},   {4800, B4800},
    {9600, B9600},     {19200, B19200},   {38400, B38400},   {57600, B57600}, {115200, B115200},
    {230400, B230400}, {460800, B460800}, {921600, B921600},
};

// nullptr means only that termios has no constant for the rate, not that the rate is invalid.
const TStandardRate* FindStandardRate(int baudRate) {
    for (const TStandardRate& rate : StandardRates)
        if (rate.baudRate == baudRate) return &rate;
    return nullptr;
}

// Waits for the events; 0 when one came (revents tells which), SerialTimeout, or an errno.
int WaitFor(int fd, short events, int timeoutMs, short& revents) {
    // The deadline is fixed once, so a retry after EINTR waits only what is left instead of the
    // full timeout.
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    pollfd p{fd, events, 0};
    for (;;) {
        const int n = ::poll(&p, 1, MsLeft(deadline));
        // revents is kept even on a time-out; RecvBlock reads the hang-up bits from it.
        revents = p.revents;
        if (n > 0) return 0;
        if (n == 0) return SerialTimeout;
        if (errno != EINTR) return errno;
    }
}

} // namespace

bool SetLineParameters(termios& t, int dataBits, char parity, int stopBits) {
    tcflag_t size = 0;
    switch (dataBits) {
    case 7:
        size = CS7;
        break;
    case 8:
        size = CS8;
        break;
    default:
        return false;
    }
    tcflag_t parityBits = 0;
    switch (parity) {
    case 'N':
        break;
    case 'E':
        parityBits = PARENB;
        break;
    case 'O':
        parityBits = PARENB | PARODD;
        break;
    case 'M':
        // CMSPAR makes the parity bit constant: with PARODD it is mark (always 1), without it
        // space (always 0).
        parityBits = PARENB | CMSPAR | PARODD;
        break;
    case 'S':
        parityBits = PARENB | CMSPAR;
        break;
    default:
        return false;
    }
    // Code 1 would be one and a half stop bits, which termios cannot express.
    if (stopBits != 0 && stopBits != 2) return false;

    // cfmakeraw turns off echo and line editing and sets CS8, so the size bits are cleared again
    // below before the requested size is set.
    cfmakeraw(&t);
    // Software flow control off, as well as the hardware flow control (CRTSCTS) cleared on the
    // next line.
    t.c_iflag &= ~tcflag_t(IXON | IXOFF | IXANY);
    t.c_cflag &= ~tcflag_t(CSIZE | PARENB | PARODD | CMSPAR | CSTOPB | CRTSCTS);
    // CLOCAL ignores the modem lines; CREAD switches the receiver on.
    t.c_cflag |= CLOCAL | CREAD | size | parityBits | (stopBits == 2 ? CSTOPB : 0);
    // Reads return what has arrived at once; poll() does the waiting.
    t.c_cc[VMIN] = 0;
    t.c_cc[VTIME] = 0;
    return true;
}

TBlockSerial::~TBlockSerial() {
    Close();
}

std::string TBlockSerial::DevicePath(std::string_view name) {
    // "ttyUSB0" becomes "/dev/ttyUSB0"; "/dev/ttyS1" is kept as it is.
    if (name.starts_with('/')) return std::string(name);
    return "/dev/" + std::string(name);
}

int TBlockSerial::Connect(std::string_view name) {
    Close();
    // A NUL inside the name would cut the C path short, so such a name is reported as not found.
    if (name.empty() || name.find('\0') != std::string_view::npos) return ENOENT;
    const std::string path = DevicePath(name);
    // O_NONBLOCK keeps open from waiting for a carrier and read from blocking.
    const int opened = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (opened < 0) return errno;
    // Fails with ENOTTY for anything but a terminal device.
    if (::ioctl(opened, TIOCEXCL) != 0) {
        const int error = errno;
        ::close(opened);
        return error;
    }
    fd = opened;
    return 0;
}

int TBlockSerial::Config(int baudRate, int dataBits, char parity, int stopBits) {
    if (fd < 0) return EBADF;
    if (baudRate <= 0) return EINVAL;
    termios t{};
    if (::tcgetattr(fd, &t) != 0) return errno;
    if (!SetLineParameters(t, dataBits, parity, stopBits)) return EINVAL;
    const TStandardRate* standard = FindStandardRate(baudRate);
    if (standard && (::cfsetispeed(&t, standard->speed) != 0 || ::cfsetospeed(&t, standard->speed) != 0))
        return errno;
    if (::tcsetattr(fd, TCSANOW, &t) != 0) return errno;
    // A rate missing from the table, such as 250000, has the line bits applied first and the rate
    // set afterwards through termios2.
    return standard ? 0 : SetCustomBaudRate(fd, baudRate);
}

bool TBlockSerial::CanRead(int timeoutMs) const {
    short revents = 0;
    // A closed device, or a poll error, counts as readable, so the next RecvBlock reports it.
    return fd < 0 || WaitFor(fd, POLLIN, timeoutMs, revents) != SerialTimeout;
}

int TBlockSerial::RecvBlock(char* buffer, std::size_t capacity, int timeoutMs, std::size_t& received) {
    received = 0;
    if (fd < 0) return SerialDeviceGone;
    short revents = 0;
    if (const int waited = WaitFor(fd, POLLIN, timeoutMs, revents))
        return waited == SerialTimeout ? SerialTimeout : SerialDeviceGone;
    const ssize_t n = ::read(fd, buffer, capacity);
    if (n > 0) {
        received = std::size_t(n);
        return 0;
    }
    // The device reported data but nothing is there now, or a signal came: nothing has arrived
    // yet.
    if (n < 0 && (errno == EAGAIN || errno == EINTR)) return SerialTimeout;
    // A raw line reads nothing without error only once the device has hung up.
    if (n == 0 && !(revents & (POLLHUP | POLLERR | POLLNVAL))) return SerialTimeout;
    return SerialDeviceGone;
}

int TBlockSerial::SendString(std::string_view text, int timeoutMs) {
    if (fd < 0) return EBADF;
    // One deadline covers the whole text, however many pieces it takes.
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!text.empty()) {
        const ssize_t n = ::write(fd, text.data(), text.size());
        if (n > 0) {
            text.remove_prefix(std::size_t(n));
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        // EAGAIN means the output buffer is full; the rest waits for POLLOUT within what is left
        // of the deadline.
        if (n < 0 && errno != EAGAIN) return errno;
        const int left = MsLeft(deadline);
        if (left == 0) return SerialTimeout;
        short revents = 0;
        // A time-out here returns SerialTimeout; a poll failure returns its errno.
        if (const int waited = WaitFor(fd, POLLOUT, left, revents)) return waited;
    }
    return 0;
}

void TBlockSerial::Close() {
    if (fd < 0) return;
    ::close(fd);
    fd = -1;
}
