#pragma once

#include "interfaces/uPortThread.h"
#include "platform/uBlockSocket.h"

#include <atomic>
#include <cstddef>
#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class TClientThreadData;
class THttpServerThread;

// What the server accepts. A connection that goes beyond any of these is closed without a reply.
constexpr std::size_t HttpMaxLineLength = 8 * 1024; // request line and each header line
constexpr int HttpMaxHeaderLines = 100;
constexpr std::size_t HttpMaxBodyLength = 64 * 1024;
constexpr int HttpMaxConnections = 32;
// How long a read on a connection may wait, so also how long an idle keep-alive connection lives.
constexpr int HttpClientTimeoutMs = 10000;

// Answers one request on a connection's thread. On entry the header list holds the request's
// header lines, the reply body is empty and the status is 404; the handler leaves in the list
// exactly the header lines to send, writes the reply body and sets the status.
using THttpRequestHandler = std::function<void(
    const std::string& method, const std::string& uri, std::vector<std::string>& headers,
    TClientThreadData* client, const std::string& requestBody, std::string& replyBody, int& status)>;

// One accepted connection: reads requests and writes replies until the peer closes, an HTTP/1.0
// request or "Connection: close" was answered, a read times out, a limit is broken or the server
// stops. Its waits are cut into 200 ms steps so that a stop request ends them.
class THttpClientServeThread final : public TPortThread {
public:
    THttpClientServeThread(int handle, THttpServerThread& server);
    ~THttpClientServeThread() override;

    // Ends a wait on the socket now; the server's stop calls it after Terminate.
    void Wake() { Socket.Shutdown(); }

    // Set by the server's new-connection routine before the thread starts.
    std::unique_ptr<TClientThreadData> Client;
    TTCPBlockSocket Socket;

private:
    void Execute() override;
    // One request read and answered; false when the connection ends.
    bool ServeRequest();
    // The next line without its line end, waiting at most the client time-out; false on a read
    // error, a time-out or a line longer than the limit.
    bool ReadLine(std::string& line);
    // Exactly n bytes of body; false when they did not come in time.
    bool ReadBody(std::size_t n, std::string& body);
    // Waits until more bytes arrived and appends them to the input; false on an error, the
    // connection's end, the deadline or a stop.
    bool Receive(std::chrono::steady_clock::time_point deadline);

    THttpServerThread& server;
    // Bytes received but not yet used.
    std::string input;
    std::vector<std::string> headers;
    std::string requestBody;
    std::string replyBody;
};

// The web visualisation's HTTP/1.0 and 1.1 server: it listens, accepts, and runs one
// THttpClientServeThread per connection, at most HttpMaxConnections at once. Created and ended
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
