#pragma once

#include <atomic>
#include <string>
#include <thread>

namespace loopback {

// A name server on a loopback UDP address, on a thread of its own: while Answering is set it
// answers every query for an IPv4 address with 127.0.0.1; while Garbage is set it answers every
// query with bytes that are no answer at all; otherwise it never answers.
class TNameServer {
public:
    // Binds to ip at port, 0 for a free one; Bound() tells whether that worked.
    explicit TNameServer(const std::string& ip = "127.0.0.1", int port = 0);
    ~TNameServer();
    TNameServer(const TNameServer&) = delete;
    TNameServer& operator=(const TNameServer&) = delete;

    bool Bound() const { return fd >= 0; }
    // "ip:port", as a list of name servers takes it.
    std::string Address() const { return ip + ":" + std::to_string(port); }
    // The queries that arrived so far, answered or not.
    int Queries() const { return queries.load(); }

    std::atomic<bool> Answering{false};
    std::atomic<bool> Garbage{false};

private:
    void Run();

    std::string ip;
    int port = 0;
    int fd = -1;
    std::atomic<int> queries{0};
    std::atomic<bool> stop{false};
    std::thread thread;
};

} // namespace loopback
