/*
 * Tests the lexer on its own. Tokenize points the shared CompileContext at fresh token and channel
 * lists, runs TLexer::Tokenize and copies the outcome. Describe turns the tokens into one line of
 * text, so each case compares a single string. The cases cover token forms, channel collection,
 * the decimal mark, empty input, error messages with their positions, the word boundary of
 * MatchWord and memory-function instances.
 */
#include "ExprFixture.h"

#include "platform/uFormatSettings.h"

#include <sstream>
#include <string>
#include <vector>

namespace {

// Tokens as text: I<int> R<real> S<text> O<operator> F<function> C<channel>, blank-separated.
std::string Describe(const TTokenList& tokens) {
    std::ostringstream out;
    for (const auto& t : tokens) {
        // tellp() is still 0 before the first token, so blanks go only between tokens.
        if (out.tellp() > 0) out << ' ';
        switch (t->Kind) {
        case tkInteger:
            // Each cast relies on Kind matching the token's concrete class.
            out << 'I' << static_cast<TIntToken&>(*t).Value;
            break;
        case tkReal:
            out << 'R' << static_cast<TRealToken&>(*t).Value;
            break;
        case tkString:
            out << 'S' << static_cast<TStringToken&>(*t).Text;
            break;
        case tkOperator:
            out << 'O' << OperatorDef(static_cast<TOperatorToken&>(*t).Id).Name;
            break;
        case tkFunction:
            out << 'F' << static_cast<TFunctionToken&>(*t).Definition->Name;
            break;
        case tkChannel:
            out << 'C' << static_cast<TChannelToken&>(*t).Channel;
            break;
        }
    }
    return out.str();
}

struct Tokenized {
    bool ok;
    bool incomplete;
    std::string tokens;
    std::vector<int> channels;
    TReport report;
};

Tokenized Tokenize(const std::string& source) {
    // These lists live only during this call, so everything the tests check is copied into the
    // result before they go.
    TTokenList tokens;
    TIntList channels;
    // Cleared so a report from an earlier tokenize cannot pass for this one.
    CompileContext.Report = TReport();
    CompileContext.Source = source;
    CompileContext.Tokens = &tokens;
    CompileContext.Channels = &channels;
    TLexer::Tokenize();
    return {CompileContext.LexerOK, CompileContext.Incomplete, Describe(tokens), channels.Items,
            CompileContext.Report};
}

using LexerTest = ExpressionTest;

TEST_F(LexerTest, CutsSourcesIntoTokensAndCollectsChannels) {
    struct Case {
        const char* source;
        const char* tokens;
        std::vector<int> channels;
    };
    // Worked expectations: SIN becomes sin, #007 is channel 7, and #1#1 needs no separator and is
    // collected twice. A slash in a string escapes the quote after it, giving a'b. After a leading
    // 0, an x or b followed by a letter that is no digit of that base starts an operator word
    // instead, so 0xor 1 is 0 xor 1.
    const Case cases[] = {
        {"#5 + 0x1F * 0b101", "C5 O+ I31 O* I5", {5}},
        {"1.5 1,5 2", "R1.5 R1.5 I2", {}},
        {"#999 #007", "C999 C7", {999, 7}},
        {"#1#1", "C1 C1", {1, 1}},
        {"1==2<=3/=4>=5<6>7", "I1 O== I2 O<= I3 O/= I4 O>= I5 O< I6 O> I7", {}},
        {"'a/'b' \"x'", "Sa'b Sx", {}},
        {"SIN(#1)", "Fsin O( C1 O)", {1}},
        {"datetime date time", "Fdatetime Fdate Ftime", {}},
        {"last(1) z(2) count()", "Flast O( I1 O) Fz O( I2 O) Fcount O( O)", {}},
        {"0xor 1", "I0 Oxor I1", {}},
        {"0bitor 1", "I0 Obitor I1", {}},
        {"0xFFFFFFFFF 0b1", "I-1 I1", {}},
        {"\t 1 \t", "I1", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        const Tokenized t = Tokenize(c.source);
        EXPECT_TRUE(t.ok) << t.report.Text();
        EXPECT_EQ(t.tokens, c.tokens);
        EXPECT_EQ(t.channels, c.channels);
    }
}

TEST_F(LexerTest, DecimalMarkOfTheSettingsDoesNotMatter) {
    const char before = DefaultFormatSettings().DecimalSeparator;
    // Both marks must give the same tokens whatever the global setting says; the setting is put
    // back afterwards since other tests share it.
    for (const char mark : {',', '.'}) {
        DefaultFormatSettings().DecimalSeparator = mark;
        EXPECT_EQ(Tokenize("1.25 2,5").tokens, "R1.25 R2.5");
    }
    DefaultFormatSettings().DecimalSeparator = before;
}

TEST_F(LexerTest, EmptySourceIsIncompleteNotAnError) {
    for (const char* source : {"", "   ", "\t \r\n"}) {
        SCOPED_TRACE(source);
        const Tokenized t = Tokenize(source);
        EXPECT_FALSE(t.ok);
        EXPECT_TRUE(t.incomplete);
        EXPECT_EQ(t.tokens, "");
        EXPECT_EQ(t.report.Kind, TReportKind::None);
    }
}

TEST_F(LexerTest, ErrorsReportMessageAndPosition) {
    struct Case {
        const char* source;
        const char* message;
        int position;
    };
    // Positions count from 1: in 1 + #x the # stands at 5. Function names ignore case but operator
    // words do not, so AND fails at 3. 2147483648 is one above the largest 32-bit int. In 1 + 'a/'
    // the slash escapes the last quote, so the string never ends.
    const Case cases[] = {
        {"#", "Lexer: Unclassifiable statement, Incomplete Source identifier, ", 1},
        {"1 + #x", "Lexer: Unclassifiable statement, Incomplete Source identifier, ", 5},
        {"#1000", "Lexer: Highest allowed Channel number #999", 1},
        {"#99999999999", "Lexer: Highest allowed Channel number #999", 1},
        {"'abc", "Lexer: Character string started but not ended, ", 1},
        {"1 + 'a/'", "Lexer: Character string started but not ended, ", 5},
        {".5", "Lexer: Unclassifiable statement, ", 1},
        {"pixel(1)", "Lexer: Unclassifiable statement, ", 3},
        {"1 AND 1", "Lexer: Unclassifiable statement, ", 3},
        {"1\n+ 2", "Lexer: Unclassifiable statement, ", 2},
        {"model(1)", "Lexer: Unclassifiable statement, ", 4},
        {"1e3", "Lexer: Unclassifiable statement, ", 2},
        {"lastvalue", "Lexer: Unclassifiable statement, ", 5},
        {"2147483648", "Lexer: Invalid number, ", 1},
        {"1 + 1.2.3", "Lexer: Invalid number, ", 5},
        {"1,5,2", "Lexer: Invalid number, ", 1},
        {"\xc3\xa4", "Lexer: Unclassifiable statement, ", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        const Tokenized t = Tokenize(c.source);
        EXPECT_FALSE(t.ok);
        EXPECT_FALSE(t.incomplete);
        EXPECT_EQ(t.report.Kind, TReportKind::Lexer);
        EXPECT_EQ(t.report.Text(), c.message);
        EXPECT_EQ(t.report.Position, c.position);
    }
}

TEST_F(LexerTest, MatchWordNeedsAWordBoundary) {
    CompileContext.Source = "Kennlinie(1) kennliniex";
    // Position 14 is the k of kennliniex; kennlinie fails there because x follows it, and
    // kennliniexy fails because the source ends first.
    EXPECT_TRUE(TLexer::MatchWord("KENNLINIE", 1));
    EXPECT_FALSE(TLexer::MatchWord("kennlinie", 14));
    EXPECT_TRUE(TLexer::MatchWord("kennliniex", 14));
    EXPECT_FALSE(TLexer::MatchWord("kennliniexy", 14));
}

TEST_F(LexerTest, EveryMemoryFunctionOccurrenceGetsItsOwnInstance) {
    const Tokenized t = Tokenize("last(1) + LAST(2) + seqmin(3)");
    ASSERT_TRUE(t.ok);
    // Three occurrences give three instances, last and LAST included, and the name is stored in
    // lower case.
    EXPECT_EQ(MemFunctionInstances.size(), 3u);
    EXPECT_EQ(MemFunctionInstances[0]->Name, "last");
    EXPECT_NE(MemFunctionInstances[0].get(), MemFunctionInstances[1].get());
}

} // namespace
