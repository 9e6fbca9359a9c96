#pragma once

#include "interfaces/uPortThread.h"
#include "platform/uBlockSocket.h"
#include "platform/uSocketPoll.h"
#include "webvisu/uHTTPRequest.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <ctime>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class TClientThreadData;
class THttpServerThread;

// Threads that answer requests; a connection takes one only once its whole request has arrived.
constexpr int HttpAnsweringThreads = 8;
// Connections held at once. A newcomer beyond it takes the place of the one that has waited
// longest for a whole request.
constexpr int HttpMaxConnections = 512;
// How long an idle keep-alive connection lives, how long a request's head and body may take to
// arrive from its first byte, and how long the peer may take to read a whole answer.
constexpr int HttpClientTimeoutMs = 10000;
// Answer bytes waiting for their peers to read them, together. While more wait, no further request
// is answered, and an answer that has waited HttpStalledAnswerMs gives way: its connection ends.
constexpr std::size_t HttpPendingAnswerBytes = std::size_t(32) << 20;
constexpr int HttpStalledAnswerMs = 1000;

// Answers one request on an answering thread. On entry the header list holds the request's
// header lines, the reply body is empty and the status is 404; the handler leaves in the list
// exactly the header lines to send, writes the reply body and sets the status.
using THttpRequestHandler = std::function<void(
    const std::string& method, const std::string& uri, std::vector<std::string>& headers,
    TClientThreadData* client, const std::string& requestBody, std::string& replyBody, int& status)>;

// One accepted connection, from its accept to its end: the request being read, the answer being
// sent, and the store's record of it.
class THttpConnection {
public:
    explicit THttpConnection(int handle);
    // Closed without linger, so what the peer has not read yet still reaches it.
    ~THttpConnection();
    THttpConnection(const THttpConnection&) = delete;
    THttpConnection& operator=(const THttpConnection&) = delete;

    // Set by the server's new-connection routine; handed to every request's handler.
    std::unique_ptr<TClientThreadData> Client;
    TTCPBlockSocket Socket;

private:
    friend class THttpServerThread;
    friend class THttpClientServeThread;
    using Clock = std::chrono::steady_clock;

    // Reading: the server's thread reads the next request. Queued: the request is whole and
    // waits for an answering thread. Answering: an answering thread has it. Sending: the server's
    // thread sends what the answering thread could not. Ended: closed, freed on the server's next pass.
    enum class TState { Reading, Queued, Answering, Sending, Ended };

    TState state = TState::Reading;
    // Bytes received but not yet used.
    std::string input;
    THttpRequestReader reader;
    // The answer and how much of it is sent.
    std::string answer;
    std::size_t sent = 0;
    bool closeAfterAnswer = false;
    bool broken = false;
    // Reading: bytes of the next request have come (the reader may have used them already).
    bool begun = false;
    // Accepted in this pass of the server's thread, so not yet read once: it keeps its place at
    // the connection limit until it has been.
    bool unread = true;
    // Reading: since the accept or the last answer, the time of the connection's wait for a
    // request. Answering: when the answering thread sent what went at once. Sending: when the
    // rest was handed to the server's thread.
    Clock::time_point since;
    // Reading: the whole request, or the first byte of one, must come by then; sending: the
    // whole answer must have been taken.
    Clock::time_point deadline;
};

// One of the server's answering threads: takes connections whose request is whole, runs the
// request routine, and sends what the connection takes at once; the server's thread sends the rest.
class THttpClientServeThread final : public TPortThread {
public:
    explicit THttpClientServeThread(THttpServerThread& server) : server(server) {}
    ~THttpClientServeThread() override { Stop(); }

private:
    void Execute() override;
    void Answer(THttpConnection& connection);

    THttpServerThread& server;
    std::string replyBody;
};

