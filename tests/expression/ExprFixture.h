#pragma once

#include "ExprHarness.h"

#include <gtest/gtest.h>

#include <limits>

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double Inf = std::numeric_limits<double>::infinity();

// Tables filled, a channel store with a few values: #1 = 5, #2 = 2.5, #3 = NaN, #4 = -3.
class ExpressionTest : public testing::Test {
protected:
    void SetUp() override {
        exprtest::InitTables();
        channels[1].Value = 5;
        channels[2].Value = 2.5;
        channels[3].Value = NaN;
        channels[4].Value = -3;
    }
    void TearDown() override { FreeMemFunctions(); }

    // Compiles and evaluates; a source that does not compile fails the test.
    double Eval(std::string_view source, double ans = 0.0) {
        exprtest::Compiled c;
        if (!exprtest::Compile(c, source)) {
            ADD_FAILURE() << "does not compile: " << source << " (" << c.Report.Text() << ")";
            return NaN;
        }
        return exprtest::Evaluate(c, ans);
    }

    exprtest::TerminalScope channels;
};
