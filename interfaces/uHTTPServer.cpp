/*
 * A small HTTP server: one listener thread accepts connections, and one serving thread per
 * connection reads requests and writes replies. Listen binds and starts the listener thread. Its
 * Execute loop frees ended connections, polls the listener in 200 ms steps and accepts, refusing
 * connections beyond HttpMaxConnections. Each ServeRequest reads the request line, headers and
 * body from the connection's input buffer through ReadLine, ReadBody and Receive, calls OnRequest
 * or DefaultPage, and sends the status line, headers and body. The atomic connection count is
 * raised by the accepting thread and lowered by each connection thread as it ends; StopClients and
 * StopAndFree poll it and Running to bound their waits.
 */
#include "interfaces/uHTTPServer.h"

#include "interfaces/uServerDataHandling.h"

#include <QThread>
#include <chrono>
#include <cstdio>

namespace {

using Clock = std::chrono::steady_clock;

// The listener is polled with this wait, so Execute checks Terminated and frees ended clients at
// least this often.
constexpr int AcceptWaitMs = 200;
// After a failed accept the loop pauses this long, so that a lasting error does not make it spin.
constexpr int AcceptErrorPauseMs = 10;
// Every wait on a connection is cut into steps of this length, so that a stop ends it.
constexpr int WaitStepMs = 200;
// StopClients and StopAndFree poll every 20 ms for at most 1000 ms, that is 50 polls, before going
// on.
constexpr int StopStepMs = 20;
constexpr int StopWaitMs = 1000;
constexpr int ListenerLingerSeconds = 10;
// Each Receive reads at most this many bytes into a stack buffer, so the largest allowed body
// takes at least four reads.
constexpr std::size_t ReceiveBlockSize = 16 * 1024;

const char* const ServerName = "Orvelan Web Visualisation HTTP Server";

// Only ASCII letters are raised; the header tests in ServeRequest match against upper-case
// prefixes.
std::string Upper(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    return s;
}

// The decimal number after the header's colon, blanks around it allowed; -1 for anything else.
long long ContentLength(const std::string& line) {
    std::size_t at = line.find(':');
    if (at == std::string::npos) return -1;
    ++at;
    while (at < line.size() && (line[at] == ' ' || line[at] == '\t'))
        ++at;
    std::size_t end = line.size();
    while (end > at && (line[end - 1] == ' ' || line[end - 1] == '\t'))
        --end;
    // At most 18 digits are taken, so the value stays below 10^18 and cannot overflow long long;
    // "Content-Length:  42 " gives 42, while "4 2" and "-1" give -1.
    if (at == end || end - at > 18) return -1;
    long long value = 0;
    for (std::size_t i = at; i < end; ++i) {
        if (line[i] < '0' || line[i] > '9') return -1;
        value = value * 10 + (line[i] - '0');
    }
    return value;
}

// The request line's three words: the first two up to a blank, the rest as the protocol.
void SplitRequestLine(const std::string& line, std::string& method, std::string& uri, std::string& protocol) {
    // Runs of blanks between words are skipped, so "GET  /a  HTTP/1.1 " yields "GET", "/a" and
    // "HTTP/1.1"; with only two words the protocol is empty.
    std::size_t at = 0;
    const auto word = [&](bool rest) {
        while (at < line.size() && line[at] == ' ')
            ++at;
        const std::size_t begin = at;
        if (rest) {
            at = line.size();
            std::size_t end = at;
            while (end > begin && line[end - 1] == ' ')
                --end;
            return line.substr(begin, end - begin);
        }
        while (at < line.size() && line[at] != ' ')
            ++at;
        return line.substr(begin, at - begin);
    };
    method = word(false);
    uri = word(false);
    protocol = word(true);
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
    // tm_gmtoff holds the offset in seconds east of UTC; +5:30 is 19800 s, or 330 minutes, and is
    // written as +0530.
    localtime_r(&when, &local);
    const long offsetMinutes = local.tm_gmtoff / 60;
    const long absolute = offsetMinutes < 0 ? -offsetMinutes : offsetMinutes;
    char text[48];
    // The % 7 and % 12 keep both table lookups inside their arrays.
    std::snprintf(text, sizeof text, "%s, %02d %s %04d %02d:%02d:%02d %c%02ld%02ld", days[local.tm_wday % 7],
                  local.tm_mday, months[local.tm_mon % 12], local.tm_year + 1900, local.tm_hour, local.tm_min,
                  local.tm_sec, offsetMinutes < 0 ? '-' : '+', absolute / 60, absolute % 60);
    return text;
}

int DefaultPage(const std::string& method, const std::string& uri, std::vector<std::string>& headers,
                std::string& replyBody) {
    headers.clear();
    // Any method other than GET gets 504 with the headers cleared and nothing added to the body.
    if (method != "GET") return 504;
    headers.push_back("Content-type: Text/Html");
    // The URI is the only part taken from the request, and it is escaped before it enters the
    // page.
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
    // The count falls as the serving loop ends, not when the object is freed; StopClients waits on
    // it, and Accept compares it with HttpMaxConnections.
    server.connections.fetch_sub(1);
}

bool THttpClientServeThread::Receive(Clock::time_point deadline) {
    char block[ReceiveBlockSize];
    while (!Terminated()) {
        // Each RecvBlock waits for the shorter of the time left and 200 ms; for example, with 450
        // ms left the waits are 200, 200 and 50 ms, and a timed-out step only loops back to check
        // Terminated and the deadline.
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) return false;
        std::size_t received = 0;
        const int error =
            Socket.RecvBlock(block, sizeof block, int(std::min<long long>(left, WaitStepMs)), received);
        if (error == SockTimeout) continue;
        // Any other nonzero code ends the read with false, and the connection with it.
        if (error != 0) return false;
        input.append(block, received);
        return true;
    }
    return false;
}

