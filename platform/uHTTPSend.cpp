/*
 * Sends GET and POST requests over plain HTTP/1.1 and keeps the connection for the next request
 * when the response allows. Request parses the address, drops a kept connection it cannot reuse
 * and builds the request text. It then opens a connection if needed, sends the request and lets
 * THTTPResponseReader read the answer. All steps share one deadline derived from the time-out and
 * the aborted flag that Abort sets from any thread. Socket creation and closing take socketLock,
 * so Abort never meets a half-made socket.
 */
#include "platform/uHTTPSend.h"

#include "platform/uDeadline.h"
#include "platform/uErrorText.h"
#include "platform/uHTTPResponse.h"
#include "platform/uNameLookup.h"

#include <algorithm>
#include <cctype>

namespace uhttpsend {
const TResourceString sungueltigeurl{"uhttpsend.sungueltigeurl", "Ungültige URL"};
const TResourceString snurhttp{"uhttpsend.snurhttp", "Nur http-Adressen werden unterstützt"};
const TResourceString skeinipv6{"uhttpsend.skeinipv6", "IPv6-Adressen werden nicht unterstützt"};
const TResourceString snameunbekannt{"uhttpsend.snameunbekannt",
                                     "Der Hostname konnte nicht aufgelöst werden"};
} // namespace uhttpsend

using namespace uhttpsend;

namespace {

using Clock = std::chrono::steady_clock;

// Decides only whether the text before "://" is a scheme at all.
bool IsScheme(std::string_view text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.';
    });
}

bool EqualNoCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// Two hex digits after '%' become one byte, so "%3A" gives ':'. A '%' without two hex digits after
// it stays as it is.
std::string PercentDecoded(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size() && std::isxdigit(static_cast<unsigned char>(text[i + 1])) &&
            std::isxdigit(static_cast<unsigned char>(text[i + 2]))) {
            out += char(std::stoi(std::string(text.substr(i + 1, 2)), nullptr, 16));
            i += 2;
        } else
            out += text[i];
    }
    return out;
}

// Each three bytes become four digits. A last group of one or two bytes writes two or three digits
// and is padded with '='.
std::string Base64(std::string_view data) {
    static const char digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (std::size_t i = 0; i < data.size(); i += 3) {
        const std::size_t n = std::min<std::size_t>(3, data.size() - i);
        unsigned v = 0;
        for (std::size_t k = 0; k < 3; ++k)
            v = (v << 8) | (k < n ? static_cast<unsigned char>(data[i + k]) : 0u);
        for (std::size_t k = 0; k < 4; ++k)
            out += k <= n ? digits[(v >> (18 - 6 * k)) & 63] : '=';
    }
    return out;
}

// Port stays "80" unless the address names one. User and Password hold percent-decoded text.
struct TAddress {
    std::string Host;
    std::string Port = "80";
    // Path and query as sent in the request line.
    std::string Target;
    std::string User;
    std::string Password;
};

// [http://][user[:password]@]host[:port][/path][?query][#fragment]; false with a reason.
bool ParseUrl(std::string_view url, TAddress& address, TLangText& error) {
    // Every plain false return below carries this reason, and success clears it.
    error = sungueltigeurl;
    // Blanks and control characters could end the request line or start a header of their own.
    if (std::any_of(url.begin(), url.end(),
                    [](char c) { return static_cast<unsigned char>(c) <= ' ' || c == 0x7F; }))
        return false;
    const std::size_t scheme = url.find("://");
    if (scheme != std::string_view::npos && IsScheme(url.substr(0, scheme))) {
        if (!EqualNoCase(url.substr(0, scheme), "http")) {
            error = snurhttp;
            return false;
        }
        url.remove_prefix(scheme + 3);
    }
    const std::size_t authorityEnd = std::min(url.find_first_of("/?#"), url.size());
    std::string_view authority = url.substr(0, authorityEnd);
    std::string_view rest = url.substr(authorityEnd);
    // The fragment is never sent.
    rest = rest.substr(0, std::min(rest.find('#'), rest.size()));

    // The last '@' splits the authority, so the user info may itself contain '@'. The first ':' in
    // the user info splits user from password.
    const std::size_t at = authority.rfind('@');
    if (at != std::string_view::npos) {
        const std::string_view userInfo = authority.substr(0, at);
        const std::size_t colon = std::min(userInfo.find(':'), userInfo.size());
        address.User = PercentDecoded(userInfo.substr(0, colon));
        if (colon < userInfo.size()) address.Password = PercentDecoded(userInfo.substr(colon + 1));
        authority.remove_prefix(at + 1);
    }
    if (!authority.empty() && authority.front() == '[') {
        error = skeinipv6;
        return false;
    }
    // The last ':' starts the port. An empty port, as in "host:", keeps 80, and leading zeros
    // vanish, so "0080" becomes "80".
    const std::size_t colon = authority.rfind(':');
    if (colon != std::string_view::npos) {
        const std::string_view port = authority.substr(colon + 1);
        if (!port.empty()) {
            if (port.size() > 5 ||
                !std::all_of(port.begin(), port.end(), [](char c) { return c >= '0' && c <= '9'; }))
                return false;
            const int value = std::stoi(std::string(port));
            if (value < 1 || value > 65535) return false;
            address.Port = std::to_string(value);
        }
        authority = authority.substr(0, colon);
    }
    if (authority.empty()) return false;
    address.Host = std::string(authority);

    // A target without a leading '/' gets one, so "?q=1" becomes "/?q=1" and an empty target
    // becomes "/".
    if (rest.empty() || rest.front() != '/') address.Target = "/";
    static const char hex[] = "0123456789ABCDEF";
    for (const char c : rest) {
        const auto byte = static_cast<unsigned char>(c);
        // Bytes from 0x80 up go out percent-encoded in upper-case hex, so 0xC3 becomes "%C3".
        // ASCII passes unchanged, since blanks and control characters were refused above.
        if (byte < 0x80)
            address.Target += c;
        else {
            address.Target += '%';
            address.Target += hex[byte >> 4];
            address.Target += hex[byte & 15];
        }
    }
    error = {};
    return true;
}

} // namespace

