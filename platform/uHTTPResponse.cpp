/*
 * Parses one HTTP/1.x response from a blocking socket into a status head and a body, keeping only
 * the body's first bytes. Fill is the only place that receives: it appends to pending and checks
 * the abort flag and the deadline on every pass. ReadLine cuts lines out of pending, ReadHead
 * parses the status line and headers, and Read chooses the body framing from the head. The lines
 * counter is shared by status heads, headers and chunk trailers, so one bound covers the whole
 * response, and every failure leaves a reason in Error.
 */
#include "platform/uHTTPResponse.h"

#include "platform/uDeadline.h"
#include "platform/uErrorText.h"

#include <algorithm>
#include <cctype>

namespace uhttpresponse {
const TResourceString sabgebrochen{"uhttpresponse.sabgebrochen", "Anfrage abgebrochen"};
const TResourceString svorzeitigbeendet{"uhttpresponse.svorzeitigbeendet",
                                        "Verbindung vor dem Ende der Antwort geschlossen"};
const TResourceString sleereantwort{"uhttpresponse.sleereantwort", "Der Server hat nichts gesendet"};
const TResourceString skeinhttp{"uhttpresponse.skeinhttp", "Keine HTTP-Antwort"};
const TResourceString sstatuszeilelang{"uhttpresponse.sstatuszeilelang", "Statuszeile zu lang"};
const TResourceString skopfzeilelang{"uhttpresponse.skopfzeilelang", "Kopfzeile zu lang"};
const TResourceString szuvielekopfzeilen{"uhttpresponse.szuvielekopfzeilen", "Zu viele Kopfzeilen"};
const TResourceString sgefaltetekopfzeile{"uhttpresponse.sgefaltetekopfzeile", "Gefaltete Kopfzeile"};
const TResourceString sungueltigekopfzeile{"uhttpresponse.sungueltigekopfzeile", "Ungültige Kopfzeile"};
const TResourceString sungueltigelaenge{"uhttpresponse.sungueltigelaenge", "Ungültige Content-Length"};
const TResourceString sprotokollwechsel{"uhttpresponse.sprotokollwechsel", "Unerwarteter Protokollwechsel"};
const TResourceString sungueltigeblockgroesse{"uhttpresponse.sungueltigeblockgroesse",
                                              "Ungültige Blockgröße der Antwort"};
const TResourceString sungueltigesblockende{"uhttpresponse.sungueltigesblockende",
                                            "Ungültiges Blockende der Antwort"};
} // namespace uhttpresponse

using namespace uhttpresponse;

namespace {

// The bound on a status, header, chunk-size or trailer line, counted without its CR LF.
constexpr std::size_t MaxLineBytes = 8192;
// Counts header lines, interim heads and trailer lines together over the whole life of one reader.
constexpr int MaxHeaderLines = 100;
// The largest piece one Fill takes from the socket; the buffer lives on the stack.
constexpr std::size_t ReceiveBytes = 16384;

std::string Lower(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

std::string_view Trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

// Calls each(token) for the comma-separated tokens of a header value, trimmed and lower case.
template <typename F> void ForEachToken(std::string_view value, F each) {
    while (!value.empty()) {
        // An npos from find clamps to the end, so the last token needs no trailing comma, and
        // empty tokens between commas are skipped.
        const std::size_t comma = std::min(value.find(','), value.size());
        const std::string_view token = Trim(value.substr(0, comma));
        if (!token.empty()) each(Lower(token));
        value.remove_prefix(std::min(comma + 1, value.size()));
    }
}

// Appends only what still fits under keptBytes. Callers erase the whole piece from pending either
// way, so the excess is read and dropped.
void Keep(std::string& kept, std::size_t keptBytes, std::string_view data) {
    if (kept.size() < keptBytes) kept.append(data.substr(0, keptBytes - kept.size()));
}

// Decimal digits only, small enough for any real body.
bool ParseLength(std::string_view text, unsigned long long& length) {
    // At most 18 digits keep the value below 10^18, inside unsigned long long. An empty value, a
    // sign or a blank fails.
    if (text.empty() || text.size() > 18) return false;
    length = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return false;
        length = length * 10 + unsigned(c - '0');
    }
    return true;
}

// Hex digits, then optionally blanks and chunk extensions after ';'.
bool ParseChunkSize(std::string_view line, unsigned long long& size) {
    // Chunk extensions after ';' are ignored. At most 15 hex digits are allowed, which keeps the
    // size below 2^60.
    const std::size_t end = std::min(line.find(';'), line.size());
    const std::string_view digits = Trim(line.substr(0, end));
    if (digits.empty() || digits.size() > 15) return false;
    size = 0;
    for (const char c : digits) {
        if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
        size = size * 16 +
               unsigned(std::isdigit(static_cast<unsigned char>(c)) ? c - '0' : std::tolower(c) - 'a' + 10);
    }
    return true;
}

} // namespace