bool THttpClientServeThread::ReadLine(std::string& line) {
    // The deadline applies to each line, so every header line gets its own ClientTimeoutMs.
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(server.ClientTimeoutMs);
    std::size_t searched = 0;
    for (;;) {
        // The search resumes where the last one stopped, so bytes already searched for '\n' are
        // not searched again.
        const std::size_t end = input.find('\n', searched);
        if (end != std::string::npos) {
            std::size_t length = end;
            // A CR before the LF is dropped, and a bare LF also ends a line.
            if (length > 0 && input[length - 1] == '\r') --length;
            if (length > HttpMaxLineLength) return false;
            line.assign(input, 0, length);
            input.erase(0, end + 1);
            return true;
        }
        // Room for the line's CR LF beyond the longest line allowed.
        if (input.size() > HttpMaxLineLength + 1) return false;
        searched = input.size();
        if (!Receive(deadline)) return false;
    }
}

bool THttpClientServeThread::ReadBody(std::size_t n, std::string& body) {
    // One deadline covers all the bytes of the body.
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(server.ClientTimeoutMs);
    while (input.size() < n)
        if (!Receive(deadline)) return false;
    body.assign(input, 0, n);
    input.erase(0, n);
    return true;
}

bool THttpClientServeThread::ServeRequest() {
    std::string line;
    // An empty request line closes the connection rather than being skipped.
    if (!ReadLine(line) || line.empty()) return false;
    std::string method, uri, protocol;
    SplitRequestLine(line, method, uri, protocol);
    if (method.empty() || uri.empty()) return false;

    headers.clear();
    long long contentLength = -1;
    bool close = false;
    // Without a protocol word no headers are read, and the reply is only " <status>" followed by
    // the body.
    if (!protocol.empty()) {
        if (!protocol.starts_with("HTTP/")) return false;
        // Any other version, for example HTTP/1.0, closes the connection after the reply.
        if (!protocol.starts_with("HTTP/1.1")) close = true;
        for (;;) {
            if (!ReadLine(line)) return false;
            if (line.empty()) break;
            // The check comes before storing, so at most HttpMaxHeaderLines lines are kept and one
            // more ends the connection.
            if (int(headers.size()) == HttpMaxHeaderLines) return false;
            const std::string upper = Upper(line);
            // The tests use the upper-cased copy, so header names match in any case while the list
            // keeps each line as sent; the close test matches only one blank after the colon.
            if (upper.starts_with("CONTENT-LENGTH:")) contentLength = ContentLength(line);
            if (upper.starts_with("CONNECTION: CLOSE")) close = true;
            headers.push_back(std::move(line));
        }
    }

    requestBody.clear();
    // A missing or malformed length (-1) or a length of 0 reads no body.
    if (contentLength > 0) {
        if (contentLength > static_cast<long long>(HttpMaxBodyLength)) return false;
        if (!ReadBody(std::size_t(contentLength), requestBody)) return false;
    }

    replyBody.clear();
    int status = 404;
    // The handler gets the request's header list, and whatever it leaves there becomes the reply
    // headers, to which the length, connection, date and server lines are appended.
    if (server.OnRequest && Client)
        server.OnRequest(method, uri, headers, Client.get(), requestBody, replyBody, status);
    else
        status = DefaultPage(method, uri, headers, replyBody);

    std::string reply = protocol + " " + std::to_string(status) + "\r\n";
    if (!protocol.empty()) {
        headers.push_back("Content-length: " + std::to_string(replyBody.size()));
        if (close) headers.push_back("Connection: close");
        headers.push_back("Date: " + Rfc822DateTime(std::time(nullptr)));
        headers.push_back(std::string("Server: ") + ServerName);
        // This empty entry becomes the blank line that ends the header block.
        headers.emplace_back();
        for (const std::string& header : headers)
            reply += header + "\r\n";
    }
    reply += replyBody;
    if (Socket.SendString(reply, server.ClientTimeoutMs, [this] { return Terminated(); }) != 0) return false;
    // Returning true keeps Execute's loop reading the next request on the same connection.
    return !close;
}

