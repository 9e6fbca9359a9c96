/*
 * Drives plain POSIX sockets on loopback for tests. TPeer owns one TCP descriptor and appends
 * every read to its public received string, which callers parse and trim. ReadOnce is the single
 * read step behind ReadUntil, ReadFor and ReadMore, and it tells a timeout (0) apart from a close
 * (-1). TListener hands out accepted connections as TPeers with Nagle off, and TDatagramPeer sends
 * and receives single UDP datagrams. Moves leave the source at -1, so each descriptor is closed
 * once.
 */
#include "tests/support/LoopbackPeer.h"

#include "platform/uDeadline.h"

#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>

namespace loopback {

namespace {

sockaddr_in Loopback(int port) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(std::uint16_t(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return a;
}

// A failed accept gives -1, which is skipped here.
void SetNoDelay(int fd) {
    const int on = 1;
    if (fd >= 0) ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
}

// Binding to port 0 lets the kernel pick a free port, read back with getsockname; closing releases
// it, so another socket can take it before the caller binds.
int FreePortOfType(int type) {
    const int fd = ::socket(AF_INET, type, 0);
    sockaddr_in a = Loopback(0);
    ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t size = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &size);
    ::close(fd);
    return ntohs(a.sin_port);
}

} // namespace

int FreePort() {
    return FreePortOfType(SOCK_STREAM);
}

int FreeUdpPort() {
    return FreePortOfType(SOCK_DGRAM);
}

TPeer::TPeer(TPeer&& other) noexcept : received(std::move(other.received)), fd(other.fd) {
    other.fd = -1;
}

TPeer& TPeer::operator=(TPeer&& other) noexcept {
    // The self-move check keeps Close from shutting the descriptor that is about to be kept.
    if (this != &other) {
        Close();
        fd = other.fd;
        received = std::move(other.received);
        other.fd = -1;
    }
    return *this;
}

TPeer::~TPeer() {
    Close();
}

bool TPeer::Connect(int port, int receiveBuffer) {
    // Reusing a peer drops its earlier connection first.
    Close();
    fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (receiveBuffer > 0) ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
    SetNoDelay(fd);
    const sockaddr_in a = Loopback(port);
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&a), sizeof a) == 0) return true;
    Close();
    return false;
}

bool TPeer::Send(std::string_view text) {
    while (!text.empty()) {
        // MSG_NOSIGNAL turns a write to a closed connection into an error instead of SIGPIPE; a
        // partial write loops on the rest.
        const ssize_t n = ::send(fd, text.data(), text.size(), MSG_NOSIGNAL);
        if (n <= 0) return false;
        text.remove_prefix(std::size_t(n));
    }
    return true;
}

std::string TPeer::ReadUntil(std::string_view expected, int timeoutMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    // The search covers bytes received before the call too; it ends on a wait that brings nothing
    // or on close.
    while (received.find(expected) == std::string::npos && ReadOnce(MsLeft(deadline)) > 0) {
    }
    return received;
}

std::string TPeer::ReadFor(int timeoutMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (ReadOnce(MsLeft(deadline)) > 0) {
    }
    return received;
}

bool TPeer::ReadMore(int timeoutMs) {
    // A timeout counts as success; only a close or a read error gives false.
    return ReadOnce(timeoutMs) >= 0;
}

int TPeer::ReadOnce(int timeoutMs) {
    pollfd p{fd, POLLIN, 0};
    // A timeout and a poll error both report 0, meaning nothing came.
    if (::poll(&p, 1, timeoutMs) <= 0) return 0;
    char buffer[4096];
    const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
    // recv gives 0 on an orderly close and a negative value on error; both count as closed.
    if (n <= 0) return -1;
    received.append(buffer, std::size_t(n));
    return int(n);
}

void TPeer::Skip(int timeoutMs) {
    pollfd p{fd, POLLIN, 0};
    // One read of at most 64 KiB is thrown away; anything beyond it stays for later reads.
    if (::poll(&p, 1, timeoutMs) <= 0) return;
    char buffer[65536];
    ::recv(fd, buffer, sizeof buffer, 0);
}

bool TPeer::WaitReset(int timeoutMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, MsLeft(deadline)) <= 0) return false;
        char buffer[4096];
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        // An orderly close (0), a timeout or any error other than ECONNRESET gives false; data
        // arriving before the end is kept in received.
        if (n < 0) return errno == ECONNRESET;
        if (n == 0) return false;
        received.append(buffer, std::size_t(n));
    }
}

int TPeer::PeerPort() const {
    sockaddr_in a{};
    socklen_t size = sizeof a;
    ::getpeername(fd, reinterpret_cast<sockaddr*>(&a), &size);
    return ntohs(a.sin_port);
}

void TPeer::Close() {
    if (fd >= 0) ::close(fd);
    fd = -1;
}

void TPeer::Reset() {
    // Linger on with a zero time makes close send a reset and discard unsent data.
    const linger value{1, 0};
    if (fd >= 0) ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &value, sizeof value);
    Close();
}

TListener::~TListener() {
    Close();
}

bool TListener::Listen(int port, int backlog, int receiveBuffer) {
    Close();
    fd = ::socket(AF_INET, SOCK_STREAM, 0);
    const int on = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    // Set on the listener, the buffer size carries over to each accepted socket.
    if (receiveBuffer > 0) ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
    const sockaddr_in a = Loopback(port);
    return ::bind(fd, reinterpret_cast<const sockaddr*>(&a), sizeof a) == 0 && ::listen(fd, backlog) == 0;
}

TPeer TListener::Accept(int timeoutMs) {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, timeoutMs) <= 0) return TPeer();
    // A failed accept gives TPeer(-1), which IsOpen reports as closed.
    const int accepted = ::accept(fd, nullptr, nullptr);
    SetNoDelay(accepted);
    return TPeer(accepted);
}

void TListener::Close() {
    if (fd >= 0) ::close(fd);
    fd = -1;
}

TDatagramPeer::~TDatagramPeer() {
    if (fd >= 0) ::close(fd);
}

int TDatagramPeer::Bind(const char* ip) {
    fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    // Port 0 in the zeroed address lets the kernel choose; getsockname reads back the port it
    // took.
    sockaddr_in a{};
    a.sin_family = AF_INET;
    ::inet_pton(AF_INET, ip, &a.sin_addr);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) return 0;
    socklen_t size = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &size);
    return ntohs(a.sin_port);
}

void TDatagramPeer::SendTo(int port, std::string_view text) {
    const sockaddr_in a = Loopback(port);
    ::sendto(fd, text.data(), text.size(), 0, reinterpret_cast<const sockaddr*>(&a), sizeof a);
}

bool TDatagramPeer::Receive(TDatagram& datagram, int timeoutMs) {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, timeoutMs) <= 0) return false;
    // 65536 bytes hold any UDP datagram, so none is cut short.
    char buffer[65536];
    sockaddr_in from{};
    socklen_t size = sizeof from;
    const ssize_t n = ::recvfrom(fd, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from), &size);
    if (n < 0) return false;
    char text[INET_ADDRSTRLEN] = {};
    ::inet_ntop(AF_INET, &from.sin_addr, text, sizeof text);
    datagram = {std::string(buffer, std::size_t(n)), text, ntohs(from.sin_port)};
    return true;
}

} // namespace loopback
