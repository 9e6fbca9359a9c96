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

const char* const ServerName = "Orvelan Web Visualisation HTTP Server";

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
    int expected = Idle;
    if (!state.compare_exchange_strong(expected, Evicted)) return false;
    Terminate();
    Wake();
    return true;
}

Clock::time_point THttpClientServeThread::IdleSince() const {
    return Clock::time_point(Clock::duration(idleSince.load()));
}

bool THttpClientServeThread::BecomeBusy() {
    int expected = Idle;
    return state.compare_exchange_strong(expected, Busy) || expected == Busy;
}

bool THttpClientServeThread::ServeRequest() {
    // An idle connection lives the client time-out; once a request has begun, its whole head and
    // body must arrive within the same time, however slowly the bytes trickle in.
    const auto timeout = std::chrono::milliseconds(server.ClientTimeoutMs);
    Clock::time_point deadline = Clock::now() + timeout;
    if (input.empty()) {
        idleSince = Clock::now().time_since_epoch().count();
        state = Idle;
    }
    THttpRequestReader::TResult result;
    while ((result = reader.Read(input)) == THttpRequestReader::TResult::NeedMore) {
        if (!Receive(deadline)) return false;
        if (state.load() != Busy) {
            if (!BecomeBusy()) return false;
            deadline = Clock::now() + timeout;
        }
    }
    if (result == THttpRequestReader::TResult::Refused) return false;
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

    std::string reply = protocol + " " + std::to_string(status) + "\r\n";
    if (!protocol.empty()) {
        headers.push_back("Content-length: " + std::to_string(replyBody.size()));
        if (close) headers.push_back("Connection: close");
        headers.push_back("Date: " + Rfc822DateTime(std::time(nullptr)));
        headers.push_back(std::string("Server: ") + ServerName);
        headers.emplace_back();
        for (const std::string& header : headers)
            reply += header + "\r\n";
    }
    reply += replyBody;
    if (Socket.SendString(reply, server.ClientTimeoutMs, [this] { return Terminated(); }) != 0) return false;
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
    if (connections.load() >= HttpMaxConnections && !EvictIdleClient()) {
        TTCPBlockSocket refused;
        refused.Adopt(handle);
        refused.SetLinger(false, 0);
        return;
    }
    auto client = std::make_unique<THttpClientServeThread>(handle, *this);
    if (OnNewClient) OnNewClient(*client);
    connections.fetch_add(1);
    client->start();
    clients.push_back(std::move(client));
}

bool THttpServerThread::EvictIdleClient() {
    for (;;) {
        THttpClientServeThread* oldest = nullptr;
        for (const auto& client : clients)
            if (!client->Ended() && client->IsIdle() &&
                (!oldest || client->IdleSince() < oldest->IdleSince()))
                oldest = client.get();
        if (!oldest) return false;
        // It may have just got the first byte of a request; then the next one is tried.
        if (!oldest->Evict()) continue;
        oldest->Stop();
        FreeEndedClients();
        return true;
    }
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
