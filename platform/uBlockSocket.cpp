/*
 * Wraps IPv4 sockets on non-blocking descriptors with time-outs. TBlockSocket holds the descriptor
 * and the calls both kinds share; TTCPBlockSocket adds listen, accept, connect and stream sending
 * and receiving; TUDPBlockSocket sends datagrams to the peer set by SetPeer. No system call
 * blocks: waiting happens in WaitFor through poll. Connect waits, and sends given a giveUp
 * callback, are cut into WaitSliceMs slices so a stop flag or giveUp is checked between them.
 * Results are 0, a Sock constant or an errno; ErrorOf turns EAGAIN into SockTimeout and ECONNRESET
 * or EPIPE into SockConnReset.
 */
#include "platform/uBlockSocket.h"

#include "platform/uDeadline.h"

#include <arpa/inet.h>
#include <cerrno>
#include <linux/sockios.h>
#include <netdb.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <iterator>

namespace {

using Clock = std::chrono::steady_clock;

// Slices of a connect or send wait, so that a stop request is seen quickly.
constexpr int WaitSliceMs = 20;

// Digits only, at most five of them, which also keeps value from overflowing. "8080" becomes 8080
// in network order; "65536" passes the length check but fails the range check; "+80" and " 80" are
// refused.
int ResolvePort(std::string_view port, in_port_t& out) {
    if (port.empty() || port.size() > 5) return SockBadAddress;
    unsigned value = 0;
    for (char c : port) {
        if (c < '0' || c > '9') return SockBadAddress;
        value = value * 10 + unsigned(c - '0');
    }
    if (value > 65535) return SockBadAddress;
    out = htons(in_port_t(value));
    return 0;
}

// A dotted address or a host name; the empty text is every local address when binding.
int Resolve(std::string_view ip, std::string_view port, bool forBind, sockaddr_in& out) {
    // Zeroed so that the unused sin_zero bytes are zero.
    out = sockaddr_in{};
    out.sin_family = AF_INET;
    if (const int error = ResolvePort(port, out.sin_port)) return error;
    if (ip.empty()) {
        // Connecting or sending needs a host.
        if (!forBind) return SockBadAddress;
        out.sin_addr.s_addr = htonl(INADDR_ANY);
        return 0;
    }
    if (ip.find('\0') != std::string_view::npos) return SockBadAddress;
    const std::string host(ip);
    // A dotted address is taken without any name lookup.
    if (inet_pton(AF_INET, host.c_str(), &out.sin_addr) == 1) return 0;
    addrinfo hints{};
    // IPv4 only; the first result is used.
    hints.ai_family = AF_INET;
    addrinfo* found = nullptr;
    if (getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0 || !found) return SockBadAddress;
    out.sin_addr = reinterpret_cast<const sockaddr_in*>(found->ai_addr)->sin_addr;
    freeaddrinfo(found);
    return 0;
}

// EAGAIN from a non-blocking call means nothing could be done in time.
int ErrorOf(int error) {
    switch (error) {
    case EAGAIN:
        return SockTimeout;
    case ECONNRESET:
    case EPIPE:
        return SockConnReset;
    default:
        return error;
    }
}

std::string AddressText(const sockaddr_in& a) {
    char text[INET_ADDRSTRLEN] = {};
    // Empty when the address cannot be formatted.
    return inet_ntop(AF_INET, &a.sin_addr, text, sizeof text) ? text : "";
}

} // namespace

TBlockSocket::~TBlockSocket() {
    Close();
}

int TBlockSocket::Create(int type) {
    Close();
    // SOCK_NONBLOCK makes every later call on the descriptor return at once.
    fd = ::socket(AF_INET, type | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    return fd < 0 ? errno : 0;
}

int TBlockSocket::Bind(std::string_view ip, std::string_view port) {
    if (fd < 0) return SockNoSocket;
    sockaddr_in address;
    if (const int error = Resolve(ip, port, true, address)) return error;
    return ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 ? 0 : errno;
}

// Takes effect only when called before Bind.
void TBlockSocket::SetReuseAddress() {
    const int on = 1;
    if (fd >= 0) ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
}

void TBlockSocket::SetLinger(bool on, int seconds) {
    // On with 0 seconds makes close reset the connection instead of ending it in an orderly way.
    const linger value{on ? 1 : 0, seconds};
    if (fd >= 0) ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &value, sizeof value);
}

void TBlockSocket::Shutdown() {
    // Only receiving ends; the peer may still be sent to.
    if (fd >= 0) ::shutdown(fd, SHUT_RD);
}

void TBlockSocket::EndSending() {
    if (fd >= 0) ::shutdown(fd, SHUT_WR);
}

void TBlockSocket::EndConnection() {
    if (fd >= 0) ::shutdown(fd, SHUT_RDWR);
}

void TBlockSocket::Close() {
    if (fd < 0) return;
    ::close(fd);
    fd = -1;
}

