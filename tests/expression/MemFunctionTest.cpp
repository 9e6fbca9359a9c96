/*
 * Tests functions that keep state from one evaluation to the next. EvaluateEach sets channel 1 to
 * each value in turn and evaluates once per value. ExpectSequence compares the results step by
 * step with SameNumber. The tests check the sequences, TMemFunction::ResetAll, separate state per
 * occurrence, null, and FreeMemFunctions emptying MemFunctionInstances.
 */
#include "ExprFixture.h"

#include <vector>

namespace {

using MemFunctionTest = ExpressionTest;

// Evaluates the compiled source once per value of channel 1.
std::vector<double> EvaluateEach(exprtest::Compiled& c, TKanal& channel, const std::vector<double>& values) {
    std::vector<double> results;
    for (double v : values) {
        channel.Value = v;
        results.push_back(exprtest::Evaluate(c));
    }
    return results;
}

void ExpectSequence(const std::vector<double>& actual, const std::vector<double>& expected) {
    // ASSERT only leaves this helper, but that is enough to keep the loop from indexing past the
    // shorter vector.
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < actual.size(); ++i)
        EXPECT_TRUE(exprtest::SameNumber(actual[i], expected[i]))
            << "step " << i << ": got " << actual[i] << ", expected " << expected[i];
}

TEST_F(MemFunctionTest, SequencesAndReset) {
    struct Case {
        const char* source;
        std::vector<double> values;
        std::vector<double> results;
        std::vector<double> afterReset;
        std::vector<double> resultsAfterReset;
    };
    // floatavg(#1; 2) over 2, 4, 6 averages a full window with missing values as 0: (2 + 0) / 2 =
    // 1, (4 + 2) / 2 = 3, (6 + 4) / 2 = 5. A window of 0, below 0 or NaN gives 0, and 2.9 counts
    // as 2. seqmin starts at infinity and skips NaN. The two last() occurrences in the final case
    // keep separate state, so step two gives 1 + 10 * 1.
    const Case cases[] = {
        {"last(#1)", {5, 7, 9}, {0, 5, 7}, {4}, {0}},
        {"z(#1)", {5, 7, 9}, {0, 5, 7}, {4, 6}, {0, 4}},
        {"seqmin(#1)", {3, NaN, 1, 2}, {3, 3, 1, 1}, {4}, {4}},
        {"seqmin(#1)", {NaN, 2}, {Inf, 2}, {NaN}, {Inf}},
        {"seqmax(#1)", {3, NaN, 1, 5}, {3, 3, 3, 5}, {-4}, {-4}},
        {"count()", {0, 0, 0}, {1, 2, 3}, {0}, {1}},
        {"floatavg(#1; 3)", {3, 3, 3, 3}, {1, 2, 3, 3}, {6, 6}, {2, 4}},
        {"floatavg(#1; 2)", {2, 4, 6}, {1, 3, 5}, {8}, {4}},
        {"floatavg(#1; 1)", {2, 7, -1}, {2, 7, -1}, {3}, {3}},
        {"floatavg(#1; 0)", {2, 7}, {0, 0}, {3}, {0}},
        {"floatavg(#1; -5)", {2}, {0}, {3}, {0}},
        {"floatavg(#1; #3)", {2}, {0}, {3}, {0}},
        {"floatavg(#1; 2.9)", {2, 4}, {1, 3}, {}, {}},
        {"floatavg(#1; 1 / 0)", {1e6, 1e6}, {1, 2}, {}, {}},
        {"last(#1) + 10 * last(#1)", {1, 2}, {0, 11}, {3}, {0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        exprtest::Compiled compiled;
        ASSERT_TRUE(exprtest::Compile(compiled, c.source)) << compiled.Report.Text();
        ExpectSequence(EvaluateEach(compiled, channels[1], c.values), c.results);
        TMemFunction::ResetAll();
        ExpectSequence(EvaluateEach(compiled, channels[1], c.afterReset), c.resultsAfterReset);
        // Freed after each case, so instances from one compiled source do not remain in
        // MemFunctionInstances for the next.
        FreeMemFunctions();
    }
}

TEST_F(MemFunctionTest, FloatAvgRestartsWhenTheWindowChanges) {
    exprtest::Compiled c;
    ASSERT_TRUE(exprtest::Compile(c, "floatavg(#1; #2)"));
    channels[2].Value = 2;
    ExpectSequence(EvaluateEach(c, channels[1], {4, 6}), {2, 5});
    channels[2].Value = 4;
    // The window goes from 2 to 4 and the old values are dropped: 8 / 4 = 2, then 16 / 4 = 4.
    ExpectSequence(EvaluateEach(c, channels[1], {8, 8}), {2, 4});
}

TEST_F(MemFunctionTest, EveryOccurrenceKeepsItsOwnState) {
    exprtest::Compiled a;
    exprtest::Compiled b;
    ASSERT_TRUE(exprtest::Compile(a, "last(#1)"));
    ASSERT_TRUE(exprtest::Compile(b, "last(#1)"));
    EvaluateEach(a, channels[1], {5, 6});
    channels[1].Value = 7;
    EXPECT_EQ(exprtest::Evaluate(b), 0);
    EXPECT_EQ(exprtest::Evaluate(a), 6);

    TMemFunction::ResetAll();
    EXPECT_EQ(exprtest::Evaluate(a), 0);
    EXPECT_EQ(exprtest::Evaluate(b), 0);
}

TEST_F(MemFunctionTest, NullAdvancesMemoryFunctionsAndGivesZero) {
    exprtest::Compiled c;
    ASSERT_TRUE(exprtest::Compile(c, "null(count(); count()) + count()"));
    // null yields 0 but its arguments still run, so all three counts advance together and the sum
    // equals the third count: 1, then 2.
    ExpectSequence(EvaluateEach(c, channels[1], {0, 0}), {1, 2});
}

TEST_F(MemFunctionTest, FreeDestroysEveryInstance) {
    exprtest::Compiled c;
    ASSERT_TRUE(exprtest::Compile(c, "count() + last(1) + floatavg(1; 2)"));
    EXPECT_EQ(MemFunctionInstances.size(), 3u);
    FreeMemFunctions();
    EXPECT_TRUE(MemFunctionInstances.empty());
}

} // namespace
