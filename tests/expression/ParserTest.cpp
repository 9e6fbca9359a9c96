/*
 * Checks the expression parser from outside. Each source is compiled through the fixture's
 * helpers, and the code list that results is turned into text by Describe and compared with the
 * expected postfix order. Sources that must fail are expected to give a parser-category report
 * with a fixed message and not to be marked incomplete. A depth test bounds how deeply brackets
 * may nest.
 */
#include "ExprFixture.h"

#include <sstream>
#include <string>

namespace {

// Postfix code as text; a function shows its argument count after a slash.
std::string Describe(const TCodeList& code) {
    std::ostringstream out;
    for (TToken* t : code.Items) {
        // A space goes before every token except the first, because tellp stays zero until
        // something has been written.
        if (out.tellp() > 0) out << ' ';
        switch (t->Kind) {
        case tkInteger:
            out << static_cast<TIntToken*>(t)->Value;
            break;
        case tkReal:
            out << static_cast<TRealToken*>(t)->Value;
            break;
        case tkChannel:
            out << '#' << static_cast<TChannelToken*>(t)->Channel;
            break;
        case tkOperator:
            // Operators print their name from OperatorDef, so "*" and "and" appear in the expected
            // strings as they are written in the source.
            out << OperatorDef(static_cast<TOperatorToken*>(t)->Id).Name;
            break;
        case tkFunction: {
            const auto* f = static_cast<TFunctionToken*>(t);
            // "max/3" means max called with three arguments; pi() shows as "pi/0".
            out << f->Definition->Name << '/' << f->ArgCount;
            break;
        }
        default:
            out << '?';
        }
    }
    return out.str();
}

using ParserTest = ExpressionTest;

TEST_F(ParserTest, EmitsPostfixCodeInExecutionOrder) {
    struct Case {
        const char* source;
        const char* code;
    };
    // Traced from these cases: "8 - 2 - 1" and "2 ^ 3 ^ 2" both group to the left. A unary minus
    // becomes a multiplication by -1 that binds tighter than "^". A decimal comma written without
    // spaces reads as a point. Text after a stray ")" or a top-level ";" is dropped without an
    // error, so "1; 2" yields just "1".
    const Case cases[] = {
        {"1 + 2 * 3", "1 2 3 * +"},
        {"(1 + 2) * 3", "1 2 + 3 *"},
        {"1 + 2 * 3 - 4", "1 2 3 * + 4 -"},
        {"8 - 2 - 1", "8 2 - 1 -"},
        {"2 ^ 3 ^ 2", "2 3 ^ 2 ^"},
        {"1 < 2 and #1 > 2 + 1", "1 2 < #1 2 1 + > and"},
        {"max(1; #2; 3)", "1 #2 3 max/3"},
        {"-(#1 - 1)", "-1 #1 1 - *"},
        {"-2 ^ 2", "-1 2 * 2 ^"},
        {"sin(-#1) * 2", "-1 #1 * sin/1 2 *"},
        {"pi()", "pi/0"},
        {"if(#1; 2; 3)", "#1 2 3 if/3"},
        {"((1))", "1"},
        {"1 + 2 ) 5", "1 2 +"},
        {"1; 2", "1"},
        {"count() + 1,5", "count/0 1.5 +"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        exprtest::Compiled compiled;
        // The report text is streamed only when compiling fails, so a failing case shows the
        // parser's own message.
        EXPECT_TRUE(exprtest::Compile(compiled, c.source)) << compiled.Report.Text();
        EXPECT_EQ(Describe(compiled.Code), c.code);
    }
}

TEST_F(ParserTest, ErrorsReportMessageAndCategory) {
    struct Case {
        const char* source;
        const char* message;
    };
    const Case cases[] = {
        {"1 = 2", "Unclassifiable statement, missing or wrong operator"},
        {"1 , 2", "Unclassifiable statement, missing or wrong operator"},
        {"1 (2)", "Unclassifiable statement, missing or wrong operator"},
        {"1 2", "Unclassifiable statement, expected operator"},
        {"#1 pi()", "Unclassifiable statement, expected operator"},
        {"2 * -3", "Unclassifiable statement, expected operand"},
        {"--5", "Unclassifiable statement, expected operand"},
        {"max(1;)", "Unclassifiable statement, expected operand"},
        {"max(;1)", "Unclassifiable statement, expected operand"},
        {"'a' + 1", "Unclassifiable statement, expected operand"},
        {"1 + 'a'", "Unclassifiable statement, expected operand"},
        {")", "Unclassifiable statement, expected operand"},
        {"(1 + (2)", "Closing bracket expected"},
        {"(1; 2)", "Closing bracket expected"},
        {"pi", "Parser: Statement incomplete"},
        {"1 +", "Parser: Statement incomplete"},
        {"-", "Parser: Statement incomplete"},
        {"(", "Parser: Statement incomplete"},
        {"max(1;2", "Parser: Statement incomplete"},
        {"max(", "Parser: Statement incomplete"},
        {"pi * 2", "Parser: Expected '(' "},
        {"if(#1)", "Parser: Wrong number of arguments!"},
        {"if(1;2;3;4)", "Parser: Wrong number of arguments!"},
        {"pi(1)", "Parser: Wrong number of arguments!"},
        {"round(1;2;3)", "Parser: Wrong number of arguments!"},
        {"min()", "Parser: Wrong number of arguments!"},
        {"floatavg(1)", "Parser: Wrong number of arguments!"},
        {"count(1)", "Parser: Wrong number of arguments!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        exprtest::Compiled compiled;
        // Every case must fail as a finished statement with a parser report, not as one left
        // incomplete, even where the message reads "Statement incomplete".
        EXPECT_FALSE(exprtest::Compile(compiled, c.source));
        EXPECT_FALSE(compiled.Incomplete);
        EXPECT_EQ(compiled.Report.Kind, TReportKind::Parser);
        EXPECT_EQ(compiled.Report.Text(), c.message);
    }
}

// Sources made of "(" repeated, then "1", then ")" repeated the same number of times.
TEST_F(ParserTest, NestingDepthIsBoundedFarAboveWhatASourceCanReach) {
    const auto nested = [](int depth) {
        return std::string(std::size_t(depth), '(') + "1" + std::string(std::size_t(depth), ')');
    };
    exprtest::Compiled c;
    // 127 levels still compile, and they evaluate to 1.
    EXPECT_TRUE(exprtest::Compile(c, nested(127)));
    EXPECT_EQ(exprtest::Evaluate(c), 1.0);
    // 100000 levels are refused with a report instead of compiling.
    EXPECT_FALSE(exprtest::Compile(c, nested(100000)));
    EXPECT_EQ(c.Report.Text(), "Parser: Expression nested too deeply");
}

} // namespace
