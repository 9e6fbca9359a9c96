#pragma once

// The framing and frame-parsing rules written out plainly, one character at a time, with none of
// the fast paths of the program's own scanner and parser: the fuzz targets hold the program to
// the same results.

#include "channels/uChannelFilter.h"
#include "channels/uNumConvert.h"
#include "channels/uTerminal.h"

#include <string>
#include <string_view>
#include <vector>

namespace framemodel {

struct TFrame {
    std::string Text;
    bool Notify = true;
    bool operator==(const TFrame&) const = default;
};

// Cuts received characters into frames. A block framer starts every block afresh and abandons
// the rest of a block after an over-long frame; a stream framer carries an open frame and the
// character before across blocks and goes on with the next character.
class TModelFramer {
public:
    explicit TModelFramer(bool stream) : stream(stream) {}

    void Feed(std::string_view block, std::vector<TFrame>& frames) {
        if (!stream) {
            open = false;
            hasBefore = false;
        }
        for (std::size_t i = 0; i < block.size(); ++i) {
            const char c = block[i];
            const bool slashBefore = i > 0 ? block[i - 1] == '/' : hasBefore && before == '/';
            if (c == '#') {
                open = true;
                frame = "#";
                notify = !slashBefore;
                continue;
            }
            if (!open) continue;
            if (static_cast<unsigned char>(c) < 32) {
                const bool keep = c == '\r' || (c == '\n' && frame.back() != '\r');
                if (!keep) continue;
            }
            frame += c;
            if (c == ';') {
                frames.push_back({frame, notify});
                open = false;
            } else if (frame.size() == std::size_t(MaxFrameLength)) {
                open = false;
                if (!stream) return;
            }
        }
        if (!block.empty()) {
            before = block.back();
            hasBefore = true;
        }
    }

    // The end of a serial stream: an open frame completes with ";".
    void Complete(std::vector<TFrame>& frames) {
        if (open) frames.push_back({frame + ";", notify});
        open = false;
        before = ';';
        hasBefore = true;
    }

private:
    const bool stream;
    bool open = false;
    bool notify = true;
    std::string frame;
    char before = 0;
    bool hasBefore = false;
};

// What one frame does to the channel store.
struct TParsed {
    bool Accepted = false;
    int Channel = -1;
    char Letter = 0;
    double Number = 0;
    std::string Text; // the text of an S frame, or the console payload with its letter
};

// "#", 1 to 3 characters of channel, "F" or "S" at the 3rd, 4th or 5th character (before the
// final ";"), the value, ";". The channel reads as digits with an optional leading "-" and lies in
// 0..999; a number converts with either decimal mark.
inline TParsed ParseModelFrame(std::string_view frame, const TChannelFilter* filter) {
    TParsed parsed;
    const std::size_t n = frame.size();
    if (n == 0 || frame[0] != '#' || frame[n - 1] != ';') return parsed;
    std::size_t p = 0;
    for (std::size_t pos = 3; pos <= 5; ++pos) {
        if (pos >= n) break; // the letter stands before the final ";"
        const char c = frame[pos - 1];
        if (c == 'F' || c == 'S') {
            p = pos;
            break;
        }
    }
    if (p == 0) return parsed;
    std::string_view digits = frame.substr(1, p - 2);
    const bool negative = digits.front() == '-';
    if (negative) digits.remove_prefix(1);
    if (digits.empty()) return parsed;
    int channel = 0;
    for (const char c : digits) {
        if (c < '0' || c > '9') return parsed;
        channel = channel * 10 + (c - '0');
    }
    if (negative) channel = -channel;
    if (channel < 0 || channel > 999) return parsed;
    if (filter && !filter->Admits(channel)) return parsed;
    parsed.Channel = channel;
    parsed.Letter = frame[p - 1];
    if (channel == 0) {
        parsed.Text = std::string(frame.substr(p - 1, n - p));
        parsed.Accepted = true;
        return parsed;
    }
    const std::string_view value = frame.substr(p, n - 1 - p);
    if (parsed.Letter == 'F') {
        bool ok = false;
        parsed.Number = TryStrToFloatAnySep(value, ok);
        if (!ok) return parsed;
    } else {
        parsed.Text = std::string(value);
    }
    parsed.Accepted = true;
    return parsed;
}

} // namespace framemodel
