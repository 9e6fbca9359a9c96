/*
 * Tests the number and text conversions: strict integer parsing, float parsing that takes either
 * decimal mark, float text at fifteen significant digits, colour and integer literals, bool words,
 * binary and hex, decimal formatting, and small helpers. The DecimalMarks fixture saves the
 * platform separator and the user's mark before each test and writes them back afterwards, so
 * tests that switch marks leave nothing behind. Parse tests preset ok to the opposite of the
 * expected result, so a flag the function never writes is caught.
 */
#include "channels/uNumConvert.h"
#include "platform/uFormatSettings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

// Restores the two decimal marks after a test changes them.
class DecimalMarks : public testing::Test {
protected:
    // Captures both marks before the test body changes them; TearDown writes these same values
    // back.
    void SetUp() override {
        platform = DefaultFormatSettings().DecimalSeparator.load();
        user = UserDecimalMark();
    }
    void TearDown() override {
        DefaultFormatSettings().DecimalSeparator = platform;
        SetUserDecimalMark(user);
    }
    char platform = '.';
    char user = '.';
};

struct IntCase {
    const char* text;
    bool ok;
    std::int32_t value;
};

// Only an optional leading minus followed by decimal digits is accepted. Leading zeros pass, and
// the full int32 range is accepted, its minimum included. One past either end, a plus, spaces or a
// hex prefix fail with value 0.
TEST(NumConvert, TryStrToIntDigitsAcceptsOnlyDigitsAndOneMinus) {
    const IntCase cases[] = {
        {"-12", true, -12},
        {"0", true, 0},
        {"007", true, 7},
        {"2147483647", true, 2147483647},
        {"-2147483648", true, std::numeric_limits<std::int32_t>::min()},
        {"2147483648", false, 0},
        {"-2147483649", false, 0},
        {"99999999999999999999", false, 0},
        {"+5", false, 0},
        {" 5", false, 0},
        {"5 ", false, 0},
        {"1.5", false, 0},
        {"", false, 0},
        {"-", false, 0},
        {"--1", false, 0},
        {"1-", false, 0},
        {"0x10", false, 0},
    };
    for (const auto& c : cases) {
        bool ok = !c.ok;
        EXPECT_EQ(TryStrToIntDigits(c.text, ok), c.value) << c.text;
        EXPECT_EQ(ok, c.ok) << c.text;
    }
}

struct FloatCase {
    const char* text;
    bool ok;
    double value;
};

// Each case runs under both platform separators to show the result does not depend on them;
// TryStrToRealAnySep is checked for ok only. A leading plus is taken, NaN, infinity words and
// overflow such as 1e400 fail, while 1e-400 underflows to 0 and succeeds.
TEST_F(DecimalMarks, TryStrToFloatAnySepTakesEitherMarkWhateverThePlatformMark) {
    const FloatCase cases[] = {
        {"1.5", true, 1.5},  {"1,5", true, 1.5},   {"1e3", true, 1000}, {"-2,5E-1", true, -0.25},
        {"+4", true, 4},     {".5", true, 0.5},    {"1E+2", true, 100}, {"1e-400", true, 0.0},
        {"1.5.2", false, 0}, {"1,5.2", false, 0},  {"1'000", false, 0}, {"", false, 0},
        {"abc", false, 0},   {" 1", false, 0},     {"1 ", false, 0},    {"1e", false, 0},
        {"Nan", false, 0},   {"+Inf", false, 0},   {"-Inf", false, 0},  {"inf", false, 0},
        {"1e400", false, 0}, {"-1e400", false, 0}, {"+-1", false, 0},   {"0x10", false, 0},
        {".", false, 0},     {"-", false, 0},      {"+", false, 0},     {"1+2", false, 0},
    };
    for (char mark : {',', '.'}) {
        DefaultFormatSettings().DecimalSeparator = mark;
        for (const auto& c : cases) {
            bool ok = !c.ok;
            EXPECT_EQ(TryStrToFloatAnySep(c.text, ok), c.value) << c.text << " mark " << mark;
            EXPECT_EQ(ok, c.ok) << c.text << " mark " << mark;
            bool okReal = !c.ok;
            TryStrToRealAnySep(c.text, okReal);
            EXPECT_EQ(okReal, c.ok) << c.text;
        }
    }
}

