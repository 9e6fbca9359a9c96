/*
 * Plays a browser's side of HTTP/1.1 over a loopback TPeer. Requests go out with a Host header and
 * no body. ReadHead splits the head off peer.received into the reply, and TakeBody then cuts the
 * Content-length bytes out, leaving later bytes for the next read. ReadReply waits against fixed
 * deadlines, while ReadReplyWhileMoving waits as long as bytes keep arriving.
 */
#include "tests/support/HttpClient.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>
#include <chrono>
#include <cstdlib>

namespace httpclient {

namespace {

// Only ASCII letters change, which is enough for header names.
std::string Lower(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return s;
}

// The head at the start of in, read into the reply: where the body starts, or npos (and nothing
// read) while the head has not come whole.
std::size_t ReadHead(const std::string& in, HttpReply& reply) {
    const std::size_t headEnd = in.find("\r\n\r\n");
    if (headEnd == std::string::npos) return headEnd;
    std::size_t at = 0;
    for (std::size_t end; (end = in.find("\r\n", at)) <= headEnd; at = end + 2) {
        if (at == 0)
            reply.statusLine = in.substr(0, end);
        else
            reply.headers.push_back(in.substr(at, end - at));
    }
    return headEnd + 4;
}

std::size_t BodyLength(const HttpReply& reply) {
    return std::size_t(std::atoll(reply.Header("Content-length").c_str()));
}

// Takes the answer out of in: its body, as much of it as came, and whether it came whole.
void TakeBody(std::string& in, std::size_t bodyStart, HttpReply& reply) {
    const std::size_t length = BodyLength(reply);
    reply.complete = in.size() >= bodyStart + length;
    reply.body = in.substr(bodyStart, length);
    in.erase(0, std::min(in.size(), bodyStart + length));
}

// Reads one answer while its bytes keep coming.
HttpReply ReadReplyWhileMoving(loopback::TPeer& peer, int idleMs, const std::function<bool()>& stopped) {
    using Clock = std::chrono::steady_clock;
    HttpReply reply;
    std::string& in = peer.received;
    std::size_t bodyStart = std::string::npos;
    // The idle clock restarts only when a read adds bytes; a read that times out empty leaves it
    // running, and a close ends the loop at once.
    for (Clock::time_point lastByte = Clock::now();;) {
        if (bodyStart == std::string::npos) bodyStart = ReadHead(in, reply);
        if (bodyStart != std::string::npos && in.size() >= bodyStart + BodyLength(reply)) break;
        if (stopped() || Clock::now() - lastByte > std::chrono::milliseconds(idleMs)) break;
        const std::size_t before = in.size();
        if (!peer.ReadMore(50)) break;
        if (in.size() > before) lastByte = Clock::now();
    }
    // If the head never came whole, the reply stays empty and received keeps what came.
    if (bodyStart != std::string::npos) TakeBody(in, bodyStart, reply);
    return reply;
}

bool SendRequest(loopback::TPeer& peer, const std::string& method, const std::string& uri) {
    return peer.Send(method + " " + uri + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
}

} // namespace

// "HTTP/1.1 404 Not Found" gives 404; a line without a space, such as the empty one of a failed
// read, gives 0.
int HttpReply::Status() const {
    const std::size_t blank = statusLine.find(' ');
    return blank == std::string::npos ? 0 : std::atoi(statusLine.c_str() + blank + 1);
}

// The lowered name plus a colon must begin the lowered line, so a space before the colon does not
// match.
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

// The head gets timeoutMs and the body a fresh timeoutMs after it, so one reply can take up to
// twice that.
HttpReply ReadReply(loopback::TPeer& peer, int timeoutMs) {
    HttpReply reply;
    peer.ReadUntil("\r\n\r\n", timeoutMs);
    const std::size_t bodyStart = ReadHead(peer.received, reply);
    if (bodyStart == std::string::npos) return reply;
    const std::size_t end = bodyStart + BodyLength(reply);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (peer.received.size() < end && std::chrono::steady_clock::now() < deadline)
        if (!peer.ReadMore(50)) break;
    TakeBody(peer.received, bodyStart, reply);
    return reply;
}

HttpReply Request(loopback::TPeer& peer, const std::string& method, const std::string& uri, int timeoutMs) {
    SendRequest(peer, method, uri);
    return ReadReply(peer, timeoutMs);
}

HttpReply LoadPicture(loopback::TPeer& peer, const std::string& uri, int idleMs,
                      const std::function<bool()>& stopped) {
    if (!SendRequest(peer, "GET", uri)) return {};
    return ReadReplyWhileMoving(peer, idleMs, stopped);
}

// The peer closes when it goes out of scope, so each call uses a connection of its own.
HttpReply Get(int port, const std::string& uri) {
    loopback::TPeer peer;
    if (!peer.Connect(port)) return {};
    return Request(peer, "GET", uri);
}

// ReadMore fails only on close, which gives true; bytes arriving meanwhile are kept in received.
bool ReadToEnd(loopback::TPeer& peer, int timeoutMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return false;
        if (!peer.ReadMore(int(left.count()))) return true;
    }
}

QJsonObject Json(const HttpReply& reply) {
    return QJsonDocument::fromJson(QByteArray::fromStdString(reply.body)).object();
}

// The first line is the JSON, and "b" gives, in order, the byte lengths of the pictures that
// follow, one per element of "d". Example: two elements, b [3, 5] and the JSON line plus 8 bytes
// give pictures of 3 and 5 bytes; a byte left over or a length past the end gives an empty
// PollReply.
PollReply ReadPoll(const HttpReply& reply) {
    const std::size_t end = reply.body.find('\n');
    PollReply poll;
    poll.json = QJsonDocument::fromJson(QByteArray::fromStdString(reply.body.substr(0, end))).object();
    const QJsonArray named = poll.json["d"].toArray();
    poll.pictures.resize(std::size_t(named.size()));
    // Without a newline there is no binary part, and every picture stays "".
    if (end == std::string::npos) return poll;
    const QJsonArray lengths = poll.json["b"].toArray();
    std::size_t at = end + 1;
    for (qsizetype k = 0; k < lengths.size() && k < named.size(); ++k) {
        const auto length = std::size_t(lengths[k].toDouble());
        if (at + length > reply.body.size()) return {};
        poll.pictures[std::size_t(k)] = reply.body.substr(at, length);
        at += length;
    }
    if (at != reply.body.size() || lengths.size() != named.size()) return {};
    return poll;
}

} // namespace httpclient
