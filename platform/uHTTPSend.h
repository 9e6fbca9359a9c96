#pragma once

#include <atomic>
#include <cstddef>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

struct curl_slist;

// Starts libcurl for the whole program. Called once at start-up, before any thread exists.
void InitHTTPClient();

// A plain-HTTP client over one libcurl easy handle, used by one thread at a time; it keeps its
// connection open between requests when the server allows. Only http addresses are requested,
// never through a proxy, and redirects are not followed.
//
// Abort may be called from any thread: the running request and every later one fail at once.
class THTTPSend {
public:
    // Keeps at most the first keptBytes of each response body.
    explicit THTTPSend(std::size_t keptBytes);
    ~THTTPSend();
    THTTPSend(const THTTPSend&) = delete;
    THTTPSend& operator=(const THTTPSend&) = delete;

    // Sent as Basic authentication with every request when user is not empty.
    void SetCredentials(std::string_view user, std::string_view password);

    // Each is true when a response of any status came within timeoutMs; a time-out of 0 or less
    // has run out before the request starts, so nothing is requested.
    bool Get(const std::string& url, int timeoutMs);
    // The body goes out exactly as given, as "text/html".
    bool Post(const std::string& url, std::string_view body, int timeoutMs);

    // The kept start of the last response body.
    const std::string& Response() const { return response; }
    // Why the last request got no response; empty after one that did.
    const std::string& ErrorText() const { return errorText; }

    void Abort();
    bool Aborted() const { return aborted.load(); }

private:
    // libcurl's callbacks into this client.
    struct TCallbacks;

    // Sets the options every request shares; false when there is no handle or it was aborted.
    bool Prepare(const std::string& url, int timeoutMs);
    bool Perform();

    void* curl;
    curl_slist* postHeaders = nullptr;
    const std::size_t keptBytes;
    std::string user;
    std::string password;
    std::string response;
    std::string errorText;
    std::atomic<bool> aborted{false};
    // The sockets libcurl has open; Abort shuts them down so that a waiting request wakes at
    // once. They are opened and closed only under the lock, so a shut-down number is never reused.
    std::mutex socketsLock;
    std::vector<int> sockets;
};
