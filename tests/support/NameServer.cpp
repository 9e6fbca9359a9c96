/*
 * Answers DNS queries over UDP from a thread of its own. Run counts each datagram in queries. It
 * then replies with a fixed junk datagram while Garbage is set, stays silent while Answering is
 * clear, and otherwise sends what Answer builds. The destructor joins before closing the socket,
 * so Run never polls a closed descriptor.
 */
#include "tests/support/NameServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace loopback {

namespace {

constexpr int PollMs = 20;
constexpr std::size_t HeaderSize = 12;
constexpr unsigned TypeA = 1;

// The query's answer: its header and question, then 127.0.0.1 for a question of type A; empty
// when the query is malformed.
std::string Answer(const std::string& query) {
    // Walks the name's labels, each a length byte followed by that many bytes, up to the closing
    // zero. Example: "a.b" at 12 as 1 'a' 1 'b' 0 stops at 16, so questionEnd is 21 and the type
    // sits at 17 and 18.
    std::size_t at = HeaderSize;
    while (at < query.size() && query[at] != 0)
        at += 1 + static_cast<unsigned char>(query[at]);
    const std::size_t questionEnd = at + 5; // the name's end, type and class
    if (query.size() < questionEnd) return {};
    const unsigned type =
        static_cast<unsigned char>(query[at + 1]) << 8 | static_cast<unsigned char>(query[at + 2]);
    const bool answered = type == TypeA;
    std::string reply = query.substr(0, questionEnd);
    reply[2] = char(0x81); // a response, recursion desired
    reply[3] = char(0x80); // recursion available, no error
    // Sets the four counts after the flags: one question, one answer only when answered, and no
    // others. A question of another type gets an error-free reply without answers.
    reply.replace(4, 8, std::string{0, 1, 0, char(answered ? 1 : 0), 0, 0, 0, 0});
    if (answered)
        // The question's name, type A, class IN, 60 s, 4 bytes of address.
        reply += std::string{char(0xC0), 12, 0, 1, 0, 1, 0, 0, 0, 60, 0, 4, 127, 0, 0, 1};
    return reply;
}

} // namespace

// On any failure the socket is closed, fd and port keep their initial values and no thread starts;
// port 0 lets the kernel pick a port, which is read back below.
TNameServer::TNameServer(const std::string& ip, int port) : ip(ip) {
    const int s = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(std::uint16_t(port));
    if (s < 0 || ::inet_pton(AF_INET, ip.c_str(), &a.sin_addr) != 1 ||
        ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        if (s >= 0) ::close(s);
        return;
    }
    socklen_t size = sizeof a;
    ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &size);
    this->port = ntohs(a.sin_port);
    fd = s;
    thread = std::thread([this] { Run(); });
}

TNameServer::~TNameServer() {
    stop = true;
    if (thread.joinable()) thread.join();
    if (fd >= 0) ::close(fd);
}

void TNameServer::Run() {
    while (!stop) {
        pollfd p{fd, POLLIN, 0};
        // The short poll bounds how long a stop takes to be noticed.
        if (::poll(&p, 1, PollMs) <= 0) continue;
        char buffer[1500];
        sockaddr_in from{};
        socklen_t size = sizeof from;
        const ssize_t n = ::recvfrom(fd, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from), &size);
        if (n <= 0) continue;
        // Queries are counted before the switches, so ignored ones still count; Garbage takes
        // precedence over Answering.
        ++queries;
        if (Garbage) {
            const std::string junk = "\x17no answer at all";
            ::sendto(fd, junk.data(), junk.size(), 0, reinterpret_cast<sockaddr*>(&from), size);
            continue;
        }
        if (!Answering) continue;
        const std::string reply = Answer(std::string(buffer, std::size_t(n)));
        // A malformed query gets no reply.
        if (!reply.empty())
            ::sendto(fd, reply.data(), reply.size(), 0, reinterpret_cast<sockaddr*>(&from), size);
    }
}

} // namespace loopback
