// Reads arbitrary bytes as what browsers send to the web visualisation's server, as a connection
// reads them, and holds the request reader to its rules:
// - it never accepts more than the limits allow: a request line or header line longer than the
//   longest line, more header lines, a longer head or a longer body than allowed is refused;
// - the stream gives the same requests and the same end however it arrives cut into blocks;
// - an accepted request written out again reads back to the same request.
//
// To reach the limits, two bytes of the input stand for runs: 0xFF h l gives h*256+l letters "a",
// 0xFE n gives n header lines.

#include "FuzzCheck.h"

#include "webvisu/uHTTPRequest.h"

#include <algorithm>
#include <string>
#include <vector>

using fuzzcheck::Printable;
using fuzzcheck::Require;

namespace {

// Beyond every limit by far, and small enough to read quickly.
constexpr std::size_t LongestStream = 4 * HttpMaxBodyLength;

std::string Expand(std::string_view input) {
    std::string out;
    for (std::size_t i = 0; i < input.size() && out.size() < LongestStream; ++i) {
        const unsigned char c = static_cast<unsigned char>(input[i]);
        if (c == 0xFF && i + 2 < input.size()) {
            out.append(std::size_t(static_cast<unsigned char>(input[i + 1])) * 256 +
                           static_cast<unsigned char>(input[i + 2]),
                       'a');
            i += 2;
        } else if (c == 0xFE && i + 1 < input.size()) {
            for (int n = static_cast<unsigned char>(input[++i]); n > 0; --n)
                out += "X-Line: " + std::to_string(n) + "\r\n";
        } else {
            out += input[i];
        }
    }
    if (out.size() > LongestStream) out.resize(LongestStream);
    return out;
}

// What a connection made of a stream: its requests, then how it ended.
struct TOutcome {
    std::vector<THttpRequest> requests;
    bool refused = false;
    std::string left; // received but not yet part of a request
    bool operator==(const TOutcome&) const = default;
};

TOutcome Read(const std::vector<std::string_view>& blocks) {
    TOutcome outcome;
    THttpRequestReader reader;
    std::string input;
    for (const std::string_view block : blocks) {
        input += block;
        for (;;) {
            const THttpRequestReader::TResult result = reader.Read(input);
            if (result == THttpRequestReader::TResult::NeedMore) break;
            if (result == THttpRequestReader::TResult::Refused) {
                outcome.refused = true;
                return outcome;
            }
            outcome.requests.push_back(reader.Request());
        }
    }
    outcome.left = input;
    return outcome;
}

std::string Upper(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    return s;
}

void CheckLimits(const THttpRequest& r) {
    const std::string what = "the request " + Printable(r.Method + " " + r.Uri + " " + r.Protocol, 80);
    Require(!r.Method.empty() && !r.Uri.empty(), what + " has no method or no URI");
    Require(r.Method.find(' ') == std::string::npos && r.Uri.find(' ') == std::string::npos,
            what + " has a blank in its method or URI");
    Require(r.Method.size() + r.Uri.size() + (r.Protocol.empty() ? 1 : 2 + r.Protocol.size()) <=
                HttpMaxLineLength,
            what + " has a request line longer than the limit");
    Require(r.Protocol.empty() || r.Protocol.starts_with("HTTP/"), what + " has another protocol than HTTP");
    Require(r.Headers.size() <= std::size_t(HttpMaxHeaderLines),
            what + " has more header lines than the limit");
    Require(r.Body.size() <= HttpMaxBodyLength, what + " has a longer body than the limit");
    std::size_t head = r.Method.size() + r.Uri.size() + (r.Protocol.empty() ? 1 : 2 + r.Protocol.size());
    for (const std::string& header : r.Headers)
        head += header.size();
    Require(head <= HttpMaxHeadLength, what + " has a longer head than the limit");
    bool close = !r.Protocol.empty() && !r.Protocol.starts_with("HTTP/1.1");
    for (const std::string& header : r.Headers) {
        Require(!header.empty() && header.size() <= HttpMaxLineLength &&
                    header.find('\n') == std::string::npos,
                what + " has a header line that is empty, too long or holds a line end");
        close = close || Upper(header).starts_with("CONNECTION: CLOSE");
    }
    Require(r.Close == close, what + " ends the connection where it should not, or keeps it");
    Require(r.Protocol.empty() ? r.Headers.empty() && r.Body.empty() : true,
            what + " without protocol has headers or a body");
}

std::string Write(const THttpRequest& r) {
    std::string out = r.Method + " " + r.Uri;
    if (r.Protocol.empty()) return out + "\r\n";
    out += " " + r.Protocol + "\r\n";
    for (const std::string& header : r.Headers)
        out += header + "\r\n";
    return out + "\r\n" + r.Body;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string stream = Expand(fuzzcheck::AsText(data, size));
    const TOutcome whole = Read({stream});
    for (const THttpRequest& request : whole.requests) {
        CheckLimits(request);
        const TOutcome again = Read({Write(request)});
        Require(again.requests.size() == 1 && again.requests[0] == request && !again.refused &&
                    again.left.empty(),
                "the request written out again reads differently: " + Printable(Write(request)));
    }

    fuzzcheck::TInputRandom random(stream);
    static const std::size_t longest[] = {1, 3, 64, 4096};
    // Blocks of a few bytes, but not hundreds of thousands of them.
    const std::size_t most = std::max(longest[random.Below(4)], stream.size() / 2048);
    std::vector<std::string_view> blocks;
    for (std::string_view rest = stream; !rest.empty();) {
        const std::size_t n = std::min(rest.size(), 1 + random.Below(most));
        blocks.push_back(rest.substr(0, n));
        rest.remove_prefix(n);
    }
    Require(Read(blocks) == whole, "the stream read in blocks of at most " + std::to_string(most) +
                                       " bytes gives other requests than read whole: " + Printable(stream));
    return 0;
}
