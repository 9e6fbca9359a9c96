#include "tests/support/DelayLink.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <deque>
#include <memory>

namespace testsupport {

namespace {

using Clock = TDelayLink::Clock;

constexpr std::size_t ReadBlock = 16 << 10;
// A connection's turn on a shaped link, and the most the link sends at once after a pause.
constexpr std::size_t Turn = 4 << 10;
constexpr std::size_t Burst = 2 * Turn;
// What the link holds for a receiver that does not read before it stops taking more.
constexpr std::size_t FlyingBytes = std::size_t(32) << 20;
// How long the link sleeps at most, so that it sees its end in time.
constexpr auto Nap = std::chrono::milliseconds(20);

struct TChunk {
    Clock::time_point due;
    std::string bytes;
    std::size_t sent = 0;
};

// One way of a connection: the bytes waiting for the rate, and those under way to the receiver.
struct TWay {
    int from = -1;
    int to = -1;
    std::deque<std::string> waiting;
    std::size_t waitingBytes = 0;
    std::deque<TChunk> flying;
    std::size_t flyingBytes = 0;
    // The receiver took nothing at the last try.
    bool blocked = false;
    // The sender has ended; the end has been handed on.
    bool ended = false;
    bool shut = false;

    bool Idle() const { return waiting.empty() && flying.empty(); }
};

struct TConnection {
    loopback::TPeer browser;
    loopback::TPeer server;
    TWay up;
    TWay down;
    // The request line being read from the browser, and whether the next line begins a request.
    std::string line;
    bool requestStart = true;
    bool broken = false;

