#include "webvisu/uHTTPServer.h"

#include "webvisu/uServerDataHandling.h"

#include <QThread>
#include <algorithm>
#include <cstdio>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int ListenBacklog = 128;
// Connections accepted in one pass, so that a flood of them cannot hold the others' turn.
constexpr int AcceptsPerPass = 64;
constexpr auto AcceptErrorPause = std::chrono::milliseconds(10);
// The longest wait without anything due, so that a missed wake-up costs little.
constexpr int LongestWaitMs = 1000;
constexpr int StopStepMs = 20;
constexpr int StopWaitMs = 1000;
constexpr int ListenerLingerSeconds = 10;
constexpr std::size_t ReceiveBlockSize = 16 * 1024;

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

// Milliseconds until the time, rounded up, so that a wait does not end just before it.
long long MsUntil(Clock::time_point when, Clock::time_point now) {
    if (when <= now) return 0;
    return std::chrono::duration_cast<std::chrono::milliseconds>(when - now + std::chrono::microseconds(999))
        .count();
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

int DefaultPage(const std::string& method, const std::string& uri, std::vector<std::string>& headers,
                std::string& replyBody) {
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
}

THttpConnection::~THttpConnection() {
    Socket.Close();
}

void THttpClientServeThread::Execute() {
    while (THttpConnection* connection = server.NextToAnswer()) {
        Answer(*connection);
        server.Answered(*connection);
    }
}

void THttpClientServeThread::Answer(THttpConnection& connection) {
    THttpRequest& request = connection.reader.Request();
    std::vector<std::string>& headers = request.Headers;
    replyBody.clear();
    int status = 404;
    if (server.OnRequest && connection.Client)
        server.OnRequest(request.Method, request.Uri, headers, connection.Client.get(), request.Body,
                         replyBody, status);
    else
        status = DefaultPage(request.Method, request.Uri, headers, replyBody);

    const std::string statusLine = request.Protocol + " " + std::to_string(status);
    // A request without a protocol is answered without header lines.
    if (request.Protocol.empty()) {
        connection.answer = statusLine + "\r\n";
    } else {
        headers.push_back("Content-length: " + std::to_string(replyBody.size()));
        if (request.Close) headers.push_back("Connection: close");
        connection.answer = AnswerHead(statusLine, headers);
    }
    connection.answer += replyBody;
    connection.closeAfterAnswer = request.Close;
    // The wait for the next request counts from before the peer can have read the answer, so that
    // a connection it opens afterwards has waited less.
    connection.since = Clock::now();
    // Most answers go out whole at once; the server's thread sends what is left.
    connection.broken = connection.Socket.SendSome(connection.answer, connection.sent) != 0;
    // The request's memory goes with it: the connection may wait long for its next one.
    request = THttpRequest();
}

THttpServerThread::THttpServerThread() = default;

THttpServerThread::~THttpServerThread() {
    Stop();
    StopAnswering();
    connections.clear();
    listener.Abort();
}

int THttpServerThread::Listen() {
    if (const int error = listener.CreateSocket()) return error;
    listener.SetLinger(true, ListenerLingerSeconds);
    listener.SetReuseAddress();
    if (const int error = listener.Bind(ip, port)) return error;
    if (const int error = listener.Listen(ListenBacklog)) return error;
    running = true;
    for (int i = 0; i < HttpAnsweringThreads; ++i) {
        answerers.push_back(std::make_unique<THttpClientServeThread>(*this));
        answerers.back()->start();
    }
    start();
    return 0;
}

void THttpServerThread::Execute() {
    std::vector<std::size_t> at;
    while (!Terminated()) {
        Clock::time_point now = Clock::now();
        TakeAnswered(now);
        HandOver(now);
        EndOverdue(now);
        FreeEnded();

        poll.Clear();
        const bool accepting = now >= acceptAfter;
        const std::size_t listening = accepting ? poll.Add(listener.Handle(), true, false) : 0;
        at.assign(connections.size(), 0);
        for (std::size_t i = 0; i < connections.size(); ++i) {
            const THttpConnection& c = *connections[i];
            if (c.state == THttpConnection::TState::Reading || c.state == THttpConnection::TState::Sending)
                at[i] = poll.Add(c.Socket.Handle(), c.state == THttpConnection::TState::Reading,
                                 c.state == THttpConnection::TState::Sending);
        }
        poll.Wait(WaitMs(now));
        if (Terminated()) break;

        now = Clock::now();
        // Only the connections known before the wait: those accepted now were not asked about.
        const std::size_t known = connections.size();
        for (std::size_t i = 0; i < known; ++i) {
            THttpConnection& c = *connections[i];
            if (at[i] == 0) continue;
            if (c.state == THttpConnection::TState::Reading && poll.Readable(at[i]))
                Receive(c, now);
            else if (c.state == THttpConnection::TState::Sending && poll.Writable(at[i]))
                Send(c, now);
            c.unread = false;
        }
        if (accepting && poll.Readable(listening)) Accept(now);
    }
    running = false;
}

int THttpServerThread::WaitMs(Clock::time_point now) const {
    long long wait = LongestWaitMs;
    if (now < acceptAfter) wait = std::min(wait, MsUntil(acceptAfter, now));
    Clock::time_point oldestAnswer = Clock::time_point::max();
    for (const auto& c : connections) {
        if (c->state == THttpConnection::TState::Reading || c->state == THttpConnection::TState::Sending)
            wait = std::min(wait, MsUntil(c->deadline, now));
        if (c->state == THttpConnection::TState::Sending) oldestAnswer = std::min(oldestAnswer, c->since);
    }
    // Requests held back for the answers waiting for their peers go on when the oldest may give way.
    if (!queued.empty() && pendingBytes > PendingAnswerBytes && oldestAnswer != Clock::time_point::max())
        wait = std::min(wait, MsUntil(oldestAnswer + std::chrono::milliseconds(HttpStalledAnswerMs), now));
    return int(wait);
}

void THttpServerThread::Accept(Clock::time_point now) {
    for (int i = 0; i < AcceptsPerPass; ++i) {
        int handle = -1;
        const int error = listener.Accept(handle);
        if (error == SockTimeout) return;
        if (error != 0) {
            // Out of descriptors, for example: the listener stays readable, so it rests a little.
            acceptAfter = now + AcceptErrorPause;
            return;
        }
        auto connection = std::make_unique<THttpConnection>(handle);
        if (connectionCount.load() >= MaxConnections && !MakeRoom()) continue;
        if (OnNewClient) OnNewClient(*connection);
        StartReading(*connection, now);
        connections.push_back(std::move(connection));
        connectionCount.fetch_add(1);
    }
}

bool THttpServerThread::MakeRoom() {
    THttpConnection* reading = nullptr;
    THttpConnection* sending = nullptr;
    for (const auto& c : connections) {
        if (c->unread) continue;
        if (c->state == THttpConnection::TState::Reading && (!reading || c->since < reading->since))
            reading = c.get();
        if (c->state == THttpConnection::TState::Sending && (!sending || c->since < sending->since))
            sending = c.get();
    }
    THttpConnection* room = reading ? reading : sending;
    if (!room) return false;
    End(*room);
    return true;
}

void THttpServerThread::StartReading(THttpConnection& connection, Clock::time_point now) {
    connection.state = THttpConnection::TState::Reading;
    connection.since = now;
    // An idle connection lives the client time-out; once a request has begun, its whole head and
    // body must arrive within the same time, however slowly the bytes trickle in.
    connection.deadline = now + std::chrono::milliseconds(ClientTimeoutMs);
    connection.begun = !connection.input.empty();
    if (connection.begun) Parse(connection);
}

void THttpServerThread::Receive(THttpConnection& connection, Clock::time_point now) {
    char block[ReceiveBlockSize];
    std::size_t received = 0;
    const int error = connection.Socket.RecvBlock(block, sizeof block, 0, received);
    if (error == SockTimeout) return;
    if (error != 0) return End(connection);
    // The first byte of a request starts its time.
    if (!connection.begun) {
        connection.begun = true;
        connection.deadline = now + std::chrono::milliseconds(ClientTimeoutMs);
    }
    connection.input.append(block, received);
    Parse(connection);
}

void THttpServerThread::Parse(THttpConnection& connection) {
    switch (connection.reader.Read(connection.input)) {
    case THttpRequestReader::TResult::NeedMore:
        return;
    case THttpRequestReader::TResult::Refused:
        return End(connection);
    case THttpRequestReader::TResult::Request:
        connection.state = THttpConnection::TState::Queued;
        queued.push_back(&connection);
        return;
    }
}

void THttpServerThread::TakeAnswered(Clock::time_point now) {
    std::vector<THttpConnection*> taken;
    {
        std::lock_guard guard(answerLock);
        taken.swap(answered);
    }
    inAnswer -= int(taken.size());
    for (THttpConnection* connection : taken) {
        if (connection->broken) {
            End(*connection);
        } else if (connection->sent == connection->answer.size()) {
            // The wait for the next request counts from the answer's sending.
            AnswerSent(*connection, connection->since);
        } else {
            connection->state = THttpConnection::TState::Sending;
            connection->since = now;
            connection->deadline = now + std::chrono::milliseconds(ClientTimeoutMs);
            pendingBytes += connection->answer.size() - connection->sent;
        }
    }
}

void THttpServerThread::Send(THttpConnection& connection, Clock::time_point now) {
    std::size_t sent = 0;
    const int error =
        connection.Socket.SendSome(std::string_view(connection.answer).substr(connection.sent), sent);
    connection.sent += sent;
    pendingBytes -= sent;
    if (error != 0) return End(connection);
    if (connection.sent == connection.answer.size()) AnswerSent(connection, now);
}

void THttpServerThread::AnswerSent(THttpConnection& connection, Clock::time_point now) {
    // A large answer's memory is not kept for the connection's next request.
    std::string().swap(connection.answer);
    connection.sent = 0;
    if (connection.closeAfterAnswer) return End(connection);
    StartReading(connection, now);
}

void THttpServerThread::HandOver(Clock::time_point now) {
    std::size_t handed = 0;
    // No more answers are made at once than there are threads, so that the answers waiting for
    // their peers go beyond the budget by a few at most.
    while (!queued.empty() && inAnswer < HttpAnsweringThreads) {
        if (pendingBytes > PendingAnswerBytes) {
            THttpConnection* oldest = nullptr;
            for (const auto& c : connections)
                if (c->state == THttpConnection::TState::Sending && (!oldest || c->since < oldest->since))
                    oldest = c.get();
            if (!oldest || now - oldest->since < std::chrono::milliseconds(HttpStalledAnswerMs)) break;
            End(*oldest);
            continue;
        }
        THttpConnection* connection = queued.front();
        queued.pop_front();
        connection->state = THttpConnection::TState::Answering;
        ++inAnswer;
        std::lock_guard guard(answerLock);
        toAnswer.push_back(connection);
        ++handed;
    }
    if (handed == 1)
        answerWanted.notify_one();
    else if (handed > 1)
        answerWanted.notify_all();
}

void THttpServerThread::EndOverdue(Clock::time_point now) {
    for (const auto& c : connections)
        if ((c->state == THttpConnection::TState::Reading || c->state == THttpConnection::TState::Sending) &&
            now >= c->deadline)
            End(*c);
}

void THttpServerThread::End(THttpConnection& connection) {
    if (connection.state == THttpConnection::TState::Ended) return;
    if (connection.state == THttpConnection::TState::Sending) {
        pendingBytes -= connection.answer.size() - connection.sent;
        // The answer is given up: a reset frees at once what the socket still holds for the peer.
        connection.Socket.Abort();
    } else {
        connection.Socket.Close();
    }
    connection.state = THttpConnection::TState::Ended;
    connectionCount.fetch_sub(1);
}

void THttpServerThread::FreeEnded() {
    std::erase_if(connections, [](const auto& c) { return c->state == THttpConnection::TState::Ended; });
}

THttpConnection* THttpServerThread::NextToAnswer() {
    std::unique_lock lock(answerLock);
    answerWanted.wait(lock, [this] { return stopping || !toAnswer.empty(); });
    if (stopping) return nullptr;
    THttpConnection* connection = toAnswer.front();
    toAnswer.pop_front();
    return connection;
}

void THttpServerThread::Answered(THttpConnection& connection) {
    {
        std::lock_guard guard(answerLock);
        answered.push_back(&connection);
    }
    poll.Wake();
}

void THttpServerThread::StopAnswering() {
    {
        std::lock_guard guard(answerLock);
        stopping = true;
    }
    answerWanted.notify_all();
    for (const auto& answerer : answerers)
        answerer->Stop();
    answerers.clear();
}

void THttpServerThread::StopAndFree(std::unique_ptr<THttpServerThread>& server) {
    if (!server) return;
    server->Terminate();
    server->poll.Wake();
    for (int waited = 0; waited < StopWaitMs && server->Running(); waited += StopStepMs)
        QThread::msleep(StopStepMs);
    server.reset();
}
