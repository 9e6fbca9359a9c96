#pragma once

#include "interfaces/uPortThread.h"
#include "platform/uBlockSocket.h"
#include "platform/uSocketPoll.h"
#include "webvisu/uHTTPRequest.h"

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <ctime>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

class TClientThreadData;
class THttpServerThread;

// Threads that read and answer requests; a connection holds one only while it has bytes to read or
// an answer to make or send.
constexpr int HttpAnsweringThreads = 16;
// Connections held at once. A newcomer beyond it waits for one that can give way (see
// THttpServerThread::MakeRoom).
constexpr int HttpMaxConnections = 512;
// How long an idle keep-alive connection lives from when its peer took its last answer whole
// (however long the answer took), how long a request's head and body may take to arrive from its
// first byte, and how long the peer of an answer may take nothing. What a peer takes is what it
// acknowledges, not what the system's send buffer takes.
constexpr int HttpClientTimeoutMs = 10000;
// Answer bytes waiting for their peers to take them, together; bytes shared by several answers
// count once, and not at all while their owner keeps them anyway (a stored picture, until a newer
// one replaces it and only the answers keep it). While more wait, those whose peer has taken
// nothing for HttpStalledAnswerMs give way (their connections end), looked at on every beat and
// by every answer larger than HttpSmallAnswerBytes; then, while still more wait, those holding
// bytes their owner let go give way too, however fast their peers take them, but never the last
// one holding such bytes (THttpServerThread::LetGoHolder). So the let-go bytes held stay within
// the budget or are one answer's, whatever the peers do. An answer that would add more than
// HttpSmallAnswerBytes is held, made, and the held ones go together once the bytes fit. Smaller
// answers (polls, layouts, small pictures), those whose shared bytes are counted already and those
// of bytes their owner keeps go at once, so they add at most MaxConnections x HttpSmallAnswerBytes
// (32 MiB) beyond the budget. A held answer keeps what its handler made: the web visualisation's
// large ones are its stored pictures.
constexpr std::size_t HttpPendingAnswerBytes = std::size_t(32) << 20;
constexpr std::size_t HttpSmallAnswerBytes = std::size_t(64) << 10;
constexpr int HttpStalledAnswerMs = 1000;
// A connection waiting for its request gives way to a newcomer only once it has waited this long,
// so that peers reconnecting at once cannot push out one that takes a moment to send its request.
constexpr int HttpFreshConnectionMs = 1000;
// A connection that ends after an answer (HTTP/1.0, "Connection: close", or the peer's end) first
// ends its sending and reads and drops what still comes, until the peer has taken the answer and
// sent nothing for this long, or has ended too, at most the client time-out after the peer last
// took bytes: closed with unread bytes, the system would reset it and drop what the peer has not
// got yet.
constexpr int HttpLingerQuietMs = 500;

// The body of an answer: bytes of its own, then bytes shared with their owners (stored pictures),
// which any number of answers send without a copy for as long as they need them.
class THttpReplyBody {
public:
    // Bytes shared with their owner, which keeps them valid. Kept tells whether the owner keeps the
    // bytes anyway, answers or not; once it does not, it never does again. Without it, only the
    // answers keep them.
    struct TShared {
        std::shared_ptr<const void> Owner;
        std::string_view Bytes;
        std::function<bool()> Kept;
    };

    // Bytes of its own and nothing shared.
    THttpReplyBody& operator=(std::string text);
    void assign(const char* bytes, std::size_t size);
    // Appends to the bytes of its own, which come before the shared ones.
    THttpReplyBody& operator+=(std::string_view text);
    // The body is the bytes, kept valid by their owner, and nothing else.
    void Share(std::shared_ptr<const void> owner, std::string_view bytes, std::function<bool()> kept = {});
    // Appends shared bytes after those the body has.
    void AddShared(std::shared_ptr<const void> owner, std::string_view bytes,
                   std::function<bool()> kept = {});
    void clear();

    std::size_t size() const;
    const std::string& Own() const { return text; }
    const std::vector<TShared>& Shared() const { return shared; }

