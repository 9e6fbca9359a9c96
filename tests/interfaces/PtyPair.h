#pragma once

#include <QTemporaryDir>

#include <sys/types.h>

#include <string>
#include <string_view>

// Two ptys joined by socat: the program opens Device(), the test plays the remote station on the
// other end.
namespace pty {

class TPtyPair {
public:
    TPtyPair() = default;
    TPtyPair(const TPtyPair&) = delete;
    TPtyPair& operator=(const TPtyPair&) = delete;
    ~TPtyPair();

    // Starts socat and opens the station's end; false when that failed.
    bool Start();
    // The program's end: a link to the pty, and the pty's name under /dev (such as pts/3).
    std::string Device() const;
    std::string DeviceName() const;

    void Write(std::string_view text);
    // Reads until the bytes read so far contain expected or the time is up; returns them all.
    std::string ReadUntil(std::string_view expected, int timeoutMs = 3000);
    // Ends socat: the program's end hangs up.
    void Stop();

private:
    QTemporaryDir dir;
    pid_t socat = -1;
    int station = -1;
    std::string received;
};

// The line of the tty open on fd as the kernel keeps it: its control flags and output speed.
struct TLine {
    unsigned cflag = 0;
    unsigned speed = 0;
};
TLine DeviceLine(int fd);

} // namespace pty
