#pragma once

#include "tests/support/LoopbackPeer.h"

#include <functional>
#include <mutex>
#include <stop_token>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace loopback {

struct THTTPRequest {
    std::string Method;
    std::string Target;
    std::vector<std::pair<std::string, std::string>> Headers;
    std::string Body;

    bool HasHeader(std::string_view name) const;
    // The value of the first header of that name (in any case), or empty.
    std::string Header(std::string_view name) const;
};

struct THTTPReply {
    int Status = 200;
    std::string Body;
    // Never answer: wait until the client gives up.
    bool Stall = false;
    // End the connection after the answer.
    bool Close = false;
};

// A remote station's HTTP/1.1 server on loopback, on a thread of its own: one connection at a
// time, kept open between requests. It records every request and answers it as told.
class THTTPStation {
public:
    using TAnswer = std::function<THTTPReply(const THTTPRequest&)>;

    // answer runs on the station's thread; without one every request gets an empty 200.
    explicit THTTPStation(TAnswer answer = {});

    int Port() const { return port; }
    // http://127.0.0.1:port + path
    std::string Url(std::string_view path = "/") const;
    std::vector<THTTPRequest> Requests();
    std::size_t RequestCount();

private:
    void Run(std::stop_token stop);
    void Serve(std::stop_token stop, TPeer& peer);

    TAnswer answer;
    TListener listener;
    int port = 0;
    std::mutex lock;
    std::vector<THTTPRequest> requests;
    std::jthread thread;
};

} // namespace loopback
