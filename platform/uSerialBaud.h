#pragma once

// Sets a baud rate that has no termios constant on the open tty (termios2, BOTHER); 0 or errno.
// Kept apart because the kernel's termios2 header cannot be included beside <termios.h>.
int SetCustomBaudRate(int fd, int baudRate);