// Received numbers are nearly all plain decimals; whatever way they are read, each must give
// exactly the double nearest to its decimal value, as the general conversion does.
TEST(NumConvert, PlainDecimalsReadAsTheNearestDouble) {
    // Fixed edge texts: signed zeros, a lone leading or trailing mark, the digits of the largest
    // double, 9007199254740993, which lies halfway between two doubles, and long runs of leading
    // zeros.
    std::vector<std::string> texts = {"5.",
                                      ".5",
                                      "-.5",
                                      "-0",
                                      "0,000",
                                      "-0.0",
                                      "999999999999999",
                                      "0.1",
                                      "0,3",
                                      "1.7976931348623157",
                                      "9007199254740993",
                                      "000000000000000001",
                                      "123456789012345.6",
                                      "4.35",
                                      "-8,125"};
    // A fixed seed gives the same 100000 random texts on every run.
    std::mt19937 random(17);
    for (int i = 0; i < 100000; ++i) {
        const int digits = 1 + int(random() % 18);
        std::string text = random() % 2 ? "-" : "";
        // mark chooses where the separator goes: -1 for none, 0 to digits-1 for before that digit,
        // and digits for after the last one. For example, 3 digits with mark 3 give '123.'.
        const int mark = int(random() % std::uint32_t(digits + 2)) - 1; // -1: no mark
        for (int d = 0; d < digits; ++d) {
            if (d == mark) text += random() % 2 ? '.' : ',';
            text += char('0' + random() % 10);
        }
        if (mark == digits) text += '.';
        texts.push_back(text);
    }
    for (const std::string& text : texts) {
        // The reference is from_chars on the text with commas made points, which yields the
        // correctly rounded double.
        std::string general = text;
        std::replace(general.begin(), general.end(), ',', '.');
        double expected = 0;
        const auto [end, error] = std::from_chars(general.data(), general.data() + general.size(), expected);
        ASSERT_TRUE(error == std::errc() && end == general.data() + general.size()) << text;
        bool ok = false;
        const double value = TryStrToFloatAnySep(text, ok);
        ASSERT_TRUE(ok) << text;
        // memcmp compares bit patterns, so '-0' must come back as negative zero and not merely
        // compare equal to 0.
        ASSERT_EQ(std::memcmp(&value, &expected, sizeof value), 0) << text << " gives " << value;
    }
}

// FloatToStrUser follows only the user mark, whatever the platform separator, and FloatToStrComma
// writes a comma even with the user mark set to a point.
TEST_F(DecimalMarks, FloatToStrUserUsesTheUsersMarkOnly) {
    DefaultFormatSettings().DecimalSeparator = '.';
    SetUserDecimalMark(',');
    EXPECT_EQ(FloatToStrUser(0.5), "0,5");
    DefaultFormatSettings().DecimalSeparator = ',';
    SetUserDecimalMark('.');
    EXPECT_EQ(FloatToStrUser(0.5), "0.5");
    EXPECT_EQ(FloatToStrComma(0.5), "0,5");
}

