#pragma once

#include <cstddef>
#include <string>
#include <vector>

// What the web visualisation's server accepts. A connection that goes beyond any of these is
// closed without a reply.
constexpr std::size_t HttpMaxLineLength = 8 * 1024; // request line and each header line
constexpr int HttpMaxHeaderLines = 100;
// The request line and the header lines together, without their line ends.
constexpr std::size_t HttpMaxHeadLength = 32 * 1024;
constexpr std::size_t HttpMaxBodyLength = 64 * 1024;

// One request as a connection sent it.
struct THttpRequest {
    std::string Method;
    std::string Uri;
    // Empty for a request line without one (the old form without headers).
    std::string Protocol;
    std::vector<std::string> Headers;
    std::string Body;
    // The connection ends after the reply: HTTP/1.0 or "Connection: close".
    bool Close = false;

    bool operator==(const THttpRequest&) const = default;
};

// Reads the requests of one connection out of the bytes received, without any socket of its own:
// the connection appends what arrives and asks again until a request is whole or refused.
class THttpRequestReader {
public:
    enum class TResult { NeedMore, Request, Refused };

    // Takes complete lines and the body from the front of input. Request: Request() holds it, and
    // the next call starts on the next request. Refused: a limit or the request's form was
    // broken (or the connection sent an empty request line); the connection must end.
    TResult Read(std::string& input);
    THttpRequest& Request() { return request; }

private:
    enum class TStep { RequestLine, Headers, Body };

    // The next line without its line end; false when it is not whole yet or refused is set.
    bool NextLine(std::string& input, std::string& line);

    THttpRequest request;
    TStep step = TStep::RequestLine;
    long long contentLength = -1;
    std::size_t headLength = 0;
    // How much of the input holds no line end, so that a line arriving in many blocks is searched once.
    std::size_t searched = 0;
    bool refused = false;
};
