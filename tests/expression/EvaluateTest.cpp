/*
 * Checks the interpreter's arithmetic and built-ins through the ExpressionTest fixture. Each table
 * case is compiled and run by Eval, then compared with SameNumber, which matches NaN with NaN and
 * other values within a relative 1e-12. Further tests cover ans, the clock functions, the sheet
 * hook, channel reads at run time, the UPN stack limits, code with no operation and a missing
 * channel store. Tests that change the global sheet hook or Terminal put it back.
 */
#include "ExprFixture.h"

#include <ctime>

namespace {

struct Case {
    const char* source;
    double expected;
};

using EvaluateTest = ExpressionTest;

// Channels: #1 = 5, #2 = 2.5, #3 = NaN, #4 = -3.
TEST_F(EvaluateTest, Operators) {
    // The expected values fix the grammar: 2 ^ 3 ^ 2 = 64 is (2 ^ 3) ^ 2, -2 ^ 2 = 4 applies the
    // minus first, 1 or 0 and 0 = 0 shows and does not bind before or, and 6 bitand 3 + 1 = 4 adds
    // first. mod truncates its operands, so 7.9 mod 3 = 1 and 5 mod 0.5 divides by 0 and gives
    // NaN, and the sign follows the left side, -7 mod 3 = -1.
    for (const Case& c : std::initializer_list<Case>{
             // precedence, grouping to the left, brackets, unary minus
             {"1 + 2 * 3", 7},
             {"(1 + 2) * 3", 9},
             {"2 ^ 3 ^ 2", 64},
             {"8 - 2 - 1", 5},
             {"8 / 2 / 2", 2},
             {"7 mod 4 * 2", 6},
             {"2 * 3 ^ 2", 18},
             {"-2 ^ 2", 4},
             {"-#1 + 1", -4},
             {"-(#1 - 1)", -4},
             {"1 + 2 == 3", 1},
             {"1 < 2 and 3 > 2", 1},
             {"1 or 0 and 0", 0},
             {"6 bitand 3 + 1", 4},
             {"5 - #4", 8},
             {"#2 * 2", 5},
             {"1,5 + 1.5", 3},
             {"0x1F + 0b101", 36},
             {"0xFFFFFFFF", -1},
             {"0xor 1", 1},
             // comparisons, with NaN
             {"1 == 1", 1},
             {"2 <= 2", 1},
             {"2 > 2", 0},
             {"1 /= 2", 1},
             {"#3 == #3", 0},
             {"#3 /= #3", 1},
             {"#3 < 1", 0},
             {"#3 >= 1", 0},
             // division and mod
             {"1 / 0", Inf},
             {"-1 / 0", -Inf},
             {"0 / 0", NaN},
             {"7 mod 0", NaN},
             {"-7 mod 3", -1},
             {"7 mod (-3)", 1},
             {"7.9 mod 3", 1},
             {"5 mod 0.5", NaN},
             {"5 mod 0.00000000001", NaN},
             {"#3 mod 3", 0},
             {"5 mod #3", NaN},
             // power
             {"0 ^ 0", 1},
             {"#3 ^ 0", 1},
             {"0 ^ 2", 0},
             {"0 ^ (-1)", Inf},
             {"2 ^ (-2)", 0.25},
             {"2 ^ 10", 1024},
             {"4 ^ 0.5", 2},
             {"-8 ^ 0.5", NaN},
             // truth: at least 1e-6 is true, NaN is true for and/xor, false for or
             {"0.000001 and 1", 1},
             {"0.0000009 and 1", 0},
             {"-1 and 1", 0},
             {"#3 and 1", 1},
             {"#3 or 0", 0},
             {"0 or 0.000001", 1},
             {"#3 xor 0", 1},
             {"#3 xor 1", 0},
             {"1 xor 1", 0},
             {"1 xor 0", 1},
             // bit operations on truncated integers; NaN counts as 0, huge values saturate
             {"12 bitand 10", 8},
             {"12 bitor 3", 15},
             {"12 bitxor 10", 6},
             {"-1 bitand 255", 255},
             {"#3 bitor 5", 5},
             {"1 / 0 bitand 7", 7},
         }) {
        SCOPED_TRACE(c.source);
        const double result = Eval(c.source);
        EXPECT_TRUE(exprtest::SameNumber(result, c.expected)) << "got " << result;
    }
}

TEST_F(EvaluateTest, BuiltinFunctions) {
    const double pi = 3.141592653589793;
    // Further rules fixed here: a NaN given to min or max yields NaN only as the last argument,
    // and if with no else part gives 0. round moves halves upward, so round(-2.5) = -2. bitnot
    // inverts the given count of low bits, 5 in 4 bits being 10, and 0 in 40 bits is held to 32
    // bits. The int and uint casts wrap, int8(200) = 200 - 256 = -56.
    for (const Case& c : std::initializer_list<Case>{
             {"min(3; #3; 1)", 1},
             {"min(3; 1; #3)", NaN},
             {"min(4)", 4},
             {"max(1; 7; 3)", 7},
             {"max(#3; 2; 1)", 2},
             {"max(1; #3)", NaN},
             {"pi()", pi},
             {"eule()", 2.718281828459045},
             {"if(1; 2)", 2},
             {"if(0; 2)", 0},
             {"if(0; 2; 3)", 3},
             {"if(0.000001; 1; 2)", 2},
             {"if(#3; 1; 2)", 2},
             {"if(-1; 1; 2)", 2},
             {"sin(0)", 0},
             {"SIN(pi() / 2)", 1},
             {"cos(0)", 1},
             {"tan(pi() / 4)", 1},
             {"arcsin(1)", pi / 2},
             {"arcsin(2)", NaN},
             {"arccos(-1)", pi},
             {"arccos(-1.5)", NaN},
             {"arctan(1)", pi / 4},
             {"deg(pi())", 180},
             {"rad(180)", pi},
             {"sqrt(16)", 4},
             {"sqrt(-1)", NaN},
             {"nroot(2; 16)", 4},
             {"nroot(3; 27)", 3},
             {"nroot(2; -4)", NaN},
             {"log(1000)", 3},
             {"log(0)", NaN},
             {"ln(eule())", 1},
             {"ln(-1)", NaN},
             {"abs(-2.5)", 2.5},
             {"abs(#3)", NaN},
             {"null(1; 2; 3)", 0},
             {"round(2.5)", 3},
             {"round(2.49)", 2},
             {"round(-2.5)", -2},
             {"round(-2.7)", -3},
             {"round(-1.5)", -1},
             {"round(#3)", 0},
             {"round(2.125; 2)", 2.13},
             {"round(7; -1)", 10},
             {"round(2.5; 0.5)", 3},
             {"round(1 / 0)", 9223372036854775807.0},
             {"not(0)", 1},
             {"not(0.000001)", 0},
             {"not(-5)", 1},
             {"not(#3)", 0},
             {"bitnot(5; 4)", 10},
             {"bitnot(0; 40)", 4294967295.0},
             {"bitnot(0; 0)", 1},
             {"bitnot(#3; 8)", 255},
             {"int8(200)", -56},
             {"int16(40000)", -25536},
             {"int32(2.9)", 2},
             {"int32(-2.9)", -2},
             {"int32(#3)", 0},
             {"uint8(-1)", 255},
             {"uint16(-1)", 65535},
             {"uint32(-1)", 4294967295.0},
             {"uint32(1 / 0)", 4294967295.0},
             {"int8(-1 / 0)", 0},
         }) {
        SCOPED_TRACE(c.source);
        const double result = Eval(c.source);
        EXPECT_TRUE(exprtest::SameNumber(result, c.expected)) << "got " << result;
    }
}

// The interpreter keeps no previous result of its own: ans() reads whatever Evaluate is given, so
// feeding each result back yields 1, 2, 3.
TEST_F(EvaluateTest, AnsIsThePreviousValueTheCallerPassesIn) {
    exprtest::Compiled c;
    ASSERT_TRUE(exprtest::Compile(c, "ans() + 1"));
    double value = 0;
    for (double expected : {1.0, 2.0, 3.0}) {
        value = exprtest::Evaluate(c, value);
        EXPECT_EQ(value, expected);
    }
}

TEST_F(EvaluateTest, DateAndTimeAreLocalClockNumbers) {
    // Up to five tries, because the three reads must fall into the same second as the reference
    // time or their digits could differ.
    for (int attempt = 0; attempt < 5; ++attempt) {
        const std::time_t before = std::time(nullptr);
        const double date = Eval("date()");
        const double time = Eval("time()");
        const double dateTime = Eval("datetime()");
        if (std::time(nullptr) != before) continue; // a second boundary passed: try again
        std::tm t{};
        localtime_r(&before, &t);
        // The clock values pack their parts as decimal digits, so a time of 14:05:09 reads 140509,
        // and datetime() puts those six time digits after the date's.
        EXPECT_EQ(date, (t.tm_year + 1900) * 10000 + (t.tm_mon + 1) * 100 + t.tm_mday);
        EXPECT_EQ(time, t.tm_hour * 10000 + t.tm_min * 100 + t.tm_sec);
        EXPECT_EQ(dateTime, date * 1000000 + time);
        return;
    }
    FAIL() << "the clock never held still for a second";
}

TEST_F(EvaluateTest, SheetAsksTheInstalledTabRow) {
    EXPECT_EQ(Eval("sheet(2)"), 0) << "no tab row installed";

    // A tab row of three tabs whose selection ignores the current tab and indexes out of range.
    static int selected;
    // Statics, so the lambda reaches them without capturing anything; reset here because statics
    // keep their values across repeated runs of the test.
    static int calls;
    selected = 0;
    calls = 0;
    SetSheetSelectHook([](int index) {
        ++calls;
        if (index >= 0 && index < 3) selected = index;
        return selected;
    });
    // sheet counts tabs from 1: sheet(2) asks the hook for index 1 and returns its answer plus
    // one. sheet(9) and sheet(0) are out of range and return the kept selection again. 3.9
    // truncates to 3 and selects index 2. NaN and infinity still reach the hook, six calls in all,
    // but keep that selection.
    EXPECT_EQ(Eval("sheet(2)"), 2);
    EXPECT_EQ(selected, 1);
    EXPECT_EQ(Eval("sheet(9)"), 2);
    EXPECT_EQ(Eval("sheet(0)"), 2);
    EXPECT_EQ(Eval("sheet(3.9)"), 3);
    EXPECT_EQ(Eval("sheet(#3)"), 3);
    EXPECT_EQ(Eval("sheet(1 / 0)"), 3);
    EXPECT_EQ(calls, 6);
    // Removing the hook returns later tests to the case with no tab row.
    SetSheetSelectHook(nullptr);
}

TEST_F(EvaluateTest, ChannelsAreReadAtEvaluationTime) {
    exprtest::Compiled c;
    // The code is compiled once and reads channel 3 each time it runs, so the results follow the
    // value set in between: 5 - 2 = 3, then 5 - (-1) = 6.
    ASSERT_TRUE(exprtest::Compile(c, "5 - #3"));
    channels[3].Value = 2;
    EXPECT_EQ(exprtest::Evaluate(c), 3);
    channels[3].Value = -1;
    EXPECT_EQ(exprtest::Evaluate(c), 6);
}

TEST_F(EvaluateTest, StackRefusesTheThousandAndFirstValueAndPopsZeroWhenEmpty) {
    UPNStack.Clear();
    for (int i = 0; i < TUPNStack::Capacity; ++i)
        UPNStack.Push(i);
    CompileContext.Report = TReport();
    UPNStack.Push(-1);
    EXPECT_EQ(UPNStack.Count, TUPNStack::Capacity);
    // The refused push leaves both the count and the top item, 999, untouched.
    EXPECT_EQ(UPNStack.Items[TUPNStack::Capacity - 1], TUPNStack::Capacity - 1);
    EXPECT_EQ(CompileContext.Report.Kind, TReportKind::Interpreter);
    EXPECT_EQ(CompileContext.Report.Text(), "Overflow of UPNStack, max 1000 Items");

    UPNStack.Clear();
    // Popping an empty stack yields 0 and reports instead of failing.
    EXPECT_EQ(UPNStack.Pop(), 0);
    EXPECT_EQ(CompileContext.Report.Text(), "Cant perform pop operation from empty UPNstack!");
}

TEST_F(EvaluateTest, CodeWithoutOperationIsReportedAndSkipped) {
    // Neither can come from the parser; hand-made code shows that running it stays defined.
    TIntToken one(1);
    TOperatorToken assign(2, nullptr);
    TFunctionDefins undefined;
    undefined.Name = "nothing";
    TFunctionToken call(&undefined);
    exprtest::Compiled c;
    c.Code.Add(&one);
    c.Code.Add(&assign);
    // The integer pushes 1, the operator without an operation is reported and skipped, and the 1
    // stays as the result; the undefined function call appended below behaves the same way.
    EXPECT_EQ(exprtest::Evaluate(c), 1);
    EXPECT_EQ(CompileContext.Report.Text(), "Unknown Operator =");
    c.Code.Add(&call);
    EXPECT_EQ(exprtest::Evaluate(c), 1);
    EXPECT_EQ(CompileContext.Report.Text(), "Unknown Function nothing");
}

TEST_F(EvaluateTest, WithoutAChannelStoreChannelsReadZero) {
    exprtest::Compiled c;
    ASSERT_TRUE(exprtest::Compile(c, "#1 + 2"));
    TTerminal* const saved = Terminal;
    // With no channel store #1 reads 0, so the result is 0 + 2; EXPECT rather than ASSERT lets the
    // next line restore Terminal even when the check fails.
    Terminal = nullptr;
    EXPECT_EQ(exprtest::Evaluate(c), 2);
    Terminal = saved;
}

} // namespace
