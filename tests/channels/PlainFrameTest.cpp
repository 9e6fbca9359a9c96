/*
 * Checks that the fast scanner for plain number frames reads every frame it accepts exactly as the
 * terminal's general parse would, and declines the rest. FastParse pads the frame with spaces and
 * calls ScanPlainNumberFrameAt. GeneralParse runs TTerminal::ParseFrame on a fresh terminal and
 * reports which channel took a value. ExpectSameAsGeneral joins the two, checking nothing when the
 * fast scan returns 0. A table of hand-picked frames and 200000 generated ones both go through it.
 */
#include "channels/uPlainFrame.h"
#include "channels/uTerminal.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <string>

namespace {

// What the general parse stores for a frame: its channel's number, or nothing.
struct TStored {
    bool stored = false;
    int channel = 0;
    double value = 0;
};

TStored GeneralParse(std::string_view frame) {
    // Setting every value to NaN first makes the stored value show up as the one channel that is
    // no longer NaN. The search starts at channel 1, so a frame for channel 0 counts as not
    // stored.
    TTerminal terminal;
    for (TKanal& k : terminal.Kanal)
        k.Value = NAN;
    bool ok = false;
    terminal.ParseFrame(frame, nullptr, true, ok);
    for (int c = 1; c < ChannelCount; ++c)
        if (!std::isnan(terminal.Kanal[c].Value)) return {true, c, terminal.Kanal[c].Value};
    return {};
}

// The frame at the start of a block with room behind it, as the fast reading needs.
std::size_t FastParse(const std::string& frame, int& channel, double& value) {
    // The padding lets the scan look up to PlainFrameLookahead characters past the ';' while
    // staying inside the block.
    std::string block = frame + std::string(PlainFrameLookahead, ' ');
    return ScanPlainNumberFrameAt(block.data(), channel, value);
}

void ExpectSameAsGeneral(const std::string& frame) {
    int channel = 0;
    double value = 0;
    const std::size_t length = FastParse(frame, channel, value);
    if (length == 0) return; // left to the general parse
    // An accepted frame must end exactly at its first ';'. For "#1F0;" that is a length of 5.
    ASSERT_EQ(length, frame.find(';') + 1) << frame;
    const TStored general = GeneralParse(frame.substr(0, length));
    ASSERT_TRUE(general.stored) << frame;
    EXPECT_EQ(channel, general.channel) << frame;
    // The bytes are compared rather than using ==, so -0.0 against 0.0 counts as a difference.
    EXPECT_EQ(std::memcmp(&value, &general.value, sizeof value), 0) << frame << " " << value;
}

TEST(PlainFrame, ReadsTheCommonFormAsTheGeneralParseDoes) {
    struct {
        const char* frame;
        bool fast;
        int channel;
        double value;
    } cases[] = {
        {"#1F0;", true, 1, 0},
        {"#999F1234567;", true, 999, 1234567},
        {"#001F5;", true, 1, 5},
        {"#12F-2,5;", true, 12, -2.5},
        {"#12F.5;", true, 12, 0.5},
        {"#12F5.;", true, 12, 5},
        {"#7F-0;", true, 7, -0.0},
        {"#7F1234567.1234567;", true, 7, 1234567.1234567},
        {"#7F0.1;", true, 7, 0.1},
        // Left to the general parse: longer numbers, exponents, signs, texts, the console, errors.
        {"#7F12345678;", false, 0, 0},
        {"#7F1e3;", false, 0, 0},
        {"#7F+1;", false, 0, 0},
        {"#7S12;", false, 0, 0},
        {"#0F1;", false, 0, 0},
        {"#1234F1;", false, 0, 0},
        {"#7F;", false, 0, 0},
        {"#7F-;", false, 0, 0},
        {"#7F1.2.3;", false, 0, 0},
        {"#7F1#2F3;", false, 0, 0},
    };
    for (const auto& c : cases) {
        int channel = 0;
        double value = 0;
        const std::size_t length = FastParse(c.frame, channel, value);
        EXPECT_EQ(length != 0, c.fast) << c.frame;
        if (!c.fast) continue;
        EXPECT_EQ(length, std::strlen(c.frame)) << c.frame;
        EXPECT_EQ(channel, c.channel) << c.frame;
        EXPECT_EQ(value, c.value) << c.frame;
        // EXPECT_EQ holds -0.0 equal to 0.0, so the sign of "#7F-0;" is checked separately.
        EXPECT_EQ(std::signbit(value), std::signbit(c.value)) << c.frame;
        ExpectSameAsGeneral(c.frame);
    }
}

// Frames made of the characters that matter, most of them near the common form.
TEST(PlainFrame, NeverDiffersFromTheGeneralParseOnGeneratedFrames) {
    // A fixed seed makes every run generate the same frames, so a failure repeats.
    std::mt19937 random(20261213);
    const std::string alphabet = "0123456789-.,;#FSe+ x";
    auto pick = [&](const std::string& from) { return from[random() % from.size()]; };
    for (int n = 0; n < 200000; ++n) {
        std::string frame = "#";
        const int channelDigits = 1 + int(random() % 4);
        for (int i = 0; i < channelDigits; ++i)
            frame += pick("0123456789");
        // One time in eight, the type letter is drawn from the whole alphabet instead of 'F'.
        frame += random() % 8 ? 'F' : pick(alphabet);
        const int body = int(random() % 20);
        for (int i = 0; i < body; ++i)
            frame += random() % 4 ? pick("0123456789") : pick(alphabet);
        frame += ';';
        ExpectSameAsGeneral(frame);
        // Stops at the first fatal mismatch rather than reporting up to 200000 of them.
        if (HasFatalFailure()) return;
    }
}

} // namespace
