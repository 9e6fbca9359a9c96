#pragma once

#include "channels/uPlainFrame.h"
#include "channels/uTerminal.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string_view>
#include <type_traits>

class TOVPort;

// Within a frame: CR stays, LF stays unless it follows CR, every other control character
// (below 32) is dropped. So CR LF becomes CR.
constexpr bool DropCtrlChar(char c, char last) {
    return !(c == '\r' || (c == '\n' && last != '\r'));
}

// Block: each received block is framed on its own; a frame still open at its end is lost, and
// an over-long frame abandons the rest of the block. Stream: a frame continues across blocks,
// and after an over-long frame the search for "#" goes on with the next character.
enum class TFraming { Block, Stream };

// Cuts received characters into frames: skip to "#"; "#" (re)starts a frame that notifies
// unless the character received just before it is "/"; control characters are filtered by
// DropCtrlChar; ";" completes; a frame whose 255th character is not ";" is discarded.
class TFrameScanner {
public:
    explicit TFrameScanner(TFraming mode) : mode(mode) {}

    // Forgets an open frame and the character before: a new stream begins.
    void Reset() {
        open = false;
        before = ' ';
    }

    // Calls onFrame(frame, notify) for every frame completed in the block; the view is valid only
    // during the call. Returns how many characters were scanned (the whole block, unless an
    // over-long frame abandoned its rest).
    template <class OnFrame> std::size_t Scan(std::string_view block, OnFrame&& onFrame) {
        return Scan(block, onFrame, nullptr);
    }
    // The same, but a frame in the common number form goes to onNumber(frame, channel, value,
    // notify) already parsed.
    template <class OnFrame, class OnNumber>
    std::size_t Scan(std::string_view block, OnFrame&& onFrame, OnNumber&& onNumber);

    // The serial stream's reading stands for a read error, and for its own end, with ";": an
    // open frame completes with what had arrived, and ";" is the character before the next one.
    template <class OnFrame> void CompleteOpenFrame(OnFrame&& onFrame) {
        before = ';';
        if (!open) return;
        open = false;
        frame[length++] = ';';
        onFrame(std::string_view(frame, std::size_t(length)), notify);
    }

private:
    const TFraming mode;
    bool open = false;
    bool notify = true;
    char before = ' '; // the character received before the block
    int length = 0;
    char frame[MaxFrameLength];
};

template <class OnFrame, class OnNumber>
std::size_t TFrameScanner::Scan(std::string_view block, OnFrame&& onFrame, OnNumber&& onNumber) {
    const char* const data = block.data();
    const std::size_t n = block.size();
    if (mode == TFraming::Block) {
        open = false;
        before = '\0';
    }
    std::size_t i = 0;
    while (i < n) {
        if (!open) {
            // In a steady stream the next frame follows at once, without a call to memchr.
            std::size_t start = i;
            if (data[i] != '#') {
                const void* hash = std::memchr(data + i, '#', n - i);
                if (!hash) break;
                start = std::size_t(static_cast<const char*>(hash) - data);
            }
            const bool frameNotify = (start > 0 ? data[start - 1] : before) != '/';
            if constexpr (!std::is_null_pointer_v<std::decay_t<OnNumber>>) {
                // A run of frames in the common number form; after the first, each follows a ";".
                std::size_t at = start;
                bool runNotify = frameNotify;
                while (n - at >= PlainFrameLookahead && data[at] == '#') {
                    int channel = 0;
                    double value = 0;
                    const std::size_t length = ScanPlainNumberFrameAt(data + at, channel, value);
                    if (!length) break;
                    onNumber(std::string_view(data + at, length), channel, value, runNotify);
                    runNotify = true;
                    at += length;
                }
                if (at != start) {
                    i = at;
                    continue;
                }
            }
            notify = frameNotify;
            // The common case, a whole plain frame inside the block, is handed on in place.
            const std::size_t limit = std::min(n, start + MaxFrameLength);
            std::size_t k = start + 1;
            while (k < limit) {
                const unsigned char c = static_cast<unsigned char>(data[k]);
                if (c == ';' || c == '#' || c < 32) break;
                ++k;
            }
            if (k < limit && data[k] == ';') {
                onFrame(std::string_view(data + start, k - start + 1), notify);
                i = k + 1;
                continue;
            }
            length = int(k - start);
            std::memcpy(frame, data + start, std::size_t(length));
            i = k;
            if (length < MaxFrameLength) {
                open = true;
                continue;
            }
            if (mode == TFraming::Block) return i;
            continue;
        }
        const char c = data[i];
        const char prev = i > 0 ? data[i - 1] : before;
        ++i;
        if (c == '#') {
            length = 1;
            notify = prev != '/';
            continue;
        }
        if (static_cast<unsigned char>(c) < 32 && DropCtrlChar(c, frame[length - 1])) continue;
        frame[length++] = c;
        if (c == ';') {
            open = false;
            onFrame(std::string_view(frame, std::size_t(length)), notify);
        } else if (length == MaxFrameLength) {
            open = false;
            if (mode == TFraming::Block) return i;
        }
    }
    if (n > 0) before = data[n - 1];
    return n;
}

// Frames a port's received blocks: each frame goes to the channel store with the port's channel
// filter, and a monitored port's traffic to the terminal view. One per receive thread.
class TPortFramer {
public:
    TPortFramer(TOVPort& port, TFraming mode) : port(port), scanner(mode) {}

    void Receive(std::string_view block);
    // A read error or the end of the serial stream: an open frame is parsed with what had arrived.
    void CompleteOpenFrame();
    // Marks the end of one received block in the terminal view.
    void BlockEnd();
    // Marks the end of the receive loop in the terminal view.
    void StreamEnd();
    void Reset() { scanner.Reset(); }

private:
    void Deliver(std::string_view frame, bool notify, bool monitored);

    TOVPort& port;
    TFrameScanner scanner;
};
