/*
 * Reads the tty's termios2 settings, swaps both speed codes for BOTHER with the rate in c_ispeed
 * and c_ospeed, and writes the settings back.
 */
#include "platform/uSerialBaud.h"

#include <asm/termbits.h>
#include <sys/ioctl.h>

#include <cerrno>

int SetCustomBaudRate(int fd, int baudRate) {
    if (baudRate <= 0) return EINVAL;
    termios2 line{};
    if (::ioctl(fd, TCGETS2, &line) != 0) return errno;
    line.c_cflag &= ~tcflag_t(CBAUD | (CBAUD << IBSHIFT));
    line.c_cflag |= BOTHER | (BOTHER << IBSHIFT);
    line.c_ispeed = speed_t(baudRate);
    line.c_ospeed = speed_t(baudRate);
    return ::ioctl(fd, TCSETS2, &line) == 0 ? 0 : errno;
}