// Fifteen significant digits with trailing zeros dropped, so 0.1+0.2 prints 0.3. Values reaching
// 1E15 and small ones like 1.2345e-5 switch to exponent form without a plus or padding, while
// 0.0001 stays plain. Negative zero prints as 0, and NaN and the infinities get their own words.
TEST(NumConvert, FloatTextIsShortestAtFifteenDigits) {
    const struct {
        double value;
        const char* text;
    } cases[] = {
        {0, "0"},
        {-0.0, "0"},
        {10, "10"},
        {-3.25, "-3.25"},
        {0.1, "0.1"},
        {1.0 / 3, "0.333333333333333"},
        {2.0 / 3, "0.666666666666667"},
        {123456789012345, "123456789012345"},
        {999999999999999.9, "1E15"},
        {1e15, "1E15"},
        {1e20, "1E20"},
        {-1.5e100, "-1.5E100"},
        {0.0001, "0.0001"},
        {1.2345e-5, "1.2345E-5"},
        {1e-300, "1E-300"},
        {0.1 + 0.2, "0.3"},
        {std::numeric_limits<double>::quiet_NaN(), "Nan"},
        {std::numeric_limits<double>::infinity(), "+Inf"},
        {-std::numeric_limits<double>::infinity(), "-Inf"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FloatToStrPoint(c.value), c.text) << c.value;
}

// The round trip through comma text must agree within a relative 1e-14, which fifteen digits
// allow.
TEST(NumConvert, FloatTextReadsBackToTheSameFifteenDigitValue) {
    for (double v : {1.0 / 7, 12345.678901234, -9.87654321e-12, 6.02214076e23, 0.000123}) {
        bool ok = false;
        const double back = TryStrToFloatAnySep(FloatToStrComma(v), ok);
        ASSERT_TRUE(ok) << v;
        EXPECT_NEAR(back, v, std::fabs(v) * 1e-14) << v;
    }
}

// ColorToHexStr writes '$' and eight upper-case hex digits. TryStrToIntAny takes '$' hex in either
// case, even past eight digits if the extra ones are leading zeros, as well as 0x and signed
// decimal. $FFFFFFFF reads as -1, while more than 32 bits or a stray letter fails.
TEST(NumConvert, ColoursAndIntegersReadBack) {
    EXPECT_EQ(ColorToHexStr(255), "$000000FF");
    EXPECT_EQ(ColorToHexStr(0xC0C0C0), "$00C0C0C0");
    EXPECT_EQ(ColorToHexStr(0x80000005), "$80000005");
    const IntCase cases[] = {
        {"$000000FF", true, 255}, {"$00c0c0c0", true, 0xC0C0C0},
        {"$FFFFFFFF", true, -1},  {"$0000000001", true, 1},
        {"0x1F", true, 31},       {"-17", true, -17},
        {"+17", true, 17},        {"$", false, 0},
        {"$1G", false, 0},        {"$100000000", false, 0},
        {"", false, 0},           {"12a", false, 0},
    };
    for (const auto& c : cases) {
        bool ok = !c.ok;
        EXPECT_EQ(TryStrToIntAny(c.text, ok), c.value) << c.text;
        EXPECT_EQ(ok, c.ok) << c.text;
    }
}

TEST(NumConvert, BoolWordsAreCaseSensitivePrefixes) {
    const struct {
        const char* text;
        bool ok;
        bool value;
    } cases[] = {
        {"true", true, true},   {"truex", true, true},  {"false", true, false}, {"falsetrue", true, false},
        {"TRUE", false, false}, {"True", false, false}, {"", false, false},     {"tru", false, false},
    };
    // Only the start of the text is matched, so in 'falsetrue' the leading false decides the
    // result.
    for (const auto& c : cases) {
        bool ok = !c.ok;
        EXPECT_EQ(StrToBoolWord(c.text, ok), c.value) << c.text;
        EXPECT_EQ(ok, c.ok) << c.text;
    }
    EXPECT_EQ(BoolToWord(true), "true");
    EXPECT_EQ(BoolToWord(false), "false");
}

TEST(NumConvert, BinaryAndHexLiterals) {
    const IntCase bin[] = {
        {"0b101", true, 5},
        {"0b101 \t", true, 5},
        {"0b0", true, 0},
        {"0b2", false, 0},
        {"0b", false, 0},
        {"0B1", false, 0},
        {"b101", false, 0},
        {"0b11111111111111111111111111111111", true, -1},
        {"0b100000000000000000000000000000001", true, 1}, // the 33rd bit is lost
    };
    // Binary needs a lower-case 0b and at least one 0 or 1 digit, allows trailing spaces and tabs,
    // and keeps the low 32 bits, so 32 ones give -1.
    for (const auto& c : bin) {
        bool ok = !c.ok;
        EXPECT_EQ(TryBinStrToInt(c.text, ok), c.value) << c.text;
        EXPECT_EQ(ok, c.ok) << c.text;
    }
    const IntCase hex[] = {
        {"0xFF ", true, 255}, {"0xff", true, 255}, {"0XfF", true, 255},      {"0x", false, 0},
        {"0xG1", false, 0},   {"x1", false, 0},    {"0xFFFFFFFF", true, -1}, {"0x100000001", true, 1},
    };
    // Hex takes 0x or 0X with digits in either case and, like binary, keeps the low 32 bits:
    // 0x100000001 gives 1.
    for (const auto& c : hex) {
        bool ok = !c.ok;
        EXPECT_EQ(TryHexStrToInt(c.text, ok), c.value) << c.text;
        EXPECT_EQ(ok, c.ok) << c.text;
    }
}

TEST_F(DecimalMarks, FormatDecimalsCutsAndPads) {
    DefaultFormatSettings().DecimalSeparator = '.';
    const struct {
        const char* text;
        int n;
        bool pad;
        const char* result;
    } cases[] = {
        {"3.14159", 2, false, "3.14"}, {"3.1", 3, true, "3.100"},
        {"3.1", 3, false, "3.1"},      {"3.99", 0, false, "3"},
        {"7", 2, true, "7.00"},        {"7", 0, true, "7"},
        {"7", 2, false, "7"},          {"1.2345E-05", 2, false, "1.23E-05"},
        {"2,555", 1, false, "2,5"},    {"-0.5", 0, false, "-0"},
        {"", 2, true, ".00"},
    };
    // Cuts to n decimals without rounding (3.99 at 0 gives 3, and 2,555 at 1 gives 2,5), keeps the
    // text's own mark and any exponent, pads only when asked, and takes the platform separator
    // when padding a text that has no mark.
    for (const auto& c : cases)
        EXPECT_EQ(FormatDecimals(c.text, c.n, c.pad), c.result) << c.text;
    DefaultFormatSettings().DecimalSeparator = ',';
    EXPECT_EQ(FormatDecimals("7", 1, true), "7,0");
}

TEST(NumConvert, SmallHelpers) {
    EXPECT_EQ(ZeroString(3), "000");
    EXPECT_EQ(ZeroString(0), "");
    EXPECT_EQ(ZeroString(-2), "");

    const struct {
        double x;
        int e;
    } exps[] = {{10, 1},   {11, 2},    {1000, 3}, {-1000, 3},  {1, 0},
                {0.5, -1}, {0.01, -2}, {0, -100}, {1e300, 100}};
    // In these cases the sign of x is ignored, 0 gives -100, and 1e300 gives 100.
    for (const auto& c : exps)
        EXPECT_EQ(DecimalExponent(c.x), c.e) << c.x;

    // Every point or comma becomes the given mark, so a thousands mark turns into a second
    // separator.
    EXPECT_EQ(ReplaceSeparator("1.000,5", ','), "1,000,5");
    EXPECT_EQ(ReplaceSeparator("1,000.5", '.'), "1.000.5");
    EXPECT_EQ(ReplaceSeparator("15", ','), "15");

    int v = 5;
    // LimitInt clamps v in place to the range from lo to hi.
    LimitInt(v, 10, 20);
    EXPECT_EQ(v, 10);
    v = 25;
    LimitInt(v, 10, 20);
    EXPECT_EQ(v, 20);
    v = 5;
    LimitInt(v, 10, 0); // hi wins when lo > hi
    EXPECT_EQ(v, 0);
}

// Halves round up, so -2.5 gives -2 and -0.5 gives 0. Huge or infinite input saturates at the
// int64 limits, and NaN gives 0. 0.49999999999999994 must give 0, although adding 0.5 to it in
// double arithmetic rounds to 1.
TEST(NumConvert, RoundHalfUpIsFloorOfXPlusHalf) {
    const struct {
        double x;
        std::int64_t r;
    } cases[] = {
        {2.5, 3},
        {2.49, 2},
        {-2.5, -2},
        {-2.7, -3},
        {-2.2, -2},
        {0.49999999999999994, 0},
        {0, 0},
        {-0.5, 0},
        {1e300, std::numeric_limits<std::int64_t>::max()},
        {-1e300, std::numeric_limits<std::int64_t>::min()},
        {std::numeric_limits<double>::quiet_NaN(), 0},
        {std::numeric_limits<double>::infinity(), std::numeric_limits<std::int64_t>::max()},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RoundHalfUp(c.x), c.r) << c.x;
}

} // namespace