    // Run when the answer carrying the body does not reach its peer whole: it was given up, the
    // connection failed, or the peer reset it before it asked again.
    std::function<void()> OnCut;

private:
    std::string text;
    std::vector<TShared> shared;
};

// Answers one request on an answering thread. On entry the header list holds the request's
// header lines, the reply body is empty and the status is 404; the handler leaves in the list
// exactly the header lines to send, writes the reply body and sets the status.
using THttpRequestHandler = std::function<void(
    const std::string& method, const std::string& uri, std::vector<std::string>& headers,
    TClientThreadData* client, const std::string& requestBody, THttpReplyBody& replyBody, int& status)>;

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
    using Clock = std::chrono::steady_clock;

    // Reading: watched for the next request's bytes. Busy: an answering thread has it. Sending:
    // watched for room to send the rest of its answer. Held: its answer is made and waits until
    // the answers waiting for their peers fit into the budget; watched for the peer's end.
    // Closing: its sending has ended after its last answer; watched for bytes to drop until the
    // peer has taken the answer.
    enum class TState { Reading, Busy, Sending, Held, Closing };

    // The answer is under way and not yet sent whole.
    bool Answering() const { return sent < head.size() + body.size(); }
    // The peer has acknowledged every answer byte the socket took.
    bool Delivered() const { return acked >= taken; }

    TState state = TState::Reading;
    // The answering thread that serves it, and that thread's wait.
    std::size_t answerer = 0;
    TSocketPoll* poll = nullptr;
    // Its slot and the slot's generation, as the wait names it.
    std::uint64_t tag = 0;
    // Bytes received but not yet used.
    std::string input;
    THttpRequestReader reader;
    // Bytes of a request have come since the last answer.
    bool begun = false;
    // The peer sends nothing more.
    bool peerClosed = false;
    // The peer reset the connection.
    bool reset = false;
    // A request has been answered on it.
    bool served = false;
    // The answer: its head, then its body; how much of both is sent.
    std::string head;
    THttpReplyBody body;
    std::size_t sent = 0;
    bool closeAfterAnswer = false;
    // Its sending has ended (Closing).
    bool sendingEnded = false;
    // The cut routine of the last answer sent whole, until the peer asks again: a browser asks
    // only after it has read the answer.
    std::function<void()> sentCut;
    // Answer bytes the socket took in all, and of them those the peer acknowledged when last looked.
    std::uint64_t taken = 0;
    std::uint64_t acked = 0;
    // A thread is arming it in the wait outside the lock.
    std::atomic<bool> arming{false};
    // Sending: what the budget counts of it.
    std::size_t countedOwn = 0;
    std::vector<const void*> countedShared;
    // Reading and Held: when the connection began to wait for its request (its accept, or when its
    // peer took the last answer's last byte; while held, when the answer was made); when the
    // request's first byte came.
    Clock::time_point since;
    Clock::time_point begunAt;
    // When the peer was last seen taking answer bytes, or the answer began; when what it took was
    // last looked at.
    Clock::time_point lastProgress;
    Clock::time_point lookedAt;
    // Closing: when bytes last came.
    Clock::time_point lastInput;
    // Reading: the whole request, or the first byte of one, must come by then; Sending, and while
    // the peer has not taken its answers: when to look again what it took, at the latest the
    // time-out after it last took bytes; Closing: when to look again whether the peer has ended.
    Clock::time_point deadline = Clock::time_point::max();
};

// One of the server's answering threads: it waits on its share of the connections and serves the
// one whose readiness wakes it (THttpServerThread::Serve).
class THttpClientServeThread final : public TPortThread {
public:
    explicit THttpClientServeThread(THttpServerThread& server) : server(server) {}
    ~THttpClientServeThread() override { Stop(); }

private:
    friend class THttpServerThread;
    void Execute() override;

    THttpServerThread& server;
    TSocketPoll poll;
};