// Status and framing facts of the final head. A Transfer-Encoding without "chunked" as its last
// token makes Read ignore Content-Length and read until close.
struct THTTPResponseReader::THead {
    int Status = 0;
    bool Http10 = false;
    bool HasLength = false;
    unsigned long long Length = 0;
    bool HasTransferEncoding = false;
    bool Chunked = false;
    bool Close = false;
    bool KeepAliveAsked = false;
};

TLangText HTTPAbortedText() {
    return sabgebrochen;
}

// Loops until data arrives or there is a reason to stop. An abort or a spent deadline is checked
// before each receive, and a time-out from RecvBlock only leads back to those checks.
bool THTTPResponseReader::Fill() {
    char buffer[ReceiveBytes];
    for (;;) {
        if (aborted) {
            Error = HTTPAbortedText();
            return false;
        }
        const int left = MsLeft(deadline);
        if (left == 0) {
            Error = ErrorCodeText(SockTimeout);
            return false;
        }
        std::size_t received = 0;
        const int result = socket.RecvBlock(buffer, sizeof buffer, left, received);
        // Data that arrived together with an abort is dropped, and the next pass reports the
        // abort.
        if (aborted) continue;
        if (result == 0) {
            pending.append(buffer, received);
            gotAny = true;
            return true;
        }
        if (result == SockTimeout) continue;
        // Set for every receive failure other than a time-out; ReadUntilClose takes this as the
        // end of the body.
        closed = true;
        // The system's reason where one lies behind the failure.
        Error = result == SockConnReset ? TLangText(svorzeitigbeendet) : ErrorCodeText(result);
        return false;
    }
}

// Searches only the bytes not searched before, tracked by scanned, and strips a CR directly before
// the LF. A line that cannot fit fails with the caller's tooLong reason.
bool THTTPResponseReader::ReadLine(std::string& line, const TResourceString& tooLong) {
    std::size_t scanned = 0;
    for (;;) {
        const std::size_t lf = pending.find('\n', scanned);
        if (lf != std::string::npos) {
            std::size_t length = lf;
            if (length > 0 && pending[length - 1] == '\r') --length;
            if (length > MaxLineBytes) break;
            line.assign(pending, 0, length);
            pending.erase(0, lf + 1);
            return true;
        }
        // With no LF in pending, every pending byte belongs to the current line. More than
        // MaxLineBytes + 1 of them would exceed the bound even after a CR is dropped, so 8194
        // bytes without an LF fail at once.
        if (pending.size() > MaxLineBytes + 1) break;
        scanned = pending.size();
        if (!Fill()) return false;
    }
    Error = tooLong;
    return false;
}

bool THTTPResponseReader::ReadHead(THead& head) {
    for (;;) {
        std::string line;
        if (!ReadLine(line, sstatuszeilelang)) {
            // A connection that closed before sending any byte is reported as an empty answer
            // instead of the receive error.
            if (EndedSilently()) Error = sleereantwort;
            return false;
        }
        // "HTTP/1.x NNN", then the end or a blank and any reason.
        const auto digit = [&](std::size_t i) {
            return std::isdigit(static_cast<unsigned char>(line[i])) != 0;
        };
        // For example, "HTTP/1.1 200 OK" and "HTTP/1.0 404" pass, while "HTTP/2 200", "HTTP/1.1
        // 20" and "HTTP/1.1 200OK" fail.
        if (line.size() < 12 || line.compare(0, 7, "HTTP/1.") != 0 || !digit(7) || line[8] != ' ' ||
            !digit(9) || !digit(10) || !digit(11) || (line.size() > 12 && line[12] != ' ')) {
            Error = skeinhttp;
            return false;
        }
        // Each interim head's facts are discarded when the next head starts.
        head = THead{};
        head.Status = std::stoi(line.substr(9, 3));
        // Three digits below 100, such as "099", are no HTTP status.
        if (head.Status < 100) {
            Error = skeinhttp;
            return false;
        }
        head.Http10 = line[7] == '0';
        for (;;) {
            if (!ReadLine(line, skopfzeilelang)) return false;
            if (line.empty()) break;
            if (++lines > MaxHeaderLines) {
                Error = szuvielekopfzeilen;
                return false;
            }
            // An obsolete folded line continues the one before; refused rather than guessed at.
            if (line[0] == ' ' || line[0] == '\t') {
                Error = sgefaltetekopfzeile;
                return false;
            }
            const std::size_t colon = line.find(':');
            // A colon at the start of the line, or a blank or tab before the colon, makes the line
            // invalid, as in "Content-Length : 5".
            if (colon == std::string::npos || colon == 0 || line.find_first_of(" \t") < colon) {
                Error = sungueltigekopfzeile;
                return false;
            }
            const std::string name = Lower(std::string_view(line).substr(0, colon));
            const std::string_view value = Trim(std::string_view(line).substr(colon + 1));
            if (name == "content-length") {
                unsigned long long length = 0;
                // Repeated Content-Length headers must agree; two different lengths fail the
                // response.
                if (!ParseLength(value, length) || (head.HasLength && length != head.Length)) {
                    Error = sungueltigelaenge;
                    return false;
                }
                head.HasLength = true;
                head.Length = length;
            } else if (name == "transfer-encoding") {
                head.HasTransferEncoding = true;
                // Chunked ends up true only when the last token of the last Transfer-Encoding
                // header is "chunked".
                ForEachToken(value, [&](const std::string& token) { head.Chunked = token == "chunked"; });
            } else if (name == "connection") {
                // Close and keep-alive tokens accumulate over all Connection headers and are never
                // cleared within one head.
                ForEachToken(value, [&](const std::string& token) {
                    head.Close = head.Close || token == "close";
                    head.KeepAliveAsked = head.KeepAliveAsked || token == "keep-alive";
                });
            }
        }
        // A 101 answer switches protocols, which this reader does not follow.
        if (head.Status == 101) {
            Error = sprotokollwechsel;
            return false;
        }
        // Interim answers ("100 Continue") come before the real one; their lines count too.
        if (head.Status >= 200) return true;
        // Each interim head counts as one more line, so an endless stream of 1xx answers is
        // bounded as well.
        if (++lines > MaxHeaderLines) {
            Error = szuvielekopfzeilen;
            return false;
        }
    }
}

