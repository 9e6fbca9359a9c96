#pragma once

#include <string>
#include <string_view>

// The remote station's side of a TCP or UDP link on loopback, written straight on POSIX sockets so that
// it shares nothing with the code under test.
namespace loopback {

// A port that was free a moment ago (bound to 0, read back, released).
int FreePort();
int FreeUdpPort();

class TPeer {
public:
    TPeer() = default;
    explicit TPeer(int fd) : fd(fd) {}
    TPeer(TPeer&& other) noexcept;
    TPeer& operator=(TPeer&& other) noexcept;
    ~TPeer();

    // Connects to 127.0.0.1:port; false when refused. A receive buffer size > 0 is set first.
    // Small writes go out at once (no Nagle delay), as the program's own sockets send.
    bool Connect(int port, int receiveBuffer = 0);
    bool IsOpen() const { return fd >= 0; }
    int Handle() const { return fd; }
    // Writes all of the bytes; false when the connection failed.
    bool Send(std::string_view text);
    // Reads until the bytes read so far contain expected or the time is up; returns them all.
    std::string ReadUntil(std::string_view expected, int timeoutMs = 3000);
    // What arrives within the time (for checking that nothing does).
    std::string ReadFor(int timeoutMs);
    // Adds what one read brings within the time to received; false once the other side closed.
    bool ReadMore(int timeoutMs);
    // Throws away what one read brings within the time.
    void Skip(int timeoutMs);
    // Waits for the end of the connection; true when the server reset it (rather than closed).
    bool WaitReset(int timeoutMs = 3000);
    int PeerPort() const;
    void Close();
    // Closes with a reset (linger 0), leaving no TIME_WAIT behind.
    void Reset();

    std::string received;

private:
    // Adds what one read brings within the time to received: the number of bytes, 0 when
    // nothing came in time, -1 once the other side closed.
    int ReadOnce(int timeoutMs);

    int fd = -1;
};

class TListener {
public:
    ~TListener();
    // A backlog of 0 with one connection waiting leaves every further connect hanging. A
    // receive buffer size > 0 holds for every accepted connection.
    bool Listen(int port, int backlog = 8, int receiveBuffer = 0);
    // The next connection, or a closed peer when none came in time.
    TPeer Accept(int timeoutMs = 3000);
    void Close();
    int Handle() const { return fd; }

private:
    int fd = -1;
};

// One datagram and where it came from.
struct TDatagram {
    std::string text;
    std::string fromIp;
    int fromPort = 0;
};

class TDatagramPeer {
public:
    ~TDatagramPeer();
    // Binds to ip and a free port; returns the port, or 0 when the bind failed.
    int Bind(const char* ip = "127.0.0.1");
    void SendTo(int port, std::string_view text);
    // The next datagram; false when none came in time.
    bool Receive(TDatagram& datagram, int timeoutMs = 3000);

private:
    int fd = -1;
};

} // namespace loopback
