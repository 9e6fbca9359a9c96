/*
 * Pins down by example the 1-based string helpers of uStrScan. Positions count from 1, a result of
 * 0 means not found, and ranges are clipped to the text. The four tests cover searching, blank
 * skipping, copying and matching. They record where conventions differ: SkipCharSetFrom gives 0
 * when the set runs to the end, while SkipBlanksFrom gives one past the end.
 */
#include "channels/uStrScan.h"

#include <gtest/gtest.h>

namespace {

TEST(StrScan, Searching) {
    // The bound limits where a match may end. With a bound of 3, "ab" at position 3 does not fit.
    EXPECT_EQ(PosRange("xxab", "ab", 1, 3), 0);
    EXPECT_EQ(PosRange("xxab", "ab", 1, 4), 3);
    EXPECT_EQ(PosRange("xxab", "ab", 1, 99), 3);
    // An empty pattern is never found.
    EXPECT_EQ(PosRange("xxab", "", 1, 4), 0);
    EXPECT_EQ(PosRange("abab", "ab", 2, 4), 3);
    EXPECT_EQ(PosFrom("abab", "ab", 5), 0);
    EXPECT_EQ(PosFrom("", "a", 1), 0);

    EXPECT_EQ(FindFirstOfAll("12.3,4", ",."), 3);
    EXPECT_EQ(FindFirstOfFrom("12.3,4", ",.", 4), 5);
    EXPECT_EQ(FindFirstOfFrom("12.3", ",.", 10), 0);
    // The range 1 to 2 covers "12", which contains neither separator.
    EXPECT_EQ(FindFirstOf("12.3", ",.", 1, 2), 0);

    EXPECT_EQ(SkipCharSetFrom("123", "0123456789", 1), 0);
    EXPECT_EQ(SkipCharSetFrom("12a3", "0123456789", 1), 3);
    EXPECT_EQ(SkipCharSet("12a3", "0123456789", 3, 2), 0);
    // A start past the end finds nothing.
    EXPECT_EQ(SkipCharSetFrom("12a3", "0123456789", 9), 0);
}

TEST(StrScan, Blanks) {
    EXPECT_EQ(SkipBlanksFrom(" \t ", 1), 4);
    EXPECT_EQ(SkipBlanksFrom("  a", 1), 3);
    EXPECT_EQ(SkipBlanks("  a", 3, 2), 3);
    EXPECT_EQ(SkipBlanks("a   ", 2, 3), 4);
    EXPECT_EQ(LastNonBlank(" \t ", 1), 0);
    EXPECT_EQ(LastNonBlank("", 1), 0);
    EXPECT_EQ(LastNonBlank("ab  ", 1), 2);
    EXPECT_EQ(LastNonBlank("ab  ", 4), 3);
    EXPECT_EQ(SkipBlanksBack("a  b", 1, 3), 1);
    EXPECT_EQ(SkipBlanksBack("a  b", 5, 3), 3);
}

TEST(StrScan, Copying) {
    EXPECT_EQ(CopyRange("abcdef", 2, 4), "bcd");
    // A start after the end copies nothing rather than failing.
    EXPECT_EQ(CopyRange("abcdef", 4, 2), "");
    EXPECT_EQ(CopyRange("abcdef", 5, 99), "ef");
    EXPECT_EQ(CopyRange("abcdef", 9, 12), "");
    EXPECT_EQ(CopyFrom("abcdef", 3), "cdef");
    EXPECT_EQ(CopyRangeShort("abcdef", 2, 300), "bcdef"); // cut at the end, never emptied
    EXPECT_EQ(CopyRangeShort(std::string(300, 'x'), 250, 300), std::string(6, 'x'));
    EXPECT_EQ(CopyFromShort("abc", 2), "bc");
}

TEST(StrScan, Matching) {
    EXPECT_TRUE(MatchAtNoCase("-LANG=EN", "-lang=", 1));
    EXPECT_FALSE(MatchAtNoCase("-LANG=EN", "-lang=de", 1));
    EXPECT_TRUE(MatchAtNoCase("x-Lang=zh", "-lang=zh", 2));
    EXPECT_FALSE(MatchAtNoCase("\xC3\x84", "\xC3\xA4", 1)); // no case folding beyond ASCII
    // An empty prefix never counts as a start, not even of an empty text.
    EXPECT_FALSE(StartsWith("", ""));
    EXPECT_FALSE(StartsWith("ab", "abc"));
    EXPECT_TRUE(StartsWith("abc", "ab"));
    // A position past the end matches nothing.
    EXPECT_FALSE(HasTextAt("abc", "c", 4));
    EXPECT_TRUE(HasTextAt("abc", "c", 3));
    EXPECT_TRUE(HasTextAt("0x1F", "0x", 1));
    EXPECT_FALSE(HasTextAt("abc", "cd", 3));
    EXPECT_TRUE(MatchAt("abcd", "bc", 2, 3));
    // The last argument bounds the match's end: "bc" starting at 2 needs a bound of at least 3.
    EXPECT_FALSE(MatchAt("abcd", "bc", 2, 2));
    // Position 0 is refused.
    EXPECT_FALSE(MatchAt("abcd", "x", 0, 4));
}

} // namespace
