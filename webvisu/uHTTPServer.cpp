#include "webvisu/uHTTPServer.h"

#include "webvisu/uServerDataHandling.h"

#include <QThread>
#include <algorithm>
#include <cstdio>
#include <sys/socket.h>
#include <thread>
#include <utility>

namespace {

using Clock = std::chrono::steady_clock;

// Room for the connections that wait while a flood takes every place, so that an honest one is
// not dropped before its turn.
constexpr int ListenBacklog = SOMAXCONN;
// Connections accepted in one pass, so that a flood of them cannot hold the time limits back.
constexpr int AcceptsPerPass = 64;
constexpr auto AcceptErrorPause = std::chrono::milliseconds(10);
// Requests answered on one connection in a row while more of them are lined up, before the others
// get their turn.
constexpr int AnswersPerTurn = 16;
// The listener's name in the server's wait; connections are never named so.
constexpr std::uint64_t ListenerTag = 0;
constexpr int StopStepMs = 20;
constexpr int StopWaitMs = 1000;
constexpr int ListenerLingerSeconds = 10;
constexpr std::size_t ReceiveBlockSize = 16 * 1024;
// What the system keeps of an answer unsent: enough that a fast peer never waits for the next
// write, little enough that the rest of a slow one's answer waits with the server.
constexpr int UnsentBytes = 128 * 1024;
// Blocks a closing connection drops in one turn before the others get theirs.
constexpr int DropsPerTurn = 16;
// While an answer waits for its peer, what the peer acknowledged is looked at this often. Bytes
// are acknowledged late to a write, by the peer's system or after the window it had closed opens
// to a probe; taken between two looks, they count from the later one, so the time-out runs from
// at most this long after the peer last took bytes.
constexpr auto ProgressLook = std::chrono::milliseconds(200);

const char* const ServerName = "Orvelan Web Visualisation HTTP Server";

// An answer's head: the status line, the given header lines, the server's own (Date, Server)
// and the empty line.
std::string AnswerHead(const std::string& statusLine, const std::vector<std::string>& headers) {
    std::string head = statusLine + "\r\n";
    for (const std::string& header : headers)
        head += header + "\r\n";
    head += "Date: " + Rfc822DateTime(std::time(nullptr)) + "\r\n";
    head += std::string("Server: ") + ServerName + "\r\n\r\n";
    return head;
}

// The owner of shared bytes keeps them anyway.
bool KeptAnyway(const std::function<bool()>& kept) {
    return kept && kept();
}

// The next look at the answers waiting for their peers: one beat for all, so that one wake-up of
// the server's thread looks at every one of them.
Clock::time_point NextLook(Clock::time_point now) {
    return Clock::time_point((now.time_since_epoch() / ProgressLook + 1) * ProgressLook);
}

// A connection's name in the answering threads' wait: its slot and the slot's generation, so that
// a readiness of a connection that has ended meanwhile finds nothing.
std::uint64_t Tag(std::uint32_t slot, std::uint32_t generation) {
    return (std::uint64_t(slot) + 1) << 32 | generation;
}

} // namespace

std::string HtmlEscape(const std::string& text) {
    std::string escaped;
    escaped.reserve(text.size());
    for (char c : text) {
        switch (c) {
        case '&':
            escaped += "&amp;";
            break;
        case '<':
            escaped += "&lt;";
            break;
        case '>':
            escaped += "&gt;";
            break;
        case '"':
            escaped += "&quot;";
            break;
        case '\'':
            escaped += "&#39;";
            break;
        default:
            escaped += c;
        }
    }
    return escaped;
}