// Consumes exactly length bytes from pending and the socket, keeping only what fits under
// keptBytes. Bytes after them stay in pending for the caller, such as the CR LF that ends a chunk.
// A length of 0 returns true without receiving.
bool THTTPResponseReader::ReadLength(unsigned long long length, std::string& kept, std::size_t keptBytes) {
    for (;;) {
        const std::size_t take = std::size_t(std::min<unsigned long long>(length, pending.size()));
        Keep(kept, keptBytes, std::string_view(pending).substr(0, take));
        pending.erase(0, take);
        length -= take;
        if (length == 0) return true;
        if (!Fill()) return false;
    }
}

// Each chunk is a hex size line, that many data bytes, and then an empty line; a size of zero ends
// the data. All chunks share one kept prefix.
bool THTTPResponseReader::ReadChunked(std::string& kept, std::size_t keptBytes) {
    std::string line;
    for (;;) {
        unsigned long long size = 0;
        if (!ReadLine(line, sungueltigeblockgroesse)) return false;
        if (!ParseChunkSize(line, size)) {
            Error = sungueltigeblockgroesse;
            return false;
        }
        if (size == 0) break;
        if (!ReadLength(size, kept, keptBytes) || !ReadLine(line, sungueltigesblockende)) return false;
        if (!line.empty()) {
            Error = sungueltigesblockende;
            return false;
        }
    }
    // Trailer lines up to the empty one, bounded as headers are.
    for (;;) {
        if (!ReadLine(line, skopfzeilelang)) return false;
        if (line.empty()) return true;
        if (++lines > MaxHeaderLines) {
            Error = szuvielekopfzeilen;
            return false;
        }
    }
}

// Keeps everything until Fill fails. A failure that marked the connection closed is the normal
// end, so its reason is cleared; an abort or time-out stays a failure.
bool THTTPResponseReader::ReadUntilClose(std::string& kept, std::size_t keptBytes) {
    for (;;) {
        Keep(kept, keptBytes, pending);
        pending.clear();
        if (!Fill()) {
            if (!closed) return false;
            Error = {};
            return true;
        }
    }
}

bool THTTPResponseReader::Read(std::string& kept, std::size_t keptBytes) {
    kept.clear();
    THead head;
    if (!ReadHead(head)) return false;
    // framed is false only for a body read until close, which leaves no connection to reuse.
    bool framed = true;
    bool ok;
    // 204 and 304 carry no body whatever the headers say. Chunked wins over Content-Length, and a
    // Content-Length next to any other Transfer-Encoding is set aside for reading until close.
    if (head.Status == 204 || head.Status == 304 || head.Status < 200)
        ok = true;
    else if (head.Chunked)
        ok = ReadChunked(kept, keptBytes);
    else if (head.HasLength && !head.HasTransferEncoding)
        ok = ReadLength(head.Length, kept, keptBytes);
    else {
        framed = false;
        ok = ReadUntilClose(kept, keptBytes);
    }
    if (!ok) {
        // A failure that closed the connection but left Error empty is reported as the connection
        // closing before the end of the response.
        if (closed && Error.IsEmpty()) Error = svorzeitigbeendet;
        return false;
    }
    // Bytes beyond the response belong to nothing this client sent.
    KeepAlive = framed && !head.Close && (!head.Http10 || head.KeepAliveAsked) && pending.empty();
    return true;
}