// The web visualisation's HTTP/1.0 and 1.1 server. Its thread accepts connections, keeps their
// time limits and the connection limit, and gives each connection for good to the answering thread
// (of HttpAnsweringThreads) with the fewest. Each answering thread waits on its own connections,
// each armed for one readiness at a time: the thread reads a connection's bytes, answers a whole
// request and sends the answer at once, and sends what the peer does not take yet when the
// connection has room again. So a request costs one wake-up of the same thread each time, as with
// a thread per connection (which the system's scheduler keeps close to the peer), while a
// connection that sends slowly, or reads its answers slowly or not at all, holds no thread. The
// system keeps little of an answer unsent, so the rest waits with the server and the peer's
// progress is seen in what it acknowledges. An answer counts as delivered once the peer has
// acknowledged it whole and not reset the connection before it asked again. What peers can make it
// hold is bounded: at most MaxConnections connections (and one newcomer waiting for room), each
// with one request inside the reader's limits and one answer, the answers waiting for their peers
// about PendingAnswerBytes together (see HttpSmallAnswerBytes), and a fixed set of threads. Created
// and ended on the main thread; the routines run on the server's thread (OnNewClient) and on the
// answering threads (OnRequest, and an answer's OnCut).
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
    // The owner of bytes that answers share has let go of them: the answers waiting for their peers
    // are counted again now rather than at the next look. Any thread.
    void BytesLetGo() { serverPoll.Wake(); }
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
    using TState = THttpConnection::TState;
    using TEnded = std::vector<std::unique_ptr<THttpConnection>>;

    struct TSlot {
        std::unique_ptr<THttpConnection> connection;
        std::uint32_t generation = 0;
    };
    // A body shared by answers waiting for their peers: how many, its size, whether its owner keeps
    // it anyway, and whether it counts (its owner no longer keeps it).
    struct TSharedBody {
        int answers = 0;
        std::size_t size = 0;
        std::function<bool()> kept;
        bool counted = false;
    };

    void Execute() override;
    void Accept();
    // At the connection limit: ends one connection that can give way for a newcomer; false when
    // none can yet. First one that has never sent a byte, the one that has waited longest; then one
    // whose request is under way, one idle after its answers or one closing with its answers taken,
    // the one that has waited longest; each only once it has waited HttpFreshConnectionMs, idle
    // ones from when their peer took the last answer whole. A page polling at its refresh interval
    // waits less between its requests than those idle for seconds, whatever its pictures took.
    // Then the answer whose peer has taken nothing for longest, once that is HttpStalledAnswerMs.
    // Last an answer held for the budget, once held for the client time-out.
    bool MakeRoom(Clock::time_point now, TEnded& ended);
    // When MakeRoom may find one that it does not find now.
    Clock::time_point RoomAt(Clock::time_point now) const;
    void Place(std::unique_ptr<THttpConnection> connection, Clock::time_point now);
    // Ends the connections past their deadline, or sets a later one where the peer took bytes.
    void EndOverdue(Clock::time_point now, TEnded& ended);
    bool Overdue(THttpConnection& connection, Clock::time_point now);
    // The server's next wake-up: the earliest deadline, and the times of the limits.
    Clock::time_point NextWake(Clock::time_point now) const;

    // Answering threads.
    enum class TRead { Whole, More, Ended, Broken };
    void Serve(TSocketPoll& poll);
    // Under the lock: the connection of a readiness, now Busy, or null when it has ended or another
    // thread has it.
    THttpConnection* Take(std::uint64_t tag, TState& was);
    // Goes on with the connection from the state it was taken in: sends, reads and answers until
    // it waits for its peer or ends. gone: the readiness reported the connection gone.
    void Converse(THttpConnection& connection, TState was, bool gone);
    // Reads until the reader holds a whole request, as far as the bytes have come. Ended: the peer
    // ended its sending.
    TRead ReadRequest(THttpConnection& connection);
    // Answers the request the reader holds: the head and body to send.
    void MakeAnswer(THttpConnection& connection);
    // False, with the connection Held, while the answer would add more than small bytes to answers
    // waiting beyond the budget even after the stalled ones gave way. A larger answer than small
    // bytes lets the stalled ones give way while the answers waiting are beyond the budget.
    bool MaySend(THttpConnection& connection);
    // Sends more of the answer; false on an error.
    bool SendMore(THttpConnection& connection);
    // The answer is sent whole: the connection waits for its next request; false when it is to end.
    bool AnswerSent(THttpConnection& connection);
    // Ends the connection once its answers have reached the peer: Closing.
    void Conclude(THttpConnection& connection);
    // Closing: drops what the peer sends.
    void Linger(THttpConnection& connection);
    // Hands the connection back to the wait, watched as its state wants; yield: what is left to
    // read (requests lined up in its input, bytes a closing one is to drop) waits for the next
    // thread free.
    void Release(THttpConnection& connection, TState state, bool yield = false);
    void End(THttpConnection& connection);

    // Looks how much of its answers the peer has acknowledged; moves its progress when it took more.
    // On a connection that is Busy on this thread, or under the lock on one that is not Busy.
    static void SeeProgress(THttpConnection& connection, Clock::time_point now);
    // Answers sent whole and not yet acknowledged, on a connection that has no answer under way.
    static bool Draining(const THttpConnection& connection);

    // Under the lock.
    THttpConnection* At(std::uint64_t tag) const;
    void EndLocked(THttpConnection& connection, TEnded& ended);
    std::size_t PendingBytes() const { return pendingOwn + pendingShared; }
    // What the answer would add to the bytes waiting for their peers.
    std::size_t Adds(const THttpConnection& connection) const;
    // Counts the answer's bytes in (sign 1) or out (-1) of those waiting for their peers.
    void CountPending(THttpConnection& connection, int sign);
    // Counts the shared bodies that their owners have let go since they were last looked at.
    void CountLetGo();
    // Ends answers while the answers waiting do not fit into the budget: those stalled first, then
    // those holding bytes their owners let go (LetGoHolder).
    void GiveWay(Clock::time_point now, TEnded& ended);
    // Of the answers holding bytes their owners let go, the one to end: the one with the most still
    // to send of those whose end lets such bytes go; none while one alone holds such bytes, so a
    // single slow page gets its picture whole, however large.
    THttpConnection* LetGoHolder() const;
    // Sends the held answers when the answers waiting fit.
    void ResumeHeld();
    // The answer waits for room to send: Sending, its bytes counted. When it may give way.
    Clock::time_point AwaitRoom(THttpConnection& connection, Clock::time_point now);
    // The server's thread is woken by the time, if not earlier.
    void WakeServerBy(Clock::time_point when);
    // Outside the lock: runs the routines of the answers that did not reach their peers, and closes.
    void Finish(TEnded& ended);

    TTCPBlockSocket listener;
    // The listener, the time limits and wake-ups: the server's thread.
    TSocketPoll serverPoll;
    std::atomic<bool> running{false};
    std::atomic<int> connectionCount{0};
    std::vector<std::unique_ptr<THttpClientServeThread>> answerers;
    // Server's thread: a newcomer accepted at the limit, waiting for room; no other is accepted
    // meanwhile. Accepting rests until then after an error.
    std::unique_ptr<THttpConnection> newcomer;
    Clock::time_point acceptAfter;

    // Guards what follows; never held across a socket's I/O or a routine of the owner.
    mutable std::mutex lock;
    std::vector<TSlot> places;
    std::vector<std::uint32_t> freeSlots;
    std::size_t pendingOwn = 0;
    std::size_t pendingShared = 0;
    std::map<const void*, TSharedBody> sharedBodies;
    int heldCount = 0;
    // Per answering thread, the connections it serves.
    std::vector<int> answererConnections;
    bool newcomerWaits = false;
    Clock::time_point serverWakeAt = Clock::time_point::max();
};

// The answer to a request when no handler is installed: a small page naming the (escaped) URI
// for GET, status 504 without a body for any other method.
int DefaultPage(const std::string& method, const std::string& uri, std::vector<std::string>& headers,
                THttpReplyBody& replyBody);

// The time in the form of RFC 822 with English names and the local offset, for example
// "Tue, 05 Nov 2024 08:12:31 +0100".
std::string Rfc822DateTime(std::time_t when);

// The text with &, <, >, " and ' written as HTML entities.
std::string HtmlEscape(const std::string& text);
