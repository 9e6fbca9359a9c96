#pragma once

#include <netinet/in.h>

#include <atomic>
#include <cstddef>
#include <functional>
#include <span>
#include <string>
#include <string_view>

// Blocking IPv4 sockets over POSIX for the interfaces. Every wait is a poll() with a time-out,
// so one thread may receive while another sends on the same socket. Each operation returns its
// own result code (no shared "last error"), so two threads never write the same field:
// 0 success, SockTimeout, SockConnReset, SockPeerEnded, or the errno of the failed call.
//
// The descriptor itself is changed only by CreateSocket, Adopt, Close and Abort, which the owner
// calls while no other thread uses the socket. Shutdown may be called from any thread while the
// descriptor is open: it wakes a thread waiting to receive without closing anything.

constexpr int SockTimeout = 10060;    // nothing arrived or could be sent in time
constexpr int SockConnReset = 10054;  // the peer closed or reset the connection
constexpr int SockPeerEnded = 10101;  // the peer ended its sending in order (RecvSome only)
constexpr int SockNoSocket = 10038;   // the socket is not open
constexpr int SockBadAddress = 10049; // address or port text that does not resolve

class TBlockSocket {
public:
    TBlockSocket() = default;
    virtual ~TBlockSocket();
    TBlockSocket(const TBlockSocket&) = delete;
    TBlockSocket& operator=(const TBlockSocket&) = delete;

    bool IsOpen() const { return fd >= 0; }
    int Handle() const { return fd; }

    // ip: a dotted address or a host name ("" is every local address); port: decimal text.
    int Bind(std::string_view ip, std::string_view port);
    void SetReuseAddress();
    // On with 0 seconds: a close resets the connection at once.
    void SetLinger(bool on, int seconds);
    // Ends receiving; a thread waiting in a receive or accept wakes up. Sends nothing to the peer.
    void Shutdown();
    // Ends sending: the peer reads the end after what was sent; receiving goes on.
    void EndSending();
    // Ends the connection in both directions, so the peer sees its end at once, but keeps the
    // descriptor until Close.
    void EndConnection();
    void Close();
    // Linger 0, then close: a connected peer sees a reset.
    void Abort();

    std::string LocalAddress() const;
    int LocalPort() const;
    // True when a connection waits to be accepted (listener), data or a datagram waits to be
    // read, or the connection ended (the next receive tells). A time-out below 0 waits without
    // limit, until one of these or a Shutdown.
    bool CanRead(int timeoutMs) const;

protected:
    int Create(int type);
    // Waits for the events (without limit for a time-out below 0); 0 when they came, SockTimeout,
    // or an errno.
    int WaitFor(short events, int timeoutMs) const;

    int fd = -1;
};

class TTCPBlockSocket : public TBlockSocket {
public:
    int CreateSocket();
    int Listen(int backlog = 16);
    // Small writes go out at once instead of waiting for the peer's acknowledgement (no Nagle).
    void SetNoDelay();
    // A send takes no more once about this many bytes wait unsent in the system, and the socket is
    // writable again when half of them have gone out, so that a slow peer's bytes wait with their
    // sender instead of in a send buffer the system grows to megabytes.
    void SetUnsentLimit(int bytes);
    // Bytes sent that the peer has not acknowledged yet; after EndSending the end counts one.
    // -1 when the system does not tell.
    long Unacknowledged() const;
    int Accept(int& handle);
    // Takes over an accepted connection's descriptor.
    void Adopt(int handle);
    // Connects within timeoutMs; gives up early, with SockTimeout, once stop is set.
    int Connect(std::string_view ip, std::string_view port, int timeoutMs,
                const std::atomic<bool>* stop = nullptr);
    // Receives what has arrived, at most capacity bytes, waiting up to timeoutMs for the first.
    int RecvBlock(char* buffer, std::size_t capacity, int timeoutMs, std::size_t& received);
    // Receives what has arrived, at most capacity bytes, without waiting: SockTimeout when nothing has,
    // SockPeerEnded when the peer has ended its sending and everything it sent was read.
    int RecvSome(char* buffer, std::size_t capacity, std::size_t& received);
    // Sends all of text unless the peer takes nothing for timeoutMs, or giveUp() turns true while
    // it waits for room (looked at every 20 ms); both give SockTimeout.
    int SendString(std::string_view text, int timeoutMs, const std::function<bool()>& giveUp = {});
    // Sends what the connection takes now of the parts, one after another, without waiting, in one
    // call to the system where it takes them all; sent tells how much (0 included).
    int SendSome(std::span<const std::string_view> parts, std::size_t& sent);
    // The peer has closed or reset the connection, and nothing it sent waits to be read.
    bool PeerGone() const;

    std::string PeerAddress() const;
    int PeerPort() const;
};

class TUDPBlockSocket : public TBlockSocket {
public:
    int CreateSocket();
    // Records the destination of SendDatagram.
    int SetPeer(std::string_view ip, std::string_view port);
    int SendDatagram(std::string_view text);
    // One datagram from any sender, cut to capacity bytes.
    int RecvDatagram(char* buffer, std::size_t capacity, int timeoutMs, std::size_t& received);

private:
    sockaddr_in peer{};
    bool hasPeer = false;
};