// The web visualisation's HTTP/1.0 and 1.1 server. Its thread accepts, reads every connection's
// requests and sends the answers that did not go out at once, all in one wait on every socket;
// the answering threads (HttpAnsweringThreads) answer the requests that are whole, oldest first.
// So a connection that sends slowly, or reads its answers slowly or not at all, holds no thread
// and keeps no other connection from being answered. What peers can make it hold is bounded: at
// most MaxConnections connections, each with one request inside the reader's limits and one
// answer, the answers waiting for their peers about PendingAnswerBytes together, and a fixed set
// of threads. Created and ended on the main thread; the routines run on the server's thread
// (OnNewClient) and on the answering threads (OnRequest).
class THttpServerThread final : public TPortThread {
public:
    THttpServerThread();
    ~THttpServerThread() override;

    // Binds and listens, then starts the threads: 0, or the socket layer's code when the address
    // or port cannot be had.
    int Listen();
    // Stops accepting, ends every connection within about a second and frees the server.
    static void StopAndFree(std::unique_ptr<THttpServerThread>& server);

    bool Running() const { return running.load(); }
    // The connections held.
    int ConnectionCount() const { return connectionCount.load(); }
    int LocalPort() const { return listener.LocalPort(); }

    std::string ip = "0.0.0.0";
    std::string port = "80";
    int ClientTimeoutMs = HttpClientTimeoutMs;
    // Lowered by tests to reach the limits with few peers.
    int MaxConnections = HttpMaxConnections;
    std::size_t PendingAnswerBytes = HttpPendingAnswerBytes;
    // Without a request routine, or on a connection without a client record, every request gets
    // the default page.
    THttpRequestHandler OnRequest;
    std::function<void(THttpConnection&)> OnNewClient;

private:
    friend class THttpClientServeThread;
    using Clock = std::chrono::steady_clock;

    void Execute() override;
    void Accept(Clock::time_point now);
    // At the connection limit: ends the connection that has waited longest for a whole request,
    // else the one whose answer has waited longest for its peer; false when every one is answered
    // or not yet read.
    bool MakeRoom();
    void Receive(THttpConnection& connection, Clock::time_point now);
    // Reads what the input holds: a whole request goes to the answering threads.
    void Parse(THttpConnection& connection);
    void Send(THttpConnection& connection, Clock::time_point now);
    // The answer is sent: the connection waits for its next request or ends.
    void AnswerSent(THttpConnection& connection, Clock::time_point now);
    void StartReading(THttpConnection& connection, Clock::time_point now);
    void TakeAnswered(Clock::time_point now);
    // Hands the waiting requests to the answering threads while the answers waiting for their
    // peers fit into PendingAnswerBytes, making them give way when they have waited long enough.
    void HandOver(Clock::time_point now);
    void End(THttpConnection& connection);
    void EndOverdue(Clock::time_point now);
    void FreeEnded();
    int WaitMs(Clock::time_point now) const;
    // Answering threads: the next connection to answer, null once stopping.
    THttpConnection* NextToAnswer();
    void Answered(THttpConnection& connection);
    void StopAnswering();

    TTCPBlockSocket listener;
    TSocketPoll poll;
    std::atomic<bool> running{false};
    std::atomic<int> connectionCount{0};
    // Used by the server's thread while it runs; freed after it and the answering threads ended.
    std::vector<std::unique_ptr<THttpConnection>> connections;
    // Whole requests in the order they came, not yet handed to the answering threads.
    std::deque<THttpConnection*> queued;
    std::size_t pendingBytes = 0;
    // Connections handed to the answering threads and not yet back.
    int inAnswer = 0;
    Clock::time_point acceptAfter;
    std::vector<std::unique_ptr<THttpClientServeThread>> answerers;
    // Between the server's thread and the answering threads.
    std::mutex answerLock;
    std::condition_variable answerWanted;
    std::deque<THttpConnection*> toAnswer;
    std::vector<THttpConnection*> answered;
    bool stopping = false;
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