THttpServerThread::THttpServerThread() = default;

THttpServerThread::~THttpServerThread() {
    Stop();
    StopClients();
    listener.Abort();
}

// Each step returns its error at once; running is set before start, so StopAndFree's wait sees
// true until Execute clears it.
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
        // Freeing on every turn keeps the client list from holding finished connections.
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
    // A connection over the limit gets no reply: a local socket adopts its handle with linger off,
    // and nothing else keeps it.
    if (connections.load() >= HttpMaxConnections) {
        TTCPBlockSocket refused;
        refused.Adopt(handle);
        refused.SetLinger(false, 0);
        return;
    }
    auto client = std::make_unique<THttpClientServeThread>(handle, *this);
    // OnNewClient runs before start, so it can set Client without racing the connection's thread.
    if (OnNewClient) OnNewClient(*client);
    // The count is raised before start, so the thread's decrement at the end of Execute can never
    // come first.
    connections.fetch_add(1);
    client->start();
    clients.push_back(std::move(client));
}

void THttpServerThread::FreeEndedClients() {
    std::erase_if(clients, [](const auto& client) { return client->Ended(); });
}

void THttpServerThread::StopClients() {
    for (const auto& client : clients) {
        client->Terminate();
        // Terminate alone would leave a thread waiting in a receive step; Wake ends that wait so
        // the flag is seen.
        client->Wake();
    }
    for (int waited = 0; waited < StopWaitMs && connections.load() > 0; waited += StopStepMs)
        QThread::msleep(StopStepMs);
    clients.clear();
}

void THttpServerThread::StopAndFree(std::unique_ptr<THttpServerThread>& server) {
    if (!server) return;
    // Terminate is set and the listener shut down first; then up to a second is allowed for
    // Execute to clear running before Stop and StopClients.
    server->Terminate();
    server->listener.Shutdown();
    for (int waited = 0; waited < StopWaitMs && server->Running(); waited += StopStepMs)
        QThread::msleep(StopStepMs);
    server->Stop();
    server->StopClients();
    server.reset();
}
