#pragma once

#include "platform/uBlockSocket.h"
#include "platform/uLangText.h"

#include <atomic>
#include <chrono>
#include <cstddef>
#include <mutex>
#include <string>
#include <string_view>

// A small plain-HTTP/1.1 client over one blocking socket, used by one thread at a time; it keeps
// its connection open between requests when the server allows. Only http addresses are
// requested (IPv4 or a host name), never through a proxy, and redirects are not followed.
//
// What it reads is bounded: the status line and each header line at most 8 KiB, at most 100
// header lines; a response beyond that, a folded header line or a broken body fails the request.
//
// Abort may be called from any thread: the running request and every later one fail at once,
// a host name's lookup included (see TNameLookup).
class THTTPSend {
public:
    // Keeps at most the first keptBytes of each response body.
    explicit THTTPSend(std::size_t keptBytes);
    THTTPSend(const THTTPSend&) = delete;
    THTTPSend& operator=(const THTTPSend&) = delete;

    // Sent as Basic authentication with every request when user is not empty; without a user,
    // credentials written in the address are sent.
    void SetCredentials(std::string_view user, std::string_view password);

    // Each is true when a response of any status came within timeoutMs (name lookup, connect,
    // send and receive together); a time-out of 0 or less has run out before the request starts,
    // so nothing is requested.
    bool Get(const std::string& url, int timeoutMs);
    // The body goes out exactly as given, as "text/html".
    bool Post(const std::string& url, std::string_view body, int timeoutMs);

    // The kept start of the last response body; empty after a failed request.
    const std::string& Response() const { return response; }
    // Why the last request got no response, in the program's words or, where the system gave a
    // reason, the system's; never naming the address or its credentials. Empty after a request
    // that got one.
    const TLangText& ErrorText() const { return errorText; }

    void Abort();
    bool Aborted() const { return aborted.load(); }

private:
    using TClock = std::chrono::steady_clock;

    bool Request(const std::string& url, std::string_view method, std::string_view body, int timeoutMs);
    bool Open(const std::string& host, const std::string& port, TClock::time_point deadline);
    void Drop();

    const std::size_t keptBytes;
    std::string user;
    std::string password;
    std::string response;
    TLangText errorText;
    std::atomic<bool> aborted{false};
    // "host:port" of the connection kept open, empty when there is none.
    std::string connectedTo;
    // Opened and closed only under the lock, so that Abort never shuts down a reused number.
    TTCPBlockSocket socket;
    std::mutex socketLock;
};
