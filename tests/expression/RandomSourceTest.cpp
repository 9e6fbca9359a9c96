/*
 * Feeds the expression compiler 200000 generated sources: concatenated pieces, raw bytes, mutated
 * seeds and a few very long argument lists. Each must compile or fail with a report, and then
 * evaluate without a problem. A fixed-seed generator means every run feeds the same sources.
 * Further tests check that the unmutated seeds compile as expected and that an over-full value
 * stack is reported by the interpreter rather than stopping the program.
 */
#include "ExprFixture.h"

#include <random>
#include <string>
#include <vector>

namespace {

// Pieces from which random sources are built: every kind of token, near-misses and noise.
const std::vector<std::string>& Pieces() {
    static const std::vector<std::string> pieces = {
        "0",          "1",      "2.5",     "1,5",        "1.2.3",       "0x1F",      "0xFFFFFFFFF", "0b101",
        "0b",         "0x",     "007",     "2147483647", "99999999999", "#0",        "#1",          "#3",
        "#999",       "#1000",  "#",       "'a'",        "'a/'b'",      "\"",        "'",           "/",
        "==",         "=",      "(",       ")",          ";",           ",",         "/=",          "<=",
        "<",          ">=",     ">",       "+",          "-",           "*",         "^",           "mod",
        "and",        "or",     "xor",     "bitand",     "bitor",       "bitxor",    "min(",        "max(",
        "pi()",       "sheet(", "if(",     "sin(",       "arcsin(",     "nroot(",    "log(",        "ln(",
        "datetime()", "ans()",  "round(",  "not(",       "bitnot(",     "int8(",     "uint32(",     "null(",
        "last(",      "z(",     "seqmin(", "seqmax(",    "count()",     "floatavg(", "SIN(",        "x",
        "e",          " ",      "\t",      "\n",         "\x01",        "\xff",
    };
    return pieces;
}

// Starting points for Mutate. The last one contains a quoted string, so SeedsCompile expects it to
// fail.
const std::vector<std::string>& Seeds() {
    static const std::vector<std::string> seeds = {
        "#1 * 2 + sin(#2) / 3",
        "if(#1 > 2; floatavg(#2; 10); -seqmax(#3))",
        "round(#1 mod 3; 2) bitor uint8(-#4) xor not(#5)",
        "max(1; #2; min(3; #3; 0x10)) ^ (-2) ^ 0,5",
        "null(count(); last(#9)) + z(#1) * (1 - (2 - (3 - #999)))",
        "bitnot(#1; 40) / 0 == 0 / 0 or 1 /= 2 and 'x'",
    };
    return seeds;
}

std::string RandomSource(std::mt19937& rng) {
    const auto& pieces = Pieces();
    std::string s;
    // A count of zero is possible, so the empty source is fed as well.
    const int count = std::uniform_int_distribution<int>(0, 40)(rng);
    for (int i = 0; i < count; ++i)
        s += pieces[rng() % pieces.size()];
    return s;
}

std::string RandomBytes(std::mt19937& rng) {
    std::string s(std::size_t(std::uniform_int_distribution<int>(0, 60)(rng)), '\0');
    for (char& c : s)
        c = char(rng() % 4 == 0 ? rng() % 256 : 32 + rng() % 95);
    return s;
}

std::string Mutate(std::mt19937& rng) {
    std::string s = Seeds()[rng() % Seeds().size()];
    const int edits = std::uniform_int_distribution<int>(1, 6)(rng);
    for (int i = 0; i < edits; ++i) {
        // On an empty string every edit works at position 0, and only an insertion changes the
        // string.
        const std::size_t at = s.empty() ? 0 : rng() % s.size();
        switch (rng() % 4) {
        case 0:
            // erase stops at the end of the string, so a count that runs past the end is fine.
            if (!s.empty()) s.erase(at, 1 + rng() % 3);
            break;
        case 1:
            s.insert(at, Pieces()[rng() % Pieces().size()]);
            break;
        case 2:
            if (!s.empty()) s[at] = char(32 + rng() % 95);
            break;
        default:
            // Inserts a copy of up to 11 characters that start at the position; substr stops at
            // the end of the string.
            s.insert(at, s.substr(at, rng() % 12));
        }
    }
    return s;
}

// Sources far longer than any instrument holds, deep enough to fill the value stack.
std::string LongSource(std::mt19937& rng) {
    std::string s = "max(";
    // Between 900 and 1300 arguments, each either a constant or a bracketed sum.
    const int args = std::uniform_int_distribution<int>(900, 1300)(rng);
    for (int i = 0; i < args; ++i)
        s += i == 0 ? "#1" : (rng() % 2 ? "; 1" : "; (2 + #3)");
    return s + ")";
}

using RandomSourceTest = ExpressionTest;

TEST_F(RandomSourceTest, AnySourceCompilesOrFailsWithAReportAndEvaluatesSafely) {
    // A fixed seed lets a failure be reproduced from the source it reports.
    std::mt19937 rng(20240611);
    for (int i = 0; i < 200000; ++i) {
        std::string source;
        switch (i % 4) {
        case 0:
            source = RandomSource(rng);
            break;
        case 1:
            source = RandomBytes(rng);
            break;
        case 2:
            source = Mutate(rng);
            break;
        default:
            // Only this branch can see i % 400 == 3, so every 400th iteration (500 in all) uses a
            // long source.
            source = i % 400 == 3 ? LongSource(rng) : Mutate(rng);
        }
        // FeedSource returns an empty string when nothing went wrong, otherwise a description of
        // the problem. ASSERT stops the loop at the first problem.
        const std::string problem = exprtest::FeedSource(source);
        ASSERT_EQ(problem, "") << "source: " << source;
    }
}

TEST_F(RandomSourceTest, SeedsCompile) {
    for (const std::string& seed : Seeds()) {
        exprtest::Compiled c;
        // A seed is expected to compile exactly when it contains no single quote.
        EXPECT_EQ(exprtest::Compile(c, seed), seed.find('\'') == std::string::npos) << seed;
    }
}

TEST_F(RandomSourceTest, OverfullStackIsReportedNotFatal) {
    std::string source = "max(1";
    // max gets 1201 arguments in all.
    for (int i = 0; i < 1200; ++i)
        source += "; 1";
    exprtest::Compiled c;
    ASSERT_TRUE(exprtest::Compile(c, source + ")"));
    // The report is cleared first, so any report seen afterwards comes from the evaluation.
    CompileContext.Report = TReport();
    exprtest::Evaluate(c);
    EXPECT_EQ(CompileContext.Report.Kind, TReportKind::Interpreter);
    // Once the overflow has been reported, the value stack must be empty again.
    EXPECT_EQ(UPNStack.Count, 0);
}

} // namespace
