/*
 * Exercises TFrameScanner, which cuts "#...;" frames out of received bytes in two modes. Block
 * treats each piece on its own, while Stream carries an open frame and the preceding character
 * across pieces. A table runs every input through both modes. Further tests cover what Scan
 * returns on an over-long frame, completing an open frame after a read error, and which control
 * characters DropCtrlChar discards.
 */
#include "interfaces/uFraming.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

struct FramingCase {
    const char* name;
    std::vector<std::string> blocks;
    std::vector<std::string> blockFrames;  // framed block by block
    std::vector<std::string> streamFrames; // framed as one stream
};

// Lets gtest print a failing case by its name instead of dumping its fields.
void PrintTo(const FramingCase& c, std::ostream* os) {
    *os << c.name;
}

// A frame as the scanner gave it, "!" in front when it does not notify.
std::vector<std::string> Frames(TFraming mode, const std::vector<std::string>& blocks) {
    TFrameScanner scanner(mode);
    std::vector<std::string> frames;
    for (const std::string& block : blocks)
        scanner.Scan(block, [&](std::string_view frame, bool notify) {
            frames.push_back((notify ? "" : "!") + std::string(frame));
        });
    return frames;
}

const std::string longBody(251, 'a'); // "#1S" + 251 + ";" = 255 characters

std::vector<FramingCase> Cases() {
    // Where the two columns differ, block mode drops a frame still open at a block's end and
    // forgets a trailing "/" or CR, and an over-long frame discards the rest of its block; the
    // stream keeps all of these.
    return {
        {"NoiseAroundFrames", {"ab#12F3;cd;x#2F5;;"}, {"#12F3;", "#2F5;"}, {"#12F3;", "#2F5;"}},
        {"SlashSilences", {"/#12F3;"}, {"!#12F3;"}, {"!#12F3;"}},
        {"SlashInsideABlock", {"x/#5F1;"}, {"!#5F1;"}, {"!#5F1;"}},
        {"HashRestarts", {"#1#2F5;"}, {"#2F5;"}, {"#2F5;"}},
        {"RestartLooksAtTheCharacterBeforeIt",
         {"/#1#2F5;", "#1/#3F1;"},
         {"#2F5;", "!#3F1;"},
         {"#2F5;", "!#3F1;"}},
        {"CrLfBecomesCr", {"#1Sa\r\nb;"}, {"#1Sa\rb;"}, {"#1Sa\rb;"}},
        {"LoneLfStays", {"#1Sa\nb;"}, {"#1Sa\nb;"}, {"#1Sa\nb;"}},
        {"TabAndOtherControlsVanish", {"#1S\tx\x01\x1f;"}, {"#1Sx;"}, {"#1Sx;"}},
        {"ControlsOutsideFramesAreNoise", {"\r\n#1F1;\r\n#2F2;"}, {"#1F1;", "#2F2;"}, {"#1F1;", "#2F2;"}},
        {"BytesAbove127Stay", {"#1S\xc3\xa4;"}, {"#1S\xc3\xa4;"}, {"#1S\xc3\xa4;"}},
        {"FrameOf255Parses", {"#1S" + longBody + ";"}, {"#1S" + longBody + ";"}, {"#1S" + longBody + ";"}},
        {"DroppedControlsDoNotCount",
         {"#1S" + longBody + "\t\t;"},
         {"#1S" + longBody + ";"},
         {"#1S" + longBody + ";"}},
        {"OverLongDiscardsRestOfBlockOnly",
         {"#1S" + longBody + "b;#5F1;", "#6F1;"},
         {"#6F1;"},
         {"#5F1;", "#6F1;"}},
        {"SplitFrameLivesOnlyOnTheStream", {"#12F", "3;"}, {}, {"#12F3;"}},
        {"SlashAtEndOfPreviousBlock", {"ab/", "#5F1;"}, {"#5F1;"}, {"!#5F1;"}},
        {"CrLfSplitAcrossBlocks", {"#1Sa\r", "\nb;"}, {}, {"#1Sa\rb;"}},
        {"RestartInTheNextBlock", {"#1F", "#2F5;"}, {"#2F5;"}, {"#2F5;"}},
        {"OverLongSplitAcrossBlocks", {"#1S" + longBody, "b;#7F1;"}, {"#7F1;"}, {"#7F1;"}},
    };
}

class FramingTable : public ::testing::TestWithParam<FramingCase> {};

TEST_P(FramingTable, CutsFramesOnBlocksAndOnTheStream) {
    const FramingCase& c = GetParam();
    EXPECT_EQ(Frames(TFraming::Block, c.blocks), c.blockFrames);
    EXPECT_EQ(Frames(TFraming::Stream, c.blocks), c.streamFrames);
}

// The case names become the test names, so each case is reported and filtered on its own.
INSTANTIATE_TEST_SUITE_P(Framing, FramingTable, ::testing::ValuesIn(Cases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Framing, AnOverLongFrameEndsTheScanOfItsBlockAtIts255thCharacter) {
    const std::string block = "xy#1S" + longBody + "b;#5F1;";
    TFrameScanner blocks(TFraming::Block);
    // Block mode stops at the frame's 255th character: 2 noise characters plus "#1S", 251 'a' and
    // "b" make 257, leaving "#5F1;" unscanned, whereas the stream consumes the whole block.
    EXPECT_EQ(blocks.Scan(block, [](std::string_view, bool) {}), 2u + 255u);
    TFrameScanner stream(TFraming::Stream);
    EXPECT_EQ(stream.Scan(block, [](std::string_view, bool) {}), block.size());
}

// The serial stream stands for a read error with ";", which also becomes the character before.
TEST(Framing, AReadErrorCompletesTheOpenFrameWithWhatHadArrived) {
    TFrameScanner stream(TFraming::Stream);
    std::vector<std::string> frames;
    const auto collect = [&](std::string_view frame, bool notify) {
        frames.push_back((notify ? "" : "!") + std::string(frame));
    };
    stream.Scan("x/#5F12", collect);
    // Closes "#5F12" with ";" and keeps it silent because of the "/"; the second call finds
    // nothing open and adds nothing.
    stream.CompleteOpenFrame(collect);
    stream.CompleteOpenFrame(collect);
    stream.Scan("ab/", collect);
    // The ";" replaces the trailing "/" as the character before, so "#6F1;" notifies; the last
    // completion adds nothing because "#1S" plus 251 'a' and "b" has already reached 255
    // characters.
    stream.CompleteOpenFrame(collect);
    stream.Scan("#6F1;#1S" + longBody + "b", collect);
    stream.CompleteOpenFrame(collect);
    EXPECT_EQ(frames, (std::vector<std::string>{"!#5F12;", "#6F1;"}));
}

TEST(Framing, DropCtrlCharKeepsOnlyCrAndALfNotAfterCr) {
    EXPECT_FALSE(DropCtrlChar('\r', 'a'));
    EXPECT_FALSE(DropCtrlChar('\n', 'a'));
    EXPECT_TRUE(DropCtrlChar('\n', '\r'));
    EXPECT_TRUE(DropCtrlChar('\t', 'a'));
    EXPECT_TRUE(DropCtrlChar('\0', 'a'));
}

} // namespace
