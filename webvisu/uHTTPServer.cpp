#include "webvisu/uHTTPServer.h"

#include "webvisu/uServerDataHandling.h"

#include <QThread>
#include <chrono>
#include <cstdio>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int AcceptWaitMs = 200;
constexpr int AcceptErrorPauseMs = 10;
// Every wait on a connection is cut into steps of this length, so that a stop ends it.
constexpr int WaitStepMs = 200;
constexpr int StopStepMs = 20;
constexpr int StopWaitMs = 1000;
constexpr int ListenerLingerSeconds = 10;
constexpr std::size_t ReceiveBlockSize = 16 * 1024;
// A refused connection's answer goes out at once or not at all; after it the connection is kept
// this long at most, so that the peer reads the answer before the close.
constexpr int RefusedSendMs = 100;
constexpr int RefusedLingerMs = 1000;
// Blocks read from a refused connection in one pass, so that a flood cannot hold the server.
constexpr int RefusedDrainBlocks = 4;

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

THttpClientServeThread::THttpClientServeThread(int handle, THttpServerThread& server) : server(server) {
    waitingSince = Clock::now().time_since_epoch().count();
    Socket.Adopt(handle);
    // An accepted socket takes the listener's options on; a close here must not wait.
    Socket.SetLinger(false, 0);
}

// Closed without linger, so what the peer has not read yet still reaches it.
THttpClientServeThread::~THttpClientServeThread() {
    Stop();
    Socket.Close();
}

void THttpClientServeThread::Execute() {
    while (!Terminated() && ServeRequest()) {
    }
    // The peer sees the end now; the descriptor is closed when the thread is freed, so that a
    // wake-up from the server never reaches a descriptor number used again meanwhile.
    Socket.EndConnection();
    server.connections.fetch_sub(1);
}

bool THttpClientServeThread::Receive(Clock::time_point deadline) {
    char block[ReceiveBlockSize];
    while (!Terminated()) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) return false;
        std::size_t received = 0;
        const int error =
            Socket.RecvBlock(block, sizeof block, int(std::min<long long>(left, WaitStepMs)), received);
        if (error == SockTimeout) continue;
        if (error != 0) return false;
        input.append(block, received);
        return true;
    }
    return false;
}

bool THttpClientServeThread::Evict() {
    int expected = Waiting;
    if (!state.compare_exchange_strong(expected, Evicted)) return false;
    Terminate();
    Wake();
    return true;
}

Clock::time_point THttpClientServeThread::WaitingSince() const {
    return Clock::time_point(Clock::duration(waitingSince.load()));
}

bool THttpClientServeThread::ServeRequest() {
    // An idle connection lives the client time-out; once a request has begun, its whole head and
    // body must arrive within the same time, however slowly the bytes trickle in.
    const auto timeout = std::chrono::milliseconds(server.ClientTimeoutMs);
    Clock::time_point deadline = Clock::now() + timeout;
    bool begun = !input.empty();
    THttpRequestReader::TResult result;
    while ((result = reader.Read(input)) == THttpRequestReader::TResult::NeedMore) {
        if (!Receive(deadline)) return false;
        if (!begun) {
            begun = true;
            deadline = Clock::now() + timeout;
        }
    }
    if (result == THttpRequestReader::TResult::Refused) return false;
    // From here on the slot is no longer given up; the server may have taken it just now.
    int expected = Waiting;
    if (!state.compare_exchange_strong(expected, Answering)) return false;
    THttpRequest& request = reader.Request();
    const std::string& method = request.Method;
    const std::string& uri = request.Uri;
    const std::string& protocol = request.Protocol;
    std::vector<std::string>& headers = request.Headers;
    const bool close = request.Close;

    replyBody.clear();
    int status = 404;
    if (server.OnRequest && Client)
        server.OnRequest(method, uri, headers, Client.get(), request.Body, replyBody, status);
    else
        status = DefaultPage(method, uri, headers, replyBody);

    const std::string statusLine = protocol + " " + std::to_string(status);
    // A request without a protocol is answered without header lines.
    std::string reply = statusLine + "\r\n";
    if (!protocol.empty()) {
        headers.push_back("Content-length: " + std::to_string(replyBody.size()));
        if (close) headers.push_back("Connection: close");
        reply = AnswerHead(statusLine, headers);
    }
    reply += replyBody;
    // The wait for the next request counts from this answer; the slot can be taken once it is sent.
    waitingSince = Clock::now().time_since_epoch().count();
    if (Socket.SendString(reply, server.ClientTimeoutMs, [this] { return Terminated(); }) != 0) return false;
    state = Waiting;
    return !close;
}

