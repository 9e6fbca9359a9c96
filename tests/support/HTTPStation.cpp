/*
 * Serves HTTP/1.1 on a loopback port from its own thread, one connection at a time. Run accepts
 * with a short wait and hands each connection to Serve. Serve parses requests off the peer's
 * received bytes, asks the answer callback for a reply, records the request under the lock, and
 * then writes or withholds the reply. Requests and RequestCount read the records under the same
 * lock from other threads.
 */
#include "tests/support/HTTPStation.h"

#include <strings.h>

#include <charconv>

namespace loopback {

namespace {

// Every wait lasts at most this long, so a stop request is seen within about that time.
constexpr int PollMs = 20;

// 200 and 404 get their own reason phrase; any other status gets "Status".
std::string_view StatusText(int status) {
    return status == 200 ? "OK" : status == 404 ? "Not Found" : "Status";
}

// Parses the head (request line and header lines, without the blank line).
THTTPRequest ParseHead(std::string_view head) {
    THTTPRequest request;
    std::size_t lineEnd = head.find("\r\n");
    const std::string_view requestLine = head.substr(0, lineEnd);
    const std::size_t space = requestLine.find(' ');
    request.Method = requestLine.substr(0, space);
    const std::size_t targetEnd = requestLine.find(' ', space + 1);
    request.Target = requestLine.substr(space + 1, targetEnd - space - 1);
    while (lineEnd != std::string_view::npos) {
        const std::size_t start = lineEnd + 2;
        lineEnd = head.find("\r\n", start);
        const std::string_view line = head.substr(start, lineEnd - start);
        const std::size_t colon = line.find(':');
        if (colon == std::string_view::npos) continue;
        std::string_view value = line.substr(colon + 1);
        while (!value.empty() && value.front() == ' ')
            value.remove_prefix(1);
        request.Headers.emplace_back(line.substr(0, colon), value);
    }
    return request;
}

} // namespace

// Equal sizes plus a case-insensitive compare match the whole name, so "content-length" finds
// "Content-Length" but "Content" does not.
bool THTTPRequest::HasHeader(std::string_view name) const {
    for (const auto& [key, value] : Headers)
        if (key.size() == name.size() && ::strncasecmp(key.data(), name.data(), name.size()) == 0)
            return true;
    return false;
}

std::string THTTPRequest::Header(std::string_view name) const {
    for (const auto& [key, value] : Headers)
        if (key.size() == name.size() && ::strncasecmp(key.data(), name.data(), name.size()) == 0)
            return value;
    return {};
}

// FreePort's port may be taken before Listen binds it, so this retries with another; the thread
// starts only once port and listener are set.
THTTPStation::THTTPStation(TAnswer answer) : answer(std::move(answer)) {
    do
        port = FreePort();
    while (!listener.Listen(port));
    thread = std::jthread([this](std::stop_token stop) { Run(stop); });
}

std::string THTTPStation::Url(std::string_view path) const {
    return "http://127.0.0.1:" + std::to_string(port) + std::string(path);
}

std::vector<THTTPRequest> THTTPStation::Requests() {
    std::lock_guard guard(lock);
    return requests;
}

std::size_t THTTPStation::RequestCount() {
    std::lock_guard guard(lock);
    return requests.size();
}

void THTTPStation::Run(std::stop_token stop) {
    while (!stop.stop_requested()) {
        TPeer peer = listener.Accept(PollMs);
        if (peer.IsOpen()) Serve(stop, peer);
    }
}

void THTTPStation::Serve(std::stop_token stop, TPeer& peer) {
    while (!stop.stop_requested()) {
        std::size_t headEnd;
        while ((headEnd = peer.received.find("\r\n\r\n")) == std::string::npos)
            if (stop.stop_requested() || !peer.ReadMore(PollMs)) return;
        THTTPRequest request = ParseHead(std::string_view(peer.received).substr(0, headEnd));
        const std::string length = request.Header("Content-Length");
        std::size_t bodySize = 0;
        // A missing or non-numeric Content-Length leaves bodySize 0, since from_chars writes
        // nothing on failure.
        std::from_chars(length.data(), length.data() + length.size(), bodySize);
        // Example: a head ending at 50 with Content-Length 10 gives end 64; any bytes past end
        // stay in received for the next request.
        const std::size_t end = headEnd + 4 + bodySize;
        while (peer.received.size() < end)
            if (stop.stop_requested() || !peer.ReadMore(PollMs)) return;
        request.Body = peer.received.substr(headEnd + 4, bodySize);
        peer.received.erase(0, end);

        const THTTPReply reply = answer ? answer(request) : THTTPReply{};
        {
            std::lock_guard guard(lock);
            requests.push_back(std::move(request));
        }
        if (reply.Stall) {
            // Keeps reading only to notice the client's close or a stop, then drops the
            // connection.
            while (!stop.stop_requested() && peer.ReadMore(PollMs)) {
            }
            return;
        }
        peer.Send("HTTP/1.1 " + std::to_string(reply.Status) + " " + std::string(StatusText(reply.Status)) +
                  "\r\nContent-Type: text/plain\r\nContent-Length: " + std::to_string(reply.Body.size()) +
                  "\r\n\r\n" + reply.Body);
        if (reply.Close) return;
    }
}

} // namespace loopback
