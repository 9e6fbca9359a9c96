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
// the server stops, or the server takes its slot while it waits for a request. Its waits are cut
// into 200 ms steps so that a stop request ends them.
class THttpClientServeThread final : public TPortThread {
public:
    THttpClientServeThread(int handle, THttpServerThread& server);
    ~THttpClientServeThread() override;

    // Ends a wait on the socket now; the server's stop calls it after Terminate.
    void Wake() { Socket.Shutdown(); }
    // Server's thread: ends the connection if it is still waiting for a whole request (after its
    // accept or its last answer); false once one is being answered.
    bool Evict();
    bool IsWaiting() const { return state.load() == Waiting; }
    // Since when it waits for a request, that is since its accept or its last answer; only
    // meaningful while it does.
    std::chrono::steady_clock::time_point WaitingSince() const;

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

    enum TState : int { Waiting, Answering, Evicted };

    THttpServerThread& server;
    std::atomic<int> state{Waiting};
    std::atomic<std::chrono::steady_clock::rep> waitingSince{0};
    // Bytes received but not yet used.
    std::string input;
    THttpRequestReader reader;
    std::string replyBody;
};

// The web visualisation's HTTP/1.0 and 1.1 server: it listens, accepts, and runs one
// THttpClientServeThread per connection, at most HttpMaxConnections at once. When all are taken,
// the connection that has waited longest for a whole request (idle, or with its head or body
// still arriving) gives its slot to the new one, so that clients that send slowly or not at all
// cannot keep a browser out. When every one is answering a request, the new one is answered
// "503" and closed. Created and ended on the main thread; the routines run on the server's
// thread (OnNewClient) and on the connection threads (OnRequest).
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

    // A connection refused with "503", kept until its peer has closed or for a short while.
    struct TRefused {
        std::unique_ptr<TTCPBlockSocket> Socket;
        std::chrono::steady_clock::time_point Until;
    };

    void Execute() override;
    void Accept();
    // Ends the connection that has waited longest for a request and waits for its end; false
    // when every one is answering a request.
    bool EvictLongestWaiting();
    void Refuse(int handle);
    // Reads and drops what the refused connections sent; closes those whose peer has closed or
    // whose time is up.
    void DrainRefused();
    void FreeEndedClients();
    // Ends every connection: stop flags and wake-ups first, then at most a second's wait, then
    // freeing them.
    void StopClients();

    TTCPBlockSocket listener;
    std::atomic<bool> running{false};
    std::atomic<int> connections{0};
    // Used by the server's thread while it runs, by StopClients after it has ended.
    std::vector<std::unique_ptr<THttpClientServeThread>> clients;
    // Used by the server's thread only.
    std::vector<TRefused> refused;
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