std::string Rfc822DateTime(std::time_t when) {
    static const char* const days[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    std::tm local{};
    localtime_r(&when, &local);
    const long offsetMinutes = local.tm_gmtoff / 60;
    const long absolute = offsetMinutes < 0 ? -offsetMinutes : offsetMinutes;
    char text[48];
    std::snprintf(text, sizeof text, "%s, %02d %s %04d %02d:%02d:%02d %c%02ld%02ld", days[local.tm_wday % 7],
                  local.tm_mday, months[local.tm_mon % 12], local.tm_year + 1900, local.tm_hour, local.tm_min,
                  local.tm_sec, offsetMinutes < 0 ? '-' : '+', absolute / 60, absolute % 60);
    return text;
}

THttpReplyBody& THttpReplyBody::operator=(std::string text) {
    clear();
    this->text = std::move(text);
    return *this;
}

THttpReplyBody& THttpReplyBody::operator+=(std::string_view more) {
    text += more;
    return *this;
}

void THttpReplyBody::assign(const char* bytes, std::size_t size) {
    *this = std::string(bytes, size);
}

void THttpReplyBody::Share(std::shared_ptr<const void> owner, std::string_view bytes,
                           std::function<bool()> kept) {
    clear();
    AddShared(std::move(owner), bytes, std::move(kept));
}

void THttpReplyBody::AddShared(std::shared_ptr<const void> owner, std::string_view bytes,
                               std::function<bool()> kept) {
    shared.push_back({std::move(owner), bytes, std::move(kept)});
}

void THttpReplyBody::clear() {
    text.clear();
    shared.clear();
}

std::size_t THttpReplyBody::size() const {
    std::size_t total = text.size();
    for (const TShared& part : shared)
        total += part.Bytes.size();
    return total;
}

int DefaultPage(const std::string& method, const std::string& uri, std::vector<std::string>& headers,
                THttpReplyBody& replyBody) {
    headers.clear();
    if (method != "GET") return 504;
    headers.push_back("Content-type: Text/Html");
    for (const std::string& line :
         {std::string("<html>"), std::string("<head></head>"), std::string("<body>"),
          "Request Uri: " + HtmlEscape(uri), std::string("<br>"),
          std::string("HTTP server not fully configured!"), std::string("</body>"), std::string("</html>")})
        replyBody += line + "\r\n";
    return 200;
}

THttpConnection::THttpConnection(int handle) {
    Socket.Adopt(handle);
    // An accepted socket takes the listener's options on; a close here must not wait.
    Socket.SetLinger(false, 0);
    Socket.SetUnsentLimit(UnsentBytes);
}

THttpConnection::~THttpConnection() {
    Socket.Close();
}

void THttpClientServeThread::Execute() {
    server.Serve(poll);
}

THttpServerThread::THttpServerThread() = default;

THttpServerThread::~THttpServerThread() {
    serverPoll.Stop();
    for (const auto& answerer : answerers)
        answerer->poll.Stop();
    Stop();
    for (const auto& answerer : answerers)
        answerer->Stop();
    for (const TSlot& slot : places)
        if (slot.connection) slot.connection->poll->Remove(slot.connection->Socket.Handle());
    answerers.clear();
    places.clear();
    newcomer.reset();
    listener.Abort();
}

int THttpServerThread::Listen() {
    if (const int error = listener.CreateSocket()) return error;
    listener.SetLinger(true, ListenerLingerSeconds);
    listener.SetReuseAddress();
    if (const int error = listener.Bind(ip, port)) return error;
    if (const int error = listener.Listen(ListenBacklog)) return error;
    places.resize(std::size_t(std::max(MaxConnections, 1)));
    for (std::size_t i = places.size(); i-- > 0;)
        freeSlots.push_back(std::uint32_t(i));
    running = true;
    for (int i = 0; i < HttpAnsweringThreads; ++i) {
        answerers.push_back(std::make_unique<THttpClientServeThread>(*this));
        answerers.back()->start();
    }
    answererConnections.assign(answerers.size(), 0);
    start();
    return 0;
}

void THttpServerThread::Execute() {
    bool listening = serverPoll.Watch(listener.Handle(), ListenerTag, TSocketPoll::ForRead);
    while (!Terminated()) {
        TEnded ended;
        {
            std::lock_guard guard(lock);
            const Clock::time_point now = Clock::now();
            EndOverdue(now, ended);
            // Bytes their owners let go count from the next beat on, whoever waits for room.
            GiveWay(now, ended);
            ResumeHeld();
            if (newcomer && (connectionCount.load() < MaxConnections || MakeRoom(now, ended)))
                Place(std::move(newcomer), now);
            newcomerWaits = newcomer != nullptr;
            const Clock::time_point next = NextWake(now);
            if (next != serverWakeAt) {
                serverWakeAt = next;
                serverPoll.WakeAt(next);
            }
        }
        Finish(ended);
        const bool accepting = !newcomer && Clock::now() >= acceptAfter;
        if (accepting != listening)
            listening =
                serverPoll.Rewatch(listener.Handle(), ListenerTag, accepting ? TSocketPoll::ForRead : 0)
                    ? accepting
                    : listening;
        const TSocketPoll::TReady ready = serverPoll.Wait();
        if (ready.Kind == TSocketPoll::TReady::Stopped || Terminated()) break;
        if (ready.Kind == TSocketPoll::TReady::Socket && accepting) Accept();
    }
    running = false;
}

void THttpServerThread::Accept() {
    for (int i = 0; i < AcceptsPerPass && !newcomer; ++i) {
        int handle = -1;
        const int error = listener.Accept(handle);
        if (error == SockTimeout) return;
        if (error != 0) {
            // Out of descriptors, for example: the listener stays readable, so it rests a little.
            acceptAfter = Clock::now() + AcceptErrorPause;
            return;
        }
        auto connection = std::make_unique<THttpConnection>(handle);
        // At the limit, a peer that has gone already takes no one's place.
        if (connectionCount.load() >= MaxConnections && connection->Socket.PeerGone()) continue;
        if (OnNewClient) OnNewClient(*connection);
        TEnded ended;
        {
            std::lock_guard guard(lock);
            const Clock::time_point now = Clock::now();
            if (connectionCount.load() < MaxConnections || MakeRoom(now, ended))
                Place(std::move(connection), now);
            else
                newcomer = std::move(connection);
        }
        Finish(ended);
    }
}

void THttpServerThread::Place(std::unique_ptr<THttpConnection> connection, Clock::time_point now) {
    const std::uint32_t slot = freeSlots.back();
    freeSlots.pop_back();
    THttpConnection& c = *connection;
    c.tag = Tag(slot, places[slot].generation);
    c.state = TState::Reading;
    c.since = c.lastProgress = now;
    c.deadline = now + std::chrono::milliseconds(ClientTimeoutMs);
    // The answering thread with the fewest connections takes it for good.
    c.answerer = std::size_t(std::min_element(answererConnections.begin(), answererConnections.end()) -
                             answererConnections.begin());
    ++answererConnections[c.answerer];
    c.poll = &answerers[c.answerer]->poll;
    places[slot].connection = std::move(connection);
    connectionCount.fetch_add(1);
    WakeServerBy(c.deadline);
    c.poll->Add(c.Socket.Handle(), c.tag, TSocketPoll::ForRead);
}

bool THttpServerThread::MakeRoom(Clock::time_point now, TEnded& ended) {
    const auto fresh = std::chrono::milliseconds(HttpFreshConnectionMs);
    const auto stall = std::chrono::milliseconds(HttpStalledAnswerMs);
    THttpConnection* silent = nullptr;
    THttpConnection* waiting = nullptr;
    THttpConnection* idle = nullptr;
    THttpConnection* stalled = nullptr;
    THttpConnection* held = nullptr;
    const auto earlier = [](THttpConnection* best, THttpConnection* c) {
        return !best || c->since < best->since;
    };
    for (const TSlot& slot : places) {
        THttpConnection* c = slot.connection.get();
        if (!c || c->state == TState::Busy) continue;
        // An answer held for the budget goes once the answers waiting fit, and its peer may well be
        // a browser: it gives way last, only once it has waited as long as any peer may.
        if (c->state == TState::Held) {
            if (now - c->since >= std::chrono::milliseconds(ClientTimeoutMs) && earlier(held, c)) held = c;
            continue;
        }
        // An answer its peer is still taking, in the server or in the system, is no idle connection.
        if (c->state == TState::Sending || Draining(*c)) SeeProgress(*c, now);
        if (c->state == TState::Sending || Draining(*c)) {
            if (now - c->lastProgress >= stall && (!stalled || c->lastProgress < stalled->lastProgress))
                stalled = c;
            continue;
        }
        const bool neverSent = c->state == TState::Reading && !c->served && !c->begun;
        if (now - c->since < fresh) continue;
        const bool underWay = c->state == TState::Reading && c->begun;
        THttpConnection*& best = neverSent ? silent : underWay ? waiting : idle;
        if (earlier(best, c)) best = c;
    }
    THttpConnection* room = silent;
    if (!room) room = waiting && (!idle || waiting->since <= idle->since) ? waiting : idle;
    if (!room) room = stalled;
    if (!room) room = held;
    if (!room) return false;
    EndLocked(*room, ended);
    return true;
}

THttpServerThread::Clock::time_point THttpServerThread::RoomAt(Clock::time_point now) const {
    Clock::time_point at = Clock::time_point::max();
    for (const TSlot& slot : places) {
        const THttpConnection* c = slot.connection.get();
        if (!c || c->state == TState::Busy) continue;
        const Clock::time_point due = c->state == TState::Held
                                          ? c->since + std::chrono::milliseconds(ClientTimeoutMs)
                                      : c->state == TState::Sending || Draining(*c)
                                          ? c->lastProgress + std::chrono::milliseconds(HttpStalledAnswerMs)
                                          : c->since + std::chrono::milliseconds(HttpFreshConnectionMs);
        // One due already that MakeRoom passed over waits for others to go first.
        if (due > now) at = std::min(at, due);
    }
    return at;
}

void THttpServerThread::EndOverdue(Clock::time_point now, TEnded& ended) {
    for (const TSlot& slot : places) {
        THttpConnection* c = slot.connection.get();
        if (c && c->state != TState::Busy && c->state != TState::Held && now >= c->deadline &&
            Overdue(*c, now))
            EndLocked(*c, ended);
    }
}

bool THttpServerThread::Overdue(THttpConnection& c, Clock::time_point now) {
    const auto timeout = std::chrono::milliseconds(ClientTimeoutMs);
    const auto quiet = std::chrono::milliseconds(HttpLingerQuietMs);
    // A request that has not come whole in time.
    if (c.state == TState::Reading && c.begun) return true;
    SeeProgress(c, now);
    // The peer has taken nothing of its answer for the time-out.
    if (now - c.lastProgress >= timeout) return true;
    if (c.state == TState::Sending || !c.Delivered()) {
        c.deadline = std::min(c.lastProgress + timeout, NextLook(now));
        return false;
    }
    // Idle for the time-out once its answers were taken.
    if (c.state == TState::Reading) {
        c.deadline = c.since + timeout;
        return now >= c.deadline;
    }
    // Closing with its answers taken: until the peer has ended too or sent nothing for a moment.
    if (c.peerClosed || now - c.lastInput >= quiet) return true;
    c.deadline = std::min(c.lastProgress + timeout, c.lastInput + quiet);
    return false;
}

THttpServerThread::Clock::time_point THttpServerThread::NextWake(Clock::time_point now) const {
    Clock::time_point at = Clock::time_point::max();
    const bool overBudget = PendingBytes() > PendingAnswerBytes;
    for (const TSlot& slot : places) {
        const THttpConnection* c = slot.connection.get();
        if (!c || c->state == TState::Busy || c->state == TState::Held) continue;
        at = std::min(at, c->deadline);
        // Requests held back for the budget go on when a stalled answer may give way.
        if (overBudget && c->state == TState::Sending)
            at = std::min(at, c->lastProgress + std::chrono::milliseconds(HttpStalledAnswerMs));
    }
    if (newcomer) at = std::min(at, RoomAt(now));
    if (now < acceptAfter) at = std::min(at, acceptAfter);
    return at;
}

void THttpServerThread::WakeServerBy(Clock::time_point when) {
    if (when >= serverWakeAt) return;
    serverWakeAt = when;
    serverPoll.WakeAt(when);
}

void THttpServerThread::Serve(TSocketPoll& poll) {
    for (;;) {
        const TSocketPoll::TReady ready = poll.Wait();
        if (ready.Kind == TSocketPoll::TReady::Stopped) return;
        if (ready.Kind != TSocketPoll::TReady::Socket) continue;
        TState was = TState::Busy;
        THttpConnection* connection = nullptr;
        {
            std::lock_guard guard(lock);
            connection = Take(ready.Tag, was);
        }
        if (!connection) continue;
        if (ready.PeerClosed) connection->peerClosed = true;
        Converse(*connection, was, ready.Gone);
    }
}

THttpConnection* THttpServerThread::At(std::uint64_t tag) const {
    const std::uint64_t slot = (tag >> 32) - 1;
    if (slot >= places.size() || places[slot].generation != std::uint32_t(tag)) return nullptr;
    return places[slot].connection.get();
}

THttpConnection* THttpServerThread::Take(std::uint64_t tag, TState& was) {
    THttpConnection* c = At(tag);
    // A readiness of a connection that another thread has taken already (a held one resumed).
    if (!c || c->state == TState::Busy) return nullptr;
    was = c->state;
    if (was == TState::Sending) CountPending(*c, -1);
    if (was == TState::Held) --heldCount;
    c->state = TState::Busy;
    return c;
}

void THttpServerThread::Converse(THttpConnection& c, TState was, bool gone) {
    if (was == TState::Closing) return Linger(c);
    int answered = 0;
    bool answerMade = false;
    if (was == TState::Held) {
        if (gone) return End(c);
        // The peer's time runs from the start of sending.
        c.lastProgress = Clock::now();
        answerMade = true;
    } else if (was == TState::Sending) {
        if (!SendMore(c)) return End(c);
        if (c.Answering()) return Release(c, TState::Sending);
        if (!AnswerSent(c)) return Conclude(c);
        answered = 1;
        std::lock_guard guard(lock);
        ResumeHeld();
    }
    for (;;) {
        if (!answerMade) {
            // After an answer the next request is the wait's, unless it came with this one.
            if (answered > 0 && c.input.empty()) return Release(c, TState::Reading);
            // A connection with many requests lined up gives the others their turn now and then.
            if (answered >= AnswersPerTurn) return Release(c, TState::Reading, true);
            switch (ReadRequest(c)) {
            case TRead::Whole:
                break;
            case TRead::More:
                return Release(c, TState::Reading);
            case TRead::Ended:
                return Conclude(c);
            case TRead::Broken:
                return End(c);
            }
            MakeAnswer(c);
        }
        answerMade = false;
        if (!MaySend(c)) return;
        if (!SendMore(c)) return End(c);
        if (c.Answering()) return Release(c, TState::Sending);
        if (!AnswerSent(c)) return Conclude(c);
        ++answered;
    }
}

THttpServerThread::TRead THttpServerThread::ReadRequest(THttpConnection& c) {
    for (bool drained = false;;) {
        switch (c.reader.Read(c.input)) {
        case THttpRequestReader::TResult::Request:
            return TRead::Whole;
        case THttpRequestReader::TResult::Refused:
            return TRead::Broken;
        case THttpRequestReader::TResult::NeedMore:
            break;
        }
        if (drained) return TRead::More;
        char block[ReceiveBlockSize];
        std::size_t received = 0;
        const int error = c.Socket.RecvSome(block, sizeof block, received);
        if (error == SockTimeout) return TRead::More;
        if (error == SockPeerEnded) return TRead::Ended;
        if (error != 0) {
            c.reset = error == SockConnReset;
            return TRead::Broken;
        }
        // Less than asked for: the socket holds nothing more now.
        drained = received < sizeof block;
        // The first byte of a request starts its time; the peer asks again, so it has the answer.
        if (!c.begun) {
            c.begun = true;
            c.begunAt = Clock::now();
            c.sentCut = nullptr;
        }
        c.input.append(block, received);
    }
}

void THttpServerThread::MakeAnswer(THttpConnection& c) {
    THttpRequest& request = c.reader.Request();
    std::vector<std::string>& headers = request.Headers;
    THttpReplyBody body;
    int status = 404;
    if (OnRequest && c.Client)
        OnRequest(request.Method, request.Uri, headers, c.Client.get(), request.Body, body, status);
    else
        status = DefaultPage(request.Method, request.Uri, headers, body);

    const std::string statusLine = request.Protocol + " " + std::to_string(status);
    // A request without a protocol is answered without header lines.
    if (request.Protocol.empty()) {
        c.head = statusLine + "\r\n";
    } else {
        headers.push_back("Content-length: " + std::to_string(body.size()));
        if (request.Close) headers.push_back("Connection: close");
        c.head = AnswerHead(statusLine, headers);
    }
    c.body = std::move(body);
    c.sent = 0;
    c.closeAfterAnswer = request.Close;
    c.served = true;
    // A held answer's wait counts from now; the wait for the next request counts anew once the
    // peer has taken this answer whole (SeeProgress).
    c.since = c.lastProgress = Clock::now();
    // The request's memory goes with it: the connection may wait long for its next one.
    request = THttpRequest();
}

bool THttpServerThread::MaySend(THttpConnection& c) {
    if (c.head.size() + c.body.size() <= HttpSmallAnswerBytes) return true;
    TEnded ended;
    bool fits = true;
    {
        std::lock_guard guard(lock);
        // Also for an answer that adds nothing: bytes their owners let go meanwhile count now.
        GiveWay(Clock::now(), ended);
        fits = PendingBytes() <= PendingAnswerBytes || Adds(c) <= HttpSmallAnswerBytes;
        if (!fits) {
            c.state = TState::Held;
            ++heldCount;
            // The server's thread lets a stalled answer give way when it may.
            serverPoll.Wake();
            c.poll->Arm(c.Socket.Handle(), c.tag, c.peerClosed ? 0 : TSocketPoll::ForEnd);
        }
    }
    Finish(ended);
    return fits;
}

bool THttpServerThread::SendMore(THttpConnection& c) {
    // The parts not yet sent whole, the first from where it stopped.
    std::vector<std::string_view> parts;
    parts.reserve(2 + c.body.Shared().size());
    std::size_t skip = c.sent;
    const auto add = [&](std::string_view part) {
        if (skip >= part.size()) {
            skip -= part.size();
            return;
        }
        parts.push_back(part.substr(skip));
        skip = 0;
    };
    add(c.head);
    add(c.body.Own());
    for (const THttpReplyBody::TShared& part : c.body.Shared())
        add(part.Bytes);
    std::size_t sent = 0;
    const int error = c.Socket.SendSome(parts, sent);
    c.sent += sent;
    c.taken += sent;
    SeeProgress(c, Clock::now());
    return error == 0;
}

bool THttpServerThread::AnswerSent(THttpConnection& c) {
    // Until the peer asks again, the answer may still be lost with a reset.
    c.sentCut = std::move(c.body.OnCut);
    c.head.clear();
    c.body = THttpReplyBody();
    c.sent = 0;
    if (c.closeAfterAnswer) return false;
    // Lined-up bytes of the next request came with this one.
    c.begun = !c.input.empty();
    if (c.begun) c.begunAt = Clock::now();
    // A large head's memory is not kept for the connection's next request.
    if (c.input.empty() && c.input.capacity() > ReceiveBlockSize) std::string().swap(c.input);
    return true;
}

void THttpServerThread::Conclude(THttpConnection& c) {
    c.Socket.EndSending();
    c.sendingEnded = true;
    c.lastInput = Clock::now();
    Linger(c);
}

void THttpServerThread::Linger(THttpConnection& c) {
    // Closed with unread bytes, the connection would be reset: they are read even after the peer's end.
    bool more = true;
    for (int drops = 0; more && drops < DropsPerTurn; ++drops) {
        char block[ReceiveBlockSize];
        std::size_t received = 0;
        const int error = c.Socket.RecvSome(block, sizeof block, received);
        more = error == 0;
        if (more) {
            c.lastInput = Clock::now();
        } else if (error == SockPeerEnded) {
            c.peerClosed = true;
        } else if (error != SockTimeout) {
            c.reset = error == SockConnReset;
            return End(c);
        }
    }
    SeeProgress(c, Clock::now());
    if (!more && c.peerClosed && c.Delivered()) return End(c);
    Release(c, TState::Closing, more);
}

void THttpServerThread::Release(THttpConnection& c, TState state, bool yield) {
    std::unique_lock guard(lock);
    c.state = state;
    std::uint32_t events = TSocketPoll::ForRead;
    Clock::time_point room;
    if (state == TState::Sending) {
        room = AwaitRoom(c, Clock::now());
        events = TSocketPoll::ForWrite;
    } else if (state == TState::Closing) {
        // Looked at again soon, whether the peer has taken the answer.
        c.deadline = std::min(c.Delivered() ? c.lastInput + std::chrono::milliseconds(HttpLingerQuietMs)
                                            : NextLook(Clock::now()),
                              c.lastProgress + std::chrono::milliseconds(ClientTimeoutMs));
        room = c.since + std::chrono::milliseconds(HttpFreshConnectionMs);
        // After the peer's end, once its bytes are read, only the deadline looks at it: the wait
        // would report the end again and again.
        if (c.peerClosed && !yield) events = 0;
    } else {
        // An idle connection lives the client time-out; once a request has begun, its whole head
        // and body must arrive within the same time, however slowly the bytes trickle in.
        c.deadline = (c.begun ? c.begunAt : c.since) + std::chrono::milliseconds(ClientTimeoutMs);
        // Answers the peer has not taken yet are looked at as while they were sent.
        if (!c.begun && !c.Delivered()) c.deadline = std::min(c.deadline, NextLook(Clock::now()));
        room = c.since + std::chrono::milliseconds(HttpFreshConnectionMs);
        // Requests lined up in the input: room to send wakes a thread for them at once.
        if (yield) events |= TSocketPoll::ForWrite;
    }
    WakeServerBy(c.deadline);
    if (newcomerWaits) WakeServerBy(room);
    if (events == 0) return;
    // Armed outside the lock: a thread woken by it at once, or one preempted in the call on a busy
    // machine, would otherwise stop every other thread at the lock. Until armed, the connection is
    // not closed (Finish).
    c.arming.store(true, std::memory_order_relaxed);
    const int handle = c.Socket.Handle();
    const std::uint64_t tag = c.tag;
    guard.unlock();
    c.poll->Arm(handle, tag, events);
    c.arming.store(false, std::memory_order_release);
}

void THttpServerThread::End(THttpConnection& c) {
    TEnded ended;
    {
        std::lock_guard guard(lock);
        EndLocked(c, ended);
    }
    Finish(ended);
}

void THttpServerThread::EndLocked(THttpConnection& c, TEnded& ended) {
    const bool counted = c.state == TState::Sending;
    if (counted) CountPending(c, -1);
    if (c.state == TState::Held) --heldCount;
    const std::uint64_t slot = (c.tag >> 32) - 1;
    --answererConnections[c.answerer];
    ended.push_back(std::move(places[slot].connection));
    ++places[slot].generation;
    freeSlots.push_back(std::uint32_t(slot));
    connectionCount.fetch_sub(1);
    if (newcomerWaits) serverPoll.Wake();
    if (counted) ResumeHeld();
}

void THttpServerThread::Finish(TEnded& ended) {
    for (const auto& c : ended) {
        // A thread arming it has let go of the lock only for that one call.
        while (c->arming.load(std::memory_order_acquire))
            std::this_thread::yield();
        // Out of the wait before its close: an entry left there can keep the socket alive beyond
        // the close, so that the peer never sees its end.
        c->poll->Remove(c->Socket.Handle());
        SeeProgress(*c, Clock::now());
        const bool answering = c->Answering();
        if (answering && c->body.OnCut) c->body.OnCut();
        // Sent whole, but reset by the peer before it asked again, or not taken yet.
        const bool lost = c->reset || !c->Delivered();
        if (lost && c->sentCut) c->sentCut();
        // The answer is given up: a reset frees at once what the socket still holds for the peer.
        if (answering || lost) c->Socket.Abort();
    }
    ended.clear();
}

void THttpServerThread::SeeProgress(THttpConnection& c, Clock::time_point now) {
    const long unacknowledged = c.Socket.Unacknowledged();
    if (unacknowledged < 0) return;
    const Clock::time_point lookedBefore = std::exchange(c.lookedAt, now);
    // The end of sending is acknowledged like a byte, after the answer's bytes.
    const std::uint64_t waiting =
        std::uint64_t(unacknowledged) - (c.sendingEnded && unacknowledged > 0 ? 1 : 0);
    const std::uint64_t acked = c.taken - std::min(c.taken, waiting);
    if (acked <= c.acked) return;
    c.acked = acked;
    c.lastProgress = now;
    // Idle from when the peer took the answer's last byte, after the look before: an answer that
    // took long to deliver leaves its connection no longer idle than a quick one, and one whose
    // acknowledgement came late no less idle than one made at the same time.
    if (c.Delivered() && !c.Answering()) c.since = std::max(c.since, lookedBefore);
}

bool THttpServerThread::Draining(const THttpConnection& c) {
    return ((c.state == TState::Reading && !c.begun) || c.state == TState::Closing) && !c.Delivered();
}

std::size_t THttpServerThread::Adds(const THttpConnection& c) const {
    std::size_t adds = c.head.size() + c.body.Own().size();
    for (const THttpReplyBody::TShared& part : c.body.Shared())
        if (!sharedBodies.contains(part.Owner.get()) && !KeptAnyway(part.Kept)) adds += part.Bytes.size();
    return adds;
}

void THttpServerThread::CountPending(THttpConnection& c, int sign) {
    if (sign > 0) {
        const std::size_t own = c.head.size() + c.body.Own().size();
        c.countedOwn = own - std::min(c.sent, own);
        pendingOwn += c.countedOwn;
        for (const THttpReplyBody::TShared& part : c.body.Shared()) {
            c.countedShared.push_back(part.Owner.get());
            TSharedBody& shared = sharedBodies[part.Owner.get()];
            if (shared.answers++ == 0) {
                shared.size = part.Bytes.size();
                shared.kept = part.Kept;
                shared.counted = !KeptAnyway(shared.kept);
                if (shared.counted) pendingShared += shared.size;
            }
        }
        return;
    }
    pendingOwn -= c.countedOwn;
    c.countedOwn = 0;
    for (const void* owner : c.countedShared) {
        const auto it = sharedBodies.find(owner);
        if (--it->second.answers == 0) {
            if (it->second.counted) pendingShared -= it->second.size;
            sharedBodies.erase(it);
        }
    }
    c.countedShared.clear();
}

void THttpServerThread::CountLetGo() {
    for (auto& [owner, shared] : sharedBodies)
        if (!shared.counted && !KeptAnyway(shared.kept)) {
            shared.counted = true;
            pendingShared += shared.size;
        }
}

void THttpServerThread::GiveWay(Clock::time_point now, TEnded& ended) {
    const auto stall = std::chrono::milliseconds(HttpStalledAnswerMs);
    CountLetGo();
    if (PendingBytes() <= PendingAnswerBytes) return;
    for (const TSlot& slot : places)
        if (slot.connection && slot.connection->state == TState::Sending) SeeProgress(*slot.connection, now);
    while (PendingBytes() > PendingAnswerBytes) {
        THttpConnection* room = nullptr;
        for (const TSlot& slot : places) {
            THttpConnection* c = slot.connection.get();
            if (c && c->state == TState::Sending && now - c->lastProgress >= stall &&
                (!room || c->lastProgress < room->lastProgress))
                room = c;
        }
        if (!room) room = LetGoHolder();
        if (!room) return;
        EndLocked(*room, ended);
    }
}

THttpConnection* THttpServerThread::LetGoHolder() const {
    int holders = 0;
    THttpConnection* room = nullptr;
    std::size_t roomLeft = 0;
    for (const TSlot& slot : places) {
        THttpConnection* c = slot.connection.get();
        if (!c || c->state != TState::Sending) continue;
        bool holds = false;
        bool alone = false;
        for (const void* owner : c->countedShared) {
            const TSharedBody& shared = sharedBodies.at(owner);
            holds = holds || shared.counted;
            alone = alone || (shared.counted && shared.answers == 1);
        }
        holders += holds ? 1 : 0;
        const std::size_t left = c->head.size() + c->body.size() - c->sent;
        if (alone && (!room || left > roomLeft)) {
            room = c;
            roomLeft = left;
        }
    }
    return holders > 1 ? room : nullptr;
}

void THttpServerThread::ResumeHeld() {
    if (heldCount == 0) return;
    CountLetGo();
    if (PendingBytes() > PendingAnswerBytes) return;
    // All of them at once, so that none waits behind others that came later.
    const Clock::time_point now = Clock::now();
    for (const TSlot& slot : places) {
        THttpConnection* c = slot.connection.get();
        if (!c || c->state != TState::Held) continue;
        c->lastProgress = now;
        const Clock::time_point room = AwaitRoom(*c, now);
        WakeServerBy(c->deadline);
        if (newcomerWaits) WakeServerBy(room);
        c->poll->Arm(c->Socket.Handle(), c->tag, TSocketPoll::ForWrite);
    }
    heldCount = 0;
}

THttpServerThread::Clock::time_point THttpServerThread::AwaitRoom(THttpConnection& c, Clock::time_point now) {
    c.state = TState::Sending;
    c.deadline = std::min(c.lastProgress + std::chrono::milliseconds(ClientTimeoutMs), NextLook(now));
    CountPending(c, +1);
    return c.lastProgress + std::chrono::milliseconds(HttpStalledAnswerMs);
}

void THttpServerThread::StopAndFree(std::unique_ptr<THttpServerThread>& server) {
    if (!server) return;
    server->Terminate();
    server->serverPoll.Stop();
    for (const auto& answerer : server->answerers)
        answerer->poll.Stop();
    for (int waited = 0; waited < StopWaitMs && server->Running(); waited += StopStepMs)
        QThread::msleep(StopStepMs);
    server.reset();
}
