// Feeds arbitrary bytes as received traffic through the framing of the receive loops and the
// channel store's frame parser, and holds both to the plain rules of FrameModel.h:
// - a stream gives the same frames, and so the same channel values, however it is cut into blocks;
// - block framing gives each block's frames by the block rules;
// - every frame stores, notifies and reports what the parsing rules say.

#include "FrameModel.h"
#include "FuzzCheck.h"

#include "channels/uTerminal.h"
#include "channels/uTerminalHooks.h"
#include "interfaces/uFraming.h"
#include "interfaces/uOVPorts.h"
#include "interfaces/uPortMonitor.h"

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

using framemodel::TFrame;
using framemodel::TModelFramer;
using fuzzcheck::Printable;
using fuzzcheck::Require;

namespace {

// Channels with a receiver: one below the free range, one inside the filter bounds used below.
constexpr int ReceiverChannels[] = {7, 150};

// What the store's neighbours saw, in order.
struct TTrace {
    std::vector<std::string> events;
    void Add(std::string event) { events.push_back(std::move(event)); }
};

TTrace trace;

// Stands in for an instrument: the hooks below only count it, nothing dereferences it.
char receiverTag;
TOVElement* const Receiver = reinterpret_cast<TOVElement*>(&receiverTag);

class TRecordingEvaluation : public TEvaluationHooks {
public:
    void Calculate(TOVElement* e) override {
        Require(e == Receiver, "notified an element that is not a receiver");
        trace.Add("F" + std::to_string(Terminal->CurrentChannel));
    }
    void CalculateString(TOVElement* e) override {
        Require(e == Receiver, "notified an element that is not a receiver");
        trace.Add("S" + std::to_string(Terminal->CurrentChannel));
    }
};

class TRecordingConsole : public TConsoleHooks {
public:
    void AddText(std::string_view text, bool& taken) override {
        trace.Add("console " + std::string(text));
        taken = true;
    }
};

// The monitored port's view of the traffic: the frames with their outcome and the bytes scanned.
class TRecordingMonitor : public TPortMonitorHooks {
public:
    void AddRawBytes(std::string_view bytes) override { raw += bytes; }
    void AddReceivedCommand(std::string_view frame, bool ok) override {
        trace.Add(std::string(ok ? "ok " : "no ") + std::string(frame));
    }
    std::string raw;
};

TRecordingMonitor monitor;

class TFuzzPort : public TOVPort {};

struct TStore {
    std::vector<std::uint64_t> numbers;
    std::vector<std::string> texts;
    std::vector<std::string> events;
    bool operator==(const TStore&) const = default;
};

TStore Snapshot() {
    TStore s;
    for (const TKanal& k : Terminal->Kanal) {
        std::uint64_t bits;
        std::memcpy(&bits, &k.Value, sizeof bits);
        s.numbers.push_back(std::isnan(k.Value) ? 0x7ff8000000000000ull : bits);
        s.texts.push_back(k.Text);
    }
    s.events = trace.events;
    return s;
}

void ResetStore() {
    for (TKanal& k : Terminal->Kanal) {
        k.Value = 0;
        k.Text.clear();
    }
    trace.events.clear();
    monitor.raw.clear();
}

std::string Describe(const std::vector<TFrame>& frames) {
    std::string out;
    for (const TFrame& f : frames)
        out += (f.Notify ? "" : "!") + Printable(f.Text, 40) + " ";
    return out;
}

// Cut points: every block ends where the next begins.
std::vector<std::string_view> Cut(std::string_view text, fuzzcheck::TInputRandom& random, std::size_t most) {
    std::vector<std::string_view> blocks;
    while (!text.empty()) {
        const std::size_t n = std::min(text.size(), 1 + random.Below(most));
        blocks.push_back(text.substr(0, n));
        text.remove_prefix(n);
    }
    return blocks;
}

std::vector<TFrame> ScanBlocks(TFraming mode, const std::vector<std::string_view>& blocks, bool complete) {
    TFrameScanner scanner(mode);
    std::vector<TFrame> frames;
    const auto keep = [&](std::string_view frame, bool notify) {
        Require(frame.size() <= std::size_t(MaxFrameLength), "a frame longer than 255 characters");
        frames.push_back({std::string(frame), notify});
    };
    for (const std::string_view block : blocks)
        scanner.Scan(block, keep);
    if (complete) scanner.CompleteOpenFrame(keep);
    return frames;
}

std::vector<TFrame> ModelBlocks(bool stream, const std::vector<std::string_view>& blocks, bool complete) {
    TModelFramer model(stream);
    std::vector<TFrame> frames;
    for (const std::string_view block : blocks)
        model.Feed(block, frames);
    if (complete) model.Complete(frames);
    return frames;
}

// The channel store after the model's frames: what ParseFrame must have done, event by event.
TStore ModelStore(const std::vector<TFrame>& frames, const TChannelFilter* filter) {
    ResetStore();
    std::vector<std::string> events;
    for (const TFrame& frame : frames) {
        const framemodel::TParsed p = framemodel::ParseModelFrame(frame.Text, filter);
        bool ok = false;
        if (p.Accepted && p.Channel == 0) {
            events.push_back("console " + p.Text);
            ok = true;
        } else if (p.Accepted) {
            TKanal& k = Terminal->Kanal[p.Channel];
            if (p.Letter == 'F')
                k.Value = p.Number;
            else
                k.Text = p.Text;
            ok = true;
            if (frame.Notify) {
                ok = false;
                for (const int c : ReceiverChannels)
                    if (c == p.Channel) {
                        events.push_back(p.Letter + std::to_string(c));
                        ok = true;
                    }
            }
        }
        events.push_back(std::string(ok ? "ok '" : "no '") + frame.Text + "'");
    }
    TStore s = Snapshot();
    s.events = events;
    return s;
}

// Parses the frames one by one, as a receive thread or the main window's test field (no port,
// so no filter) does, and checks each outcome against the model; at the end the channels hold
// what the model's store holds.
void CheckParseFrame(const std::vector<TFrame>& frames, const TChannelFilter* filter) {
    TStore expected = ModelStore(frames, filter);
    ResetStore();
    for (const TFrame& frame : frames) {
        const framemodel::TParsed p = framemodel::ParseModelFrame(frame.Text, filter);
        trace.events.clear();
        bool ok = true;
        Terminal->ParseFrame(frame.Text, filter, frame.Notify, ok);
        const std::string what = Printable(frame.Text) + (frame.Notify ? "" : " (silent)");
        if (!p.Accepted) {
            Require(!ok && trace.events.empty(), "a rejected frame reached someone: " + what);
            continue;
        }
        if (p.Channel == 0) {
            Require(ok && trace.events == std::vector<std::string>{"console " + p.Text},
                    "a console frame missed the console: " + what);
            continue;
        }
        const TKanal& k = Terminal->Kanal[p.Channel];
        if (p.Letter == 'F')
            Require(std::memcmp(&k.Value, &p.Number, sizeof(double)) == 0 ||
                        (std::isnan(k.Value) && std::isnan(p.Number)),
                    "a number frame stored another number: " + what);
        else
            Require(k.Text == p.Text, "a text frame stored another text: " + what);
        const bool receiver = p.Channel == ReceiverChannels[0] || p.Channel == ReceiverChannels[1];
        Require(ok == (!frame.Notify || receiver), "a frame reported the wrong outcome: " + what);
        Require(trace.events.size() == (frame.Notify && receiver ? 1u : 0u),
                "a frame notified the wrong receivers: " + what);
    }
    TStore got = Snapshot();
    got.events = expected.events = {};
    Require(got == expected, "parsing frame by frame left other channel values");
}

void Setup() {
    static TTerminal terminal;
    Terminal = &terminal;
    static TRecordingEvaluation evaluation;
    static TRecordingConsole console;
    InstallEvaluationHooks(&evaluation);
    InstallConsoleHooks(&console);
    InstallPortMonitorHooks(&monitor);
    for (const int c : ReceiverChannels)
        terminal.AddReceiver(c, Receiver);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool ready = (Setup(), true);
    (void)ready;
    const std::string_view text = fuzzcheck::AsText(data, size);
    fuzzcheck::TInputRandom random(text);

    // The port's filter follows the input's length: off, on with 100..200, on with 300..200.
    static TFuzzPort port;
    port.Monitored = true;
    port.SetFilterActive(size % 3 != 0);
    port.SetFilterLow(size % 3 == 2 ? 300 : 100);
    port.SetFilterHigh(200);

    // Stream framing does not depend on the cut.
    const std::vector<std::string_view> whole = {text};
    const std::vector<std::string_view> pieces = Cut(text, random, 1 + random.Below(300));
    using TBlocks = std::vector<std::string_view>;
    TBlocks bytes;
    for (std::size_t i = 0; i < text.size(); ++i)
        bytes.push_back(text.substr(i, 1));
    const std::vector<TFrame> expected = ModelBlocks(true, whole, false);
    for (const TBlocks* blocks : {&whole, &pieces, static_cast<const TBlocks*>(&bytes)}) {
        const std::vector<TFrame> got = ScanBlocks(TFraming::Stream, *blocks, false);
        Require(got == expected, "stream frames differ with " + std::to_string(blocks->size()) +
                                     " blocks: got " + Describe(got) + "expected " + Describe(expected));
    }
    Require(ScanBlocks(TFraming::Stream, pieces, true) == ModelBlocks(true, pieces, true),
            "an open frame completes differently at the end of the stream");

    // Block framing frames each block on its own.
    const std::vector<TFrame> blockExpected = ModelBlocks(false, pieces, false);
    Require(ScanBlocks(TFraming::Block, pieces, false) == blockExpected,
            "block frames differ: expected " + Describe(blockExpected));

    // The channel store through a receive loop's framer: the same values however the stream is cut.
    const TStore storeExpected = ModelStore(expected, &port.Filter);
    for (const TBlocks* blocks : {&whole, &pieces}) {
        ResetStore();
        TPortFramer framer(port, TFraming::Stream);
        for (const std::string_view block : *blocks)
            framer.Receive(block);
        Require(monitor.raw == text, "the monitor did not see every byte of the stream");
        Require(Snapshot() == storeExpected,
                "the stream in " + std::to_string(blocks->size()) + " blocks left other channel values");
    }
    const TStore blockStoreExpected = ModelStore(blockExpected, &port.Filter);
    ResetStore();
    TPortFramer blockFramer(port, TFraming::Block);
    for (const std::string_view block : pieces)
        blockFramer.Receive(block);
    Require(Snapshot() == blockStoreExpected, "the blocks left other channel values");

    // Frame by frame, with the port's filter and without one.
    CheckParseFrame(expected, &port.Filter);
    CheckParseFrame(expected, nullptr);
    return 0;
}