THttpServerThread::THttpServerThread() = default;

THttpServerThread::~THttpServerThread() {
    Stop();
    StopClients();
    listener.Abort();
}

int THttpServerThread::Listen() {
    if (const int error = listener.CreateSocket()) return error;
    listener.SetLinger(true, ListenerLingerSeconds);
    listener.SetReuseAddress();
    if (const int error = listener.Bind(ip, port)) return error;
    if (const int error = listener.Listen()) return error;
    running = true;
    start();
    return 0;
}

void THttpServerThread::Execute() {
    while (!Terminated()) {
        FreeEndedClients();
        DrainRefused();
        if (!listener.CanRead(AcceptWaitMs) || Terminated()) continue;
        Accept();
    }
    running = false;
}

void THttpServerThread::Accept() {
    int handle = -1;
    if (listener.Accept(handle) != 0) {
        Pause(AcceptErrorPauseMs);
        return;
    }
    if (connections.load() >= HttpMaxConnections && !EvictLongestWaiting()) {
        Refuse(handle);
        return;
    }
    auto client = std::make_unique<THttpClientServeThread>(handle, *this);
    if (OnNewClient) OnNewClient(*client);
    connections.fetch_add(1);
    client->start();
    clients.push_back(std::move(client));
}

bool THttpServerThread::EvictLongestWaiting() {
    for (;;) {
        THttpClientServeThread* oldest = nullptr;
        for (const auto& client : clients)
            if (!client->Ended() && client->IsWaiting() &&
                (!oldest || client->WaitingSince() < oldest->WaitingSince()))
                oldest = client.get();
        if (!oldest) return false;
        // It may have just got its request whole; then the next one is tried.
        if (!oldest->Evict()) continue;
        oldest->Stop();
        FreeEndedClients();
        return true;
    }
}

void THttpServerThread::Refuse(int handle) {
    if (refused.size() >= std::size_t(HttpMaxConnections)) refused.erase(refused.begin());
    auto socket = std::make_unique<TTCPBlockSocket>();
    socket->Adopt(handle);
    socket->SetLinger(false, 0);
    const std::string reply = AnswerHead("HTTP/1.1 503", {"Content-length: 0", "Connection: close"});
    if (socket->SendString(reply, RefusedSendMs) != 0) return;
    // The request is still read and dropped until the peer closes: a close over unread bytes
    // would reset the connection and could take the answer with it.
    socket->EndSending();
    refused.push_back({std::move(socket), Clock::now() + std::chrono::milliseconds(RefusedLingerMs)});
}

void THttpServerThread::DrainRefused() {
    char block[ReceiveBlockSize];
    const Clock::time_point now = Clock::now();
    std::erase_if(refused, [&](const TRefused& r) {
        std::size_t received = 0;
        int error = 0;
        for (int i = 0; i < RefusedDrainBlocks && error == 0; ++i)
            error = r.Socket->RecvBlock(block, sizeof block, 0, received);
        return (error != 0 && error != SockTimeout) || now >= r.Until;
    });
}

void THttpServerThread::FreeEndedClients() {
    std::erase_if(clients, [](const auto& client) { return client->Ended(); });
}

void THttpServerThread::StopClients() {
    for (const auto& client : clients) {
        client->Terminate();
        client->Wake();
    }
    for (int waited = 0; waited < StopWaitMs && connections.load() > 0; waited += StopStepMs)
        QThread::msleep(StopStepMs);
    clients.clear();
}

void THttpServerThread::StopAndFree(std::unique_ptr<THttpServerThread>& server) {
    if (!server) return;
    server->Terminate();
    server->listener.Shutdown();
    for (int waited = 0; waited < StopWaitMs && server->Running(); waited += StopStepMs)
        QThread::msleep(StopStepMs);
    server->Stop();
    server->StopClients();
    server.reset();
}
