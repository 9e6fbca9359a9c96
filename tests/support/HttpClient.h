#pragma once

#include "tests/support/LoopbackPeer.h"

#include <QJsonObject>

#include <functional>
#include <string>
#include <vector>

namespace httpclient {

// One answer of the server as a browser reads it.
struct HttpReply {
    std::string statusLine;
    std::vector<std::string> headers;
    std::string body;
    // The head and as many body bytes as Content-length names arrived.
    bool complete = false;

    int Status() const;
    // The value of the first header with this name (compared without regard to case), or "".
    std::string Header(const std::string& name) const;
};

// The answer's body as a JSON object; empty when it is none.
QJsonObject Json(const HttpReply& reply);

// A poll's answer with the pictures inside (&i=1): its JSON, and by element it names, the bytes of
// its picture, "" for one not inside (fetched from /img/). An answer of JSON alone, as a server
// gives that puts no pictures inside, has none inside; one whose parts do not add up is empty.
struct PollReply {
    QJsonObject json;
    std::vector<std::string> pictures;
};
PollReply ReadPoll(const HttpReply& reply);

// Reads one answer from the peer and takes it out of what the peer received.
HttpReply ReadReply(loopback::TPeer& peer, int timeoutMs = 3000);
// Sends a request without a body (HTTP/1.1) and reads its answer.
HttpReply Request(loopback::TPeer& peer, const std::string& method, const std::string& uri,
                  int timeoutMs = 3000);
// GET of the URI, its answer read as a browser loads a picture: however long it takes while its
// bytes keep coming; given up once none has come for idleMs, or when stopped() turns true.
HttpReply LoadPicture(loopback::TPeer& peer, const std::string& uri, int idleMs,
                      const std::function<bool()>& stopped);
// GET of the URI on a new connection to 127.0.0.1:port.
HttpReply Get(int port, const std::string& uri);

// Reads until the server ends the connection; false when it is still open after the time.
bool ReadToEnd(loopback::TPeer& peer, int timeoutMs = 3000);

} // namespace httpclient
