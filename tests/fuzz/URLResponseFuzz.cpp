// Answers the HTTP polling interface's POST with arbitrary responses from a station on loopback
// and scans each response as the POST thread does: the HTTP client keeps the start of the body and
// the port's block framer takes its frames. What must hold:
// - a well-formed response (with a length, chunked, or ended by closing) of any status keeps
//   exactly the first 256 bytes of its body, and only the frames inside them arrive, cut by the
//   block rules of FrameModel.h;
// - whatever came before, even a malformed or cut-off response, the next POST gets its answer.
//
// The input: byte 0 chooses the response's form, byte 1 its status and chunk sizes, the rest is
// the body (or, for the raw form, the whole response as sent).

#include "FrameModel.h"
#include "FuzzCheck.h"

#include "channels/uTerminal.h"
#include "interfaces/uFraming.h"
#include "interfaces/uPortMonitor.h"
#include "interfaces/uURLPort.h"
#include "platform/uHTTPSend.h"
#include "tests/support/LoopbackPeer.h"

#include <charconv>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using fuzzcheck::Printable;
using fuzzcheck::Require;

namespace {

constexpr int PostTimeoutMs = 5000;

// The remote station: reads each request whole, then sends the reply it was given, and closes
// the connection after it when told to.
class TStation {
public:
    TStation() {
        do
            port = loopback::FreePort();
        while (!listener.Listen(port));
        std::thread([this] { Run(); }).detach();
    }

    void SetReply(std::string text, bool closeAfter) {
        std::lock_guard guard(lock);
        reply = std::move(text);
        close = closeAfter;
    }

    std::string Url() const { return "http://127.0.0.1:" + std::to_string(port) + "/station"; }

private:
    void Run() {
        for (;;) {
            loopback::TPeer peer = listener.Accept(1000);
            while (peer.IsOpen() && Serve(peer)) {
            }
        }
    }

    // False once the connection is over.
    bool Serve(loopback::TPeer& peer) {
        std::size_t headEnd;
        while ((headEnd = peer.received.find("\r\n\r\n")) == std::string::npos)
            if (!peer.ReadMore(PostTimeoutMs)) return false;
        std::size_t length = 0;
        const std::size_t field = peer.received.find("Content-Length: ");
        if (field < headEnd) {
            const char* digits = peer.received.data() + field + 16;
            std::from_chars(digits, peer.received.data() + headEnd, length);
        }
        while (peer.received.size() < headEnd + 4 + length)
            if (!peer.ReadMore(PostTimeoutMs)) return false;
        peer.received.erase(0, headEnd + 4 + length);
        std::string text;
        bool closeAfter;
        {
            std::lock_guard guard(lock);
            text = reply;
            closeAfter = close;
        }
        if (!peer.Send(text) || closeAfter) {
            peer.Close();
            return false;
        }
        return true;
    }

    loopback::TListener listener;
    int port = 0;
    std::mutex lock;
    std::string reply;
    bool close = false;
};

// The frames the port's framer delivered, as the terminal view gets them.
class TRecordingMonitor : public TPortMonitorHooks {
public:
    void AddReceivedCommand(std::string_view frame, bool) override { frames.emplace_back(frame); }
    std::vector<std::string> frames;
};

struct TFixture {
    TFixture() {
        Terminal = &terminal;
        InstallPortMonitorHooks(&monitor);
        port.Monitored = true;
    }
    TTerminal terminal;
    TRecordingMonitor monitor;
    TURLPort port;
    TStation* station = new TStation; // runs until the process ends
    THTTPSend client{TURLPort::ScannedResponseBytes};
    TPortFramer framer{port, TFraming::Block};
    int canary = 0;
};

// Posts one frame and scans the response as the POST thread does; false when the POST failed.
bool Post(TFixture& f, std::string_view frame) {
    f.monitor.frames.clear();
    if (!f.client.Post(f.station->Url(), frame, PostTimeoutMs)) return false;
    if (!f.client.Response().empty()) f.framer.Receive(f.client.Response());
    return true;
}

// The frames a block scan of the text gives, quoted as the terminal view shows them.
std::vector<std::string> ModelFrames(std::string_view text) {
    framemodel::TModelFramer model(false);
    std::vector<framemodel::TFrame> frames;
    model.Feed(text, frames);
    std::vector<std::string> quoted;
    for (const auto& frame : frames)
        quoted.push_back("'" + frame.Text + "'");
    return quoted;
}

std::string Chunked(std::string_view body, std::size_t most, fuzzcheck::TInputRandom& random) {
    std::string out;
    while (!body.empty()) {
        const std::size_t n = std::min(body.size(), 1 + random.Below(most));
        char size[16];
        std::snprintf(size, sizeof size, "%zx\r\n", n);
        out += size;
        out += body.substr(0, n);
        out += "\r\n";
        body.remove_prefix(n);
    }
    return out + "0\r\n\r\n";
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static TFixture& f = *new TFixture;
    if (size < 2) return 0;
    const std::string_view input = fuzzcheck::AsText(data, size);
    const int form = data[0] % 4;
    static const int statuses[] = {200, 404, 500, 201};
    const std::string status = "HTTP/1.1 " + std::to_string(statuses[data[1] % 4]) + " Answer\r\n";
    const std::string_view body = input.substr(2);
    fuzzcheck::TInputRandom random(input);

    std::string reply;
    bool closeAfter = false;
    switch (form) {
    case 0:
        reply = status + "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + std::string(body);
        break;
    case 1:
        reply = status + "Transfer-Encoding: chunked\r\n\r\n" + Chunked(body, 1 + data[1] / 4u, random);
        break;
    case 2:
        reply = status + "Connection: close\r\n\r\n" + std::string(body);
        closeAfter = true;
        break;
    default:
        reply = std::string(input.substr(1));
        closeAfter = true;
        break;
    }
    f.station->SetReply(reply, closeAfter);
    const bool answered = Post(f, "#1F1;");
    const std::string& kept = f.client.Response();
    Require(kept.size() <= TURLPort::ScannedResponseBytes, "the client kept more than the scanned bytes");
    if (form != 3) {
        Require(answered, "a well-formed response failed: " + Printable(reply));
        Require(kept == body.substr(0, TURLPort::ScannedResponseBytes),
                "the client kept other bytes than the body's start: " + Printable(kept));
    }
    if (answered)
        Require(f.monitor.frames == ModelFrames(kept),
                "the response gave other frames than its first 256 bytes: " + Printable(kept));
    else
        Require(f.monitor.frames.empty(), "a failed POST delivered frames");

    // The next request is answered, on the same connection or a new one.
    const std::string frame = "#998F" + std::to_string(++f.canary) + ";";
    f.station->SetReply(status + "Content-Length: " + std::to_string(frame.size()) + "\r\n\r\n" + frame,
                        false);
    Require(Post(f, "#2F2;"), "the POST after the response failed");
    Require(f.monitor.frames == std::vector<std::string>{"'" + frame + "'"},
            "the POST after the response did not deliver its frame");
    return 0;
}