    ~TConnection() {
        // A reset, as the peer that broke it sent.
        if (broken) {
            browser.Reset();
            server.Reset();
        }
    }
};

} // namespace

TDelayLink::TDelayLink(int serverPort, int delayMs, std::int64_t bytesPerSecond)
    : serverPort(serverPort), delay(delayMs), rate(bytesPerSecond) {
    const int free = loopback::FreePort();
    if (!listener.Listen(free, 128)) return;
    port = free;
    thread = std::jthread([this](std::stop_token stop) { Run(stop); });
}

TDelayLink::~TDelayLink() {
    if (thread.joinable()) {
        thread.request_stop();
        thread.join();
    }
}

std::vector<TDelayLink::TRequest> TDelayLink::Requests() const {
    std::lock_guard guard(lock);
    return requests;
}

int TDelayLink::Connections() const {
    std::lock_guard guard(lock);
    return connections;
}

void TDelayLink::Run(std::stop_token stop) {
    std::vector<std::unique_ptr<TConnection>> open;
    // Per way (up, down): the bytes the rate allows now, and whose turn is next.
    double tokens[2] = {double(Burst), double(Burst)};
    std::size_t turn[2] = {0, 0};
    Clock::time_point last = Clock::now();
    const auto way = [](TConnection& c, int w) -> TWay& { return w == 0 ? c.up : c.down; };

    const auto accept = [&] {
        auto c = std::make_unique<TConnection>();
        c->browser = listener.Accept(0);
        // A small window, so that the server sees the link's pace, not the system's buffer.
        if (!c->browser.IsOpen() || !c->server.Connect(serverPort, rate > 0 ? int(QueueBytes) : 0)) return;
        for (const int fd : {c->browser.Handle(), c->server.Handle()})
            fcntl(fd, F_SETFL, O_NONBLOCK);
        c->up.from = c->down.to = c->browser.Handle();
        c->up.to = c->down.from = c->server.Handle();
        open.push_back(std::move(c));
        std::lock_guard guard(lock);
        ++connections;
    };
    const auto noteRequests = [&](TConnection& c, std::string_view bytes, Clock::time_point at) {
        for (const char ch : bytes) {
            if (ch != '\n') {
                if (ch != '\r' && c.line.size() < 8192) c.line += ch;
                continue;
            }
            if (c.line.empty()) {
                c.requestStart = true;
                continue;
            }
            if (c.requestStart) {
                std::lock_guard guard(lock);
                requests.push_back({at, c.line});
            }
            c.requestStart = false;
            c.line.clear();
        }
    };
    const auto canRead = [&](const TWay& w) {
        return !w.ended && (rate > 0 ? w.waitingBytes < QueueBytes : w.flyingBytes < FlyingBytes);
    };
    const auto read = [&](TConnection& c, int w, Clock::time_point now) {
        TWay& from = way(c, w);
        char block[ReadBlock];
        const std::size_t room = rate > 0 ? std::min(ReadBlock, QueueBytes - from.waitingBytes) : ReadBlock;
        const ssize_t n = recv(from.from, block, room, MSG_DONTWAIT);
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) return;
        if (n < 0) {
            c.broken = true;
            return;
        }
        if (n == 0) {
            from.ended = true;
            return;
        }
        std::string bytes(block, std::size_t(n));
        if (w == 0) noteRequests(c, bytes, now);
        if (rate > 0) {
            from.waitingBytes += bytes.size();
            from.waiting.push_back(std::move(bytes));
        } else {
            from.flyingBytes += bytes.size();
            from.flying.push_back({now + delay, std::move(bytes)});
        }
    };
    // Moves what the rate allows from waiting to under way, a turn of each connection at a time.
    const auto shape = [&](int w, Clock::time_point now) {
        for (bool moved = true; moved;) {
            moved = false;
            for (std::size_t k = 0; k < open.size(); ++k) {
                const std::size_t at = (turn[w] + k) % open.size();
                TWay& into = way(*open[at], w);
                if (into.waiting.empty() || into.flyingBytes >= FlyingBytes) continue;
                const std::size_t n = std::min(Turn, into.waitingBytes);
                if (tokens[w] < double(n)) return;
                tokens[w] -= double(n);
                TChunk chunk{now + delay, {}};
                while (chunk.bytes.size() < n) {
                    std::string& front = into.waiting.front();
                    const std::size_t take = std::min(n - chunk.bytes.size(), front.size());
                    chunk.bytes.append(front, 0, take);
                    front.erase(0, take);
                    if (front.empty()) into.waiting.pop_front();
                }
                into.waitingBytes -= n;
                into.flyingBytes += n;
                into.flying.push_back(std::move(chunk));
                turn[w] = at + 1;
                moved = true;
            }
        }
    };
    const auto deliver = [&](TConnection& c, TWay& w, Clock::time_point now) {
        while (!w.flying.empty() && w.flying.front().due <= now && !w.blocked) {
            TChunk& chunk = w.flying.front();
            const ssize_t n = send(w.to, chunk.bytes.data() + chunk.sent, chunk.bytes.size() - chunk.sent,
                                   MSG_DONTWAIT | MSG_NOSIGNAL);
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
                w.blocked = true;
                break;
            }
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) {
                c.broken = true;
                return;
            }
            chunk.sent += std::size_t(n);
            if (chunk.sent < chunk.bytes.size()) continue;
            w.flyingBytes -= chunk.bytes.size();
            w.flying.pop_front();
        }
        if (w.ended && w.Idle() && !w.shut) {
            shutdown(w.to, SHUT_WR);
            w.shut = true;
        }
    };

    std::vector<pollfd> fds;
    while (!stop.stop_requested()) {
        Clock::time_point now = Clock::now();
        if (rate > 0) {
            const double earned = std::chrono::duration<double>(now - last).count() * double(rate);
            for (int w = 0; w < 2; ++w) {
                tokens[w] = std::min(double(Burst), tokens[w] + earned);
                shape(w, now);
            }
        }
        last = now;
        for (auto& c : open)
            for (int w = 0; w < 2 && !c->broken; ++w)
                deliver(*c, way(*c, w), now);
        std::erase_if(open, [](const auto& c) { return c->broken || (c->up.shut && c->down.shut); });

        Clock::time_point wake = now + Nap;
        fds.assign(1, pollfd{listener.Handle(), POLLIN, 0});
        for (auto& c : open) {
            short browser = 0, server = 0;
            if (canRead(c->up)) browser |= POLLIN;
            if (canRead(c->down)) server |= POLLIN;
            if (c->up.blocked) server |= POLLOUT;
            if (c->down.blocked) browser |= POLLOUT;
            // A socket watched for nothing is left out: its hang-up would wake the link at once.
            fds.push_back({browser != 0 ? c->up.from : -1, browser, 0});
            fds.push_back({server != 0 ? c->down.from : -1, server, 0});
            for (int w = 0; w < 2; ++w) {
                const TWay& into = way(*c, w);
                if (!into.flying.empty() && !into.blocked) wake = std::min(wake, into.flying.front().due);
                if (rate > 0 && !into.waiting.empty() && into.flyingBytes < FlyingBytes) {
                    const double missing = double(std::min(Turn, into.waitingBytes)) - tokens[w];
                    wake = std::min(wake,
                                    now + std::chrono::microseconds(
                                              std::int64_t(std::max(missing, 0.0) * 1e6 / double(rate)) + 1));
                }
            }
        }
        const auto wait = std::max(wake - now, Clock::duration::zero());
        const timespec timeout{
            std::chrono::duration_cast<std::chrono::seconds>(wait).count(),
            long(std::chrono::duration_cast<std::chrono::nanoseconds>(wait).count() % 1000000000)};
        if (ppoll(fds.data(), fds.size(), &timeout, nullptr) <= 0) continue;
        now = Clock::now();
        if (fds[0].revents & POLLIN) accept();
        for (std::size_t k = 0; k < open.size() && 1 + 2 * k + 1 < fds.size(); ++k) {
            TConnection& c = *open[k];
            for (int w = 0; w < 2; ++w) {
                const short events = fds[1 + 2 * k + std::size_t(w)].revents;
                TWay& from = way(c, w);
                // The receiver of the other way has room again.
                if (events & POLLOUT) way(c, 1 - w).blocked = false;
                if (events & POLLERR) c.broken = true;
                if (events & (POLLIN | POLLHUP) && canRead(from)) read(c, w, now);
            }
        }
    }
}

} // namespace testsupport
