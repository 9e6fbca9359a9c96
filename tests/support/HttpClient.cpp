#include "tests/support/HttpClient.h"

#include <chrono>
#include <cstdlib>

namespace httpclient {

namespace {

std::string Lower(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return s;
}

} // namespace

int HttpReply::Status() const {
    const std::size_t blank = statusLine.find(' ');
    return blank == std::string::npos ? 0 : std::atoi(statusLine.c_str() + blank + 1);
}

std::string HttpReply::Header(const std::string& name) const {
    const std::string prefix = Lower(name) + ":";
    for (const std::string& h : headers)
        if (Lower(h).starts_with(prefix)) {
            std::string value = h.substr(prefix.size());
            while (!value.empty() && value.front() == ' ')
                value.erase(0, 1);
            return value;
        }
    return "";
}

HttpReply ReadReply(loopback::TPeer& peer, int timeoutMs) {
    HttpReply reply;
    peer.ReadUntil("\r\n\r\n", timeoutMs);
    std::string& in = peer.received;
    const std::size_t headEnd = in.find("\r\n\r\n");
    if (headEnd == std::string::npos) return reply;
    std::size_t at = 0;
    for (std::size_t end; (end = in.find("\r\n", at)) <= headEnd; at = end + 2) {
        if (at == 0)
            reply.statusLine = in.substr(0, end);
        else
            reply.headers.push_back(in.substr(at, end - at));
    }
    const std::size_t length = std::size_t(std::atoll(reply.Header("Content-length").c_str()));
    const std::size_t bodyStart = headEnd + 4;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (in.size() < bodyStart + length && std::chrono::steady_clock::now() < deadline)
        if (!peer.ReadMore(50)) break;
    reply.complete = in.size() >= bodyStart + length;
    reply.body = in.substr(bodyStart, length);
    in.erase(0, std::min(in.size(), bodyStart + length));
    return reply;
}

HttpReply Request(loopback::TPeer& peer, const std::string& method, const std::string& uri, int timeoutMs) {
    peer.Send(method + " " + uri + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
    return ReadReply(peer, timeoutMs);
}

HttpReply Get(int port, const std::string& uri) {
    loopback::TPeer peer;
    if (!peer.Connect(port)) return {};
    return Request(peer, "GET", uri);
}

bool ReadToEnd(loopback::TPeer& peer, int timeoutMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return false;
        if (!peer.ReadMore(int(left.count()))) return true;
    }
}

} // namespace httpclient
