#pragma once

#include "interfaces/uPortThread.h"
#include "platform/uBlockSocket.h"
#include "webvisu/uHTTPRequest.h"

#include <atomic>
#include <chrono>
#include <cstddef>
#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class TClientThreadData;
class THttpServerThread;

constexpr int HttpMaxConnections = 32;
// How long an idle keep-alive connection lives, and how long a request's head and body may take
// to arrive from its first byte.
constexpr int HttpClientTimeoutMs = 10000;

// Answers one request on a connection's thread. On entry the header list holds the request's
// header lines, the reply body is empty and the status is 404; the handler leaves in the list
// exactly the header lines to send, writes the reply body and sets the status.
using THttpRequestHandler = std::function<void(
    const std::string& method, const std::string& uri, std::vector<std::string>& headers,
    TClientThreadData* client, const std::string& requestBody, std::string& replyBody, int& status)>;

// One accepted connection: reads requests and writes replies until the peer closes, an HTTP/1.0
// request or "Connection: close" was answered, a request is not whole in time, a limit is broken,
// the server stops, or the server takes its slot while it is idle. Its waits are cut into 200 ms
// steps so that a stop request ends them.
class THttpClientServeThread final : public TPortThread {
public:
    THttpClientServeThread(int handle, THttpServerThread& server);
    ~THttpClientServeThread() override;

    // Ends a wait on the socket now; the server's stop calls it after Terminate.
    void Wake() { Socket.Shutdown(); }
    // Server's thread: ends the connection if it is waiting for the first byte of a request
    // (after its accept or its last answer); false when it is busy with one.
    bool Evict();
    // Idle, and no byte of a next request waits unread.
    bool IsIdle() const { return state.load() == Idle && !Socket.CanRead(0); }
    // Since when it waits for a request; only meaningful while it does.
    std::chrono::steady_clock::time_point IdleSince() const;

    // Set by the server's new-connection routine before the thread starts.
    std::unique_ptr<TClientThreadData> Client;
    TTCPBlockSocket Socket;

private:
    void Execute() override;
    // One request read and answered; false when the connection ends.
    bool ServeRequest();
    // Waits until more bytes arrived and appends them to the input; false on an error, the
    // connection's end, the deadline or a stop.
    bool Receive(std::chrono::steady_clock::time_point deadline);

    // The first byte of a request makes an idle connection busy; false when it was evicted.
    bool BecomeBusy();

    enum TState : int { Busy, Idle, Evicted };

    THttpServerThread& server;
    std::atomic<int> state{Busy};
    std::atomic<std::chrono::steady_clock::rep> idleSince{0};
    // Bytes received but not yet used.
    std::string input;
    THttpRequestReader reader;
    std::string replyBody;
};

// The web visualisation's HTTP/1.0 and 1.1 server: it listens, accepts, and runs one
// THttpClientServeThread per connection, at most HttpMaxConnections at once. When all are taken,
// the connection idle the longest gives its slot to a new one; with none idle, the new one is
// closed at once. Created and ended
// on the main thread; the routines run on the server's thread (OnNewClient) and on the connection
// threads (OnRequest).
class THttpServerThread final : public TPortThread {
public:
    THttpServerThread();
    ~THttpServerThread() override;

    // Binds and listens, then starts the thread: 0, or the socket layer's code when the address
    // or port cannot be had.
    int Listen();
    // Stops accepting, ends every connection within about a second and frees the server.
    static void StopAndFree(std::unique_ptr<THttpServerThread>& server);

    bool Running() const { return running.load(); }
    // The connections being served.
    int ConnectionCount() const { return connections.load(); }
    int LocalPort() const { return listener.LocalPort(); }

    std::string ip = "0.0.0.0";
    std::string port = "80";
    int ClientTimeoutMs = HttpClientTimeoutMs;
    // Without a request routine, or on a connection without a client record, every request gets
    // the default page.
    THttpRequestHandler OnRequest;
    std::function<void(THttpClientServeThread&)> OnNewClient;

private:
    friend class THttpClientServeThread;

    void Execute() override;
    void Accept();
    // Ends the connection idle the longest and waits for its end; false when none is idle.
    bool EvictIdleClient();
    void FreeEndedClients();
    // Ends every connection: stop flags and wake-ups first, then at most a second's wait, then
    // freeing them.
    void StopClients();

    TTCPBlockSocket listener;
    std::atomic<bool> running{false};
    std::atomic<int> connections{0};
    // Used by the server's thread while it runs, by StopClients after it has ended.
    std::vector<std::unique_ptr<THttpClientServeThread>> clients;
};

// The answer to a request when no handler is installed: a small page naming the (escaped) URI
// for GET, status 504 without a body for any other method.
int DefaultPage(const std::string& method, const std::string& uri, std::vector<std::string>& headers,
                std::string& replyBody);

// The time in the form of RFC 822 with English names and the local offset, for example
// "Tue, 05 Nov 2024 08:12:31 +0100".
std::string Rfc822DateTime(std::time_t when);

// The text with &, <, >, " and ' written as HTML entities.
std::string HtmlEscape(const std::string& text);
