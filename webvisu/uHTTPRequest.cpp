/*
 * Reads HTTP requests piece by piece from a buffer that grows as bytes arrive. Read is called
 * after each arrival and works through the request line, the headers and the body in steps,
 * removing each finished line from the front of the input. Between calls it keeps step, searched,
 * headLength and contentLength. It returns NeedMore until a whole request is there, and Refused
 * for a malformed request line or any exceeded limit. On Request it resets itself, so the next
 * request can be read from the same buffer.
 */
#include "webvisu/uHTTPRequest.h"

namespace {

// Only ASCII letters are changed, so header names like "content-length" or "Connection: close"
// match in any case.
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
    // An empty value or more than 18 digits gives -1, which keeps the value below 10^18 within
    // long long. For example " 42 " gives 42 and "4 2" gives -1.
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
    std::size_t at = 0;
    // word(false) skips blanks and takes up to the next blank. word(true) takes the rest with
    // trailing blanks trimmed. "GET  /poll?c=1 HTTP/1.1" gives "GET", "/poll?c=1" and "HTTP/1.1";
    // with two words the protocol is empty.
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

bool THttpRequestReader::NextLine(std::string& input, std::string& line) {
    // searched makes a later call resume where the last search stopped instead of rescanning bytes
    // that held no line end.
    const std::size_t end = input.find('\n', searched);
    if (end == std::string::npos) {
        // Room for the line's CR LF beyond the longest line allowed.
        if (input.size() > HttpMaxLineLength + 1) refused = true;
        // The next call continues the search at the end of what is here now.
        searched = input.size();
        return false;
    }
    std::size_t length = end;
    // Dropping a CR before the LF lets both CR LF and a bare LF end a line.
    if (length > 0 && input[length - 1] == '\r') --length;
    // Sums the lengths of all lines of one request, without line ends. It is reset only once a
    // request is complete.
    headLength += length;
    if (length > HttpMaxLineLength || headLength > HttpMaxHeadLength) {
        refused = true;
        return false;
    }
    line.assign(input, 0, length);
    input.erase(0, end + 1);
    // The line was removed from the front of input, so the search starts over at 0.
    searched = 0;
    return true;
}

THttpRequestReader::TResult THttpRequestReader::Read(std::string& input) {
    std::string line;
    if (step == TStep::RequestLine) {
        if (!NextLine(input, line)) return refused ? TResult::Refused : TResult::NeedMore;
        // A fresh request and content length, so nothing from the previous request carries over.
        request = THttpRequest();
        contentLength = -1;
        SplitRequestLine(line, request.Method, request.Uri, request.Protocol);
        if (line.empty() || request.Method.empty() || request.Uri.empty()) return TResult::Refused;
        // A request line without a protocol word is read with no headers and no body, since
        // contentLength stays -1.
        if (!request.Protocol.empty()) {
            if (!request.Protocol.starts_with("HTTP/")) return TResult::Refused;
            // Any other version, such as HTTP/1.0, marks the connection to close after the answer.
            if (!request.Protocol.starts_with("HTTP/1.1")) request.Close = true;
            step = TStep::Headers;
        } else {
            step = TStep::Body;
        }
    }
    while (step == TStep::Headers) {
        if (!NextLine(input, line)) return refused ? TResult::Refused : TResult::NeedMore;
        if (line.empty()) {
            step = TStep::Body;
            break;
        }
        // The count is checked before adding, so the header line after the HttpMaxHeaderLines-th
        // one is refused.
        if (int(request.Headers.size()) == HttpMaxHeaderLines) return TResult::Refused;
        const std::string upper = Upper(line);
        // A later Content-Length line replaces an earlier one, and a malformed value gives -1,
        // which reads no body.
        if (upper.starts_with("CONTENT-LENGTH:")) contentLength = ContentLength(line);
        if (upper.starts_with("CONNECTION: CLOSE")) request.Close = true;
        request.Headers.push_back(std::move(line));
    }
    // A body is read only for a positive length. Because step is already Body, a NeedMore here
    // resumes at this point once more bytes arrive.
    if (contentLength > 0) {
        if (contentLength > static_cast<long long>(HttpMaxBodyLength)) return TResult::Refused;
        if (input.size() < std::size_t(contentLength)) return TResult::NeedMore;
        request.Body.assign(input, 0, std::size_t(contentLength));
        input.erase(0, std::size_t(contentLength));
    }
    // Back to the first step, so the bytes left in input are read as the next request.
    step = TStep::RequestLine;
    headLength = 0;
    return TResult::Request;
}