void TBlockSocket::Abort() {
    // Resets the connection, and any unsent data is dropped.
    SetLinger(true, 0);
    Close();
}

std::string TBlockSocket::LocalAddress() const {
    sockaddr_in a{};
    socklen_t size = sizeof a;
    if (fd < 0 || ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &size) != 0) return "";
    return AddressText(a);
}

int TBlockSocket::LocalPort() const {
    sockaddr_in a{};
    socklen_t size = sizeof a;
    if (fd < 0 || ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &size) != 0) return 0;
    return ntohs(a.sin_port);
}

int TBlockSocket::WaitFor(short events, int timeoutMs) const {
    if (fd < 0) return SockNoSocket;
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    pollfd p{fd, events, 0};
    for (;;) {
        // A negative timeoutMs waits without limit.
        const int n = ::poll(&p, 1, timeoutMs < 0 ? -1 : MsLeft(deadline));
        if (n > 0) return 0;
        if (n == 0) return SockTimeout;
        if (errno != EINTR) return errno;
    }
}

int TTCPBlockSocket::CreateSocket() {
    return Create(SOCK_STREAM);
}

int TTCPBlockSocket::Listen(int backlog) {
    if (fd < 0) return SockNoSocket;
    return ::listen(fd, backlog) == 0 ? 0 : errno;
}

void TTCPBlockSocket::SetNoDelay() {
    const int on = 1;
    if (fd >= 0) ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
}

void TTCPBlockSocket::SetUnsentLimit(int bytes) {
    // With TCP_NOTSENT_LOWAT, POLLOUT is reported only while fewer than bytes unsent bytes are
    // queued.
    if (fd >= 0) ::setsockopt(fd, IPPROTO_TCP, TCP_NOTSENT_LOWAT, &bytes, sizeof bytes);
}

long TTCPBlockSocket::Unacknowledged() const {
    int bytes = 0;
    // SIOCOUTQ gives the bytes still in the send queue, sent or not yet sent, but not
    // acknowledged; -1 when it cannot be read.
    if (fd < 0 || ::ioctl(fd, SIOCOUTQ, &bytes) != 0) return -1;
    return bytes;
}

bool TBlockSocket::CanRead(int timeoutMs) const {
    return WaitFor(POLLIN, timeoutMs) == 0;
}

int TTCPBlockSocket::Accept(int& handle) {
    handle = -1;
    if (fd < 0) return SockNoSocket;
    // Accepted descriptors are non-blocking and close-on-exec too; with no pending connection,
    // EAGAIN gives SockTimeout.
    handle = ::accept4(fd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    return handle < 0 ? ErrorOf(errno) : 0;
}

void TTCPBlockSocket::Adopt(int handle) {
    // The socket owns handle from now on and closes it in Close.
    Close();
    fd = handle;
}

int TTCPBlockSocket::Connect(std::string_view ip, std::string_view port, int timeoutMs,
                             const std::atomic<bool>* stop) {
    if (fd < 0) return SockNoSocket;
    sockaddr_in address;
    if (const int error = Resolve(ip, port, false, address)) return error;
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) return 0;
    // EINPROGRESS means the connection is being set up in the background.
    if (errno != EINPROGRESS) return errno;

    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        // A stop request is reported as a time-out.
        if (stop && stop->load()) return SockTimeout;
        const int left = MsLeft(deadline);
        if (left == 0) return SockTimeout;
        const int waited = WaitFor(POLLOUT, std::min(left, WaitSliceMs));
        if (waited == SockTimeout) continue;
        if (waited != 0) return waited;
        int error = 0;
        socklen_t size = sizeof error;
        // Once the socket is writable, SO_ERROR holds the connect result: 0 on success, or an
        // errno such as ECONNREFUSED.
        if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) != 0) return errno;
        return error;
    }
}

int TTCPBlockSocket::RecvBlock(char* buffer, std::size_t capacity, int timeoutMs, std::size_t& received) {
    received = 0;
    if (fd < 0) return SockNoSocket;
    // What is already there is read without a poll first; only an empty socket is waited on.
    ssize_t n = ::recv(fd, buffer, capacity, MSG_DONTWAIT);
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) {
        // A second recv follows a successful wait; if it still finds nothing, EAGAIN gives
        // SockTimeout.
        if (const int waited = WaitFor(POLLIN, timeoutMs)) return waited;
        n = ::recv(fd, buffer, capacity, MSG_DONTWAIT);
    }
    if (n > 0) {
        received = std::size_t(n);
        return 0;
    }
    // Here an orderly end by the peer counts as SockConnReset; RecvSome reports it as
    // SockPeerEnded.
    return n == 0 ? SockConnReset : ErrorOf(errno);
}

int TTCPBlockSocket::RecvSome(char* buffer, std::size_t capacity, std::size_t& received) {
    received = 0;
    if (fd < 0) return SockNoSocket;
    ssize_t n;
    // Retried only on EINTR; an empty socket returns SockTimeout at once through ErrorOf.
    while ((n = ::recv(fd, buffer, capacity, MSG_DONTWAIT)) < 0 && errno == EINTR) {
    }
    if (n > 0) {
        received = std::size_t(n);
        return 0;
    }
    return n == 0 ? SockPeerEnded : ErrorOf(errno);
}