THTTPSend::THTTPSend(std::size_t keptBytes) : keptBytes(keptBytes) {}

void THTTPSend::SetCredentials(std::string_view newUser, std::string_view newPassword) {
    user = newUser;
    password = newPassword;
}

bool THTTPSend::Get(const std::string& url, int timeoutMs) {
    return Request(url, "GET", {}, timeoutMs);
}

bool THTTPSend::Post(const std::string& url, std::string_view body, int timeoutMs) {
    return Request(url, "POST", body, timeoutMs);
}

// aborted is never reset, so this object fails every later request too. Ending the connection
// under the lock keeps Abort from meeting a socket that Open is creating or Drop is closing.
void THTTPSend::Abort() {
    std::lock_guard guard(socketLock);
    aborted = true;
    socket.EndConnection();
}

void THTTPSend::Drop() {
    std::lock_guard guard(socketLock);
    socket.Close();
    connectedTo.clear();
}

bool THTTPSend::Open(const std::string& host, const std::string& port, TClock::time_point deadline) {
    std::string ip;
    // Each lookup outcome maps to a reason: an unknown name, the socket time-out text, or the
    // abort text.
    switch (TNameLookup::Resolve(host, deadline, aborted, ip)) {
    case TNameLookup::TResult::Found:
        break;
    case TNameLookup::TResult::NotFound:
        errorText = snameunbekannt;
        return false;
    case TNameLookup::TResult::Timeout:
        errorText = ErrorCodeText(SockTimeout);
        return false;
    case TNameLookup::TResult::Aborted:
        errorText = HTTPAbortedText();
        return false;
    }
    {
        std::lock_guard guard(socketLock);
        // Checked under the same lock that Abort takes, so an Abort after the lookup is either
        // seen here or finds the new socket and ends it.
        if (aborted) {
            errorText = HTTPAbortedText();
            return false;
        }
        if (const int created = socket.CreateSocket(); created != 0) {
            errorText = ErrorCodeText(created);
            return false;
        }
    }
    // A refused or unreachable station gives the system's reason, as the TCP ports show it.
    const int result = socket.Connect(ip, port, MsLeft(deadline), &aborted);
    // A connect that succeeded while an abort arrived still counts as a failure and is dropped
    // below.
    if (result == 0 && !aborted) {
        socket.SetNoDelay();
        return true;
    }
    errorText = aborted ? HTTPAbortedText() : ErrorCodeText(result);
    Drop();
    return false;
}

bool THTTPSend::Request(const std::string& url, std::string_view method, std::string_view body,
                        int timeoutMs) {
    response.clear();
    errorText = {};
    if (aborted) {
        errorText = HTTPAbortedText();
        return false;
    }
    // A time-out of zero or less fails before any lookup or connect.
    if (timeoutMs <= 0) {
        errorText = ErrorCodeText(SockTimeout);
        return false;
    }
    const TClock::time_point deadline = TClock::now() + std::chrono::milliseconds(timeoutMs);
    TAddress address;
    if (!ParseUrl(url, address, errorText)) return false;
    // Compared with connectedTo to decide whether the kept connection can serve this address.
    const std::string key = address.Host + ":" + address.Port;
    // A kept connection to elsewhere, or one the server closed or sent stray bytes on, is done.
    if (socket.IsOpen() && (key != connectedTo || socket.CanRead(0))) Drop();

    // Host carries the port only when it is not 80, so it reads "Host: name:8080" for port 8080.
    std::string request = std::string(method) + " " + address.Target + " HTTP/1.1\r\nHost: " + address.Host +
                          (address.Port == "80" ? "" : ":" + address.Port) + "\r\n";
    // Credentials from SetCredentials win over any written in the address.
    if (!user.empty())
        request += "Authorization: Basic " + Base64(user + ":" + password) + "\r\n";
    else if (!address.User.empty())
        request += "Authorization: Basic " + Base64(address.User + ":" + address.Password) + "\r\n";
    request += "Accept: */*\r\n";
    // A GET sends no body headers, and its body is empty.
    if (method == "POST")
        request += "Content-Type: text/html\r\nContent-Length: " + std::to_string(body.size()) + "\r\n";
    request += "\r\n";
    request += body;

    for (;;) {
        // Drop closes the socket, so after a failed pass on a reused connection the next pass
        // opens a new one with reused false; the retry below thus happens at most once.
        const bool reused = socket.IsOpen();
        if (!reused && !Open(address.Host, address.Port, deadline)) return false;
        connectedTo = key;
        // A fresh reader per pass starts with no pending bytes and a zero line count.
        THTTPResponseReader reader(socket, deadline, aborted);
        const int sent = socket.SendString(request, MsLeft(deadline), [this] { return aborted.load(); });
        // Success needs the whole request sent, a whole response read, and no abort in between.
        if (sent == 0 && reader.Read(response, keptBytes) && !aborted) {
            if (!reader.KeepAlive) Drop();
            return true;
        }
        Drop();
        response.clear();
        // The server may close a kept connection just as the request goes out: once more on a new one.
        if (reused && !aborted && (sent == SockConnReset || (sent == 0 && reader.EndedSilently()))) continue;
        // An abort wins; otherwise the send failure's reason is given, and failing that the
        // reader's.
        errorText = aborted ? HTTPAbortedText() : sent != 0 ? ErrorCodeText(sent) : reader.Error;
        return false;
    }
}