int TTCPBlockSocket::SendString(std::string_view text, int timeoutMs, const std::function<bool()>& giveUp) {
    if (fd < 0) return SockNoSocket;
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!text.empty()) {
        // MSG_NOSIGNAL turns a closed peer into EPIPE instead of the SIGPIPE signal.
        const ssize_t n = ::send(fd, text.data(), text.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) {
            text.remove_prefix(std::size_t(n));
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno != EAGAIN) return ErrorOf(errno);
        for (;;) {
            // giveUp is checked before each wait; the wait is sliced only when giveUp is given.
            if (giveUp && giveUp()) return SockTimeout;
            const int left = MsLeft(deadline);
            if (left == 0) return SockTimeout;
            const int waited = WaitFor(POLLOUT, giveUp ? std::min(left, WaitSliceMs) : left);
            if (waited == 0) break;
            if (waited != SockTimeout) return waited;
        }
    }
    return 0;
}

int TTCPBlockSocket::SendSome(std::span<const std::string_view> parts, std::size_t& sent) {
    sent = 0;
    if (fd < 0) return SockNoSocket;
    std::size_t total = 0;
    for (std::string_view part : parts)
        total += part.size();
    // Sends what the socket takes now and returns 0 on EAGAIN even when only part went; sent says
    // how much. For example, parts "abc" and "de" with sent 4 skip "abc" and start the next call
    // at "e".
    while (sent < total) {
        iovec vectors[16];
        std::size_t count = 0, skip = sent;
        for (std::string_view part : parts) {
            if (skip >= part.size()) {
                skip -= part.size();
                continue;
            }
            // More than 16 remaining parts are sent in later passes.
            if (count == std::size(vectors)) break;
            vectors[count++] = {const_cast<char*>(part.data() + skip), part.size() - skip};
            skip = 0;
        }
        msghdr message{};
        message.msg_iov = vectors;
        message.msg_iovlen = count;
        const ssize_t n = ::sendmsg(fd, &message, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) {
            sent += std::size_t(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return 0;
        return n == 0 ? SockConnReset : ErrorOf(errno);
    }
    return 0;
}

bool TTCPBlockSocket::PeerGone() const {
    if (fd < 0) return true;
    char byte;
    const ssize_t n = ::recv(fd, &byte, 1, MSG_PEEK | MSG_DONTWAIT);
    // Peeking leaves the byte in place. 0 means the peer ended in an orderly way, and errors other
    // than would-block mean it is gone; waiting data means it is still there.
    return n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR);
}

std::string TTCPBlockSocket::PeerAddress() const {
    sockaddr_in a{};
    socklen_t size = sizeof a;
    if (fd < 0 || ::getpeername(fd, reinterpret_cast<sockaddr*>(&a), &size) != 0) return "";
    return AddressText(a);
}

int TTCPBlockSocket::PeerPort() const {
    sockaddr_in a{};
    socklen_t size = sizeof a;
    if (fd < 0 || ::getpeername(fd, reinterpret_cast<sockaddr*>(&a), &size) != 0) return 0;
    return ntohs(a.sin_port);
}

int TUDPBlockSocket::CreateSocket() {
    hasPeer = false;
    return Create(SOCK_DGRAM);
}

int TUDPBlockSocket::SetPeer(std::string_view ip, std::string_view port) {
    hasPeer = false;
    // hasPeer stays false on failure, so SendDatagram refuses until a peer resolves.
    if (const int error = Resolve(ip, port, false, peer)) return error;
    hasPeer = true;
    return 0;
}

int TUDPBlockSocket::SendDatagram(std::string_view text) {
    if (fd < 0) return SockNoSocket;
    if (!hasPeer) return SockBadAddress;
    const ssize_t n = ::sendto(fd, text.data(), text.size(), MSG_NOSIGNAL | MSG_DONTWAIT,
                               reinterpret_cast<const sockaddr*>(&peer), sizeof peer);
    // A full buffer gives SockTimeout and the datagram is not retried.
    return n < 0 ? ErrorOf(errno) : 0;
}

int TUDPBlockSocket::RecvDatagram(char* buffer, std::size_t capacity, int timeoutMs, std::size_t& received) {
    received = 0;
    // WaitFor also returns SockNoSocket when the socket is closed.
    if (const int waited = WaitFor(POLLIN, timeoutMs)) return waited;
    // A datagram longer than capacity is cut to capacity and the rest is lost; an empty datagram
    // gives 0 with received 0.
    const ssize_t n = ::recvfrom(fd, buffer, capacity, MSG_DONTWAIT, nullptr, nullptr);
    if (n < 0) return ErrorOf(errno);
    received = std::size_t(n);
    return 0;
}
