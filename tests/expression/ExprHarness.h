#pragma once

// Compiles and runs sources the way the compile driver does, for the tests and the fuzz target.

#include "channels/uTerminal.h"
#include "expression/uBuiltinFunctions.h"
#include "expression/uCompileContext.h"
#include "expression/uInterpreter.h"
#include "expression/uLexer.h"
#include "expression/uMemFunctions.h"
#include "expression/uOperators.h"
#include "expression/uParser.h"
#include "expression/uUPNStack.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace exprtest {

// The tables as the program fills them at start.
inline void InitTables() {
    InitOperators();
    RegisterBuiltinFunctions();
    RegisterMemFunctions();
}

// A channel store installed as Terminal for the lifetime of the object.
class TerminalScope {
public:
    TerminalScope() : terminal(std::make_unique<TTerminal>()), previous(Terminal) {
        Terminal = terminal.get();
    }
    ~TerminalScope() { Terminal = previous; }
    TKanal& operator[](int channel) { return terminal->Kanal[channel]; }

private:
    std::unique_ptr<TTerminal> terminal;
    TTerminal* previous;
};

// One instrument's compiled source.
struct Compiled {
    TTokenList Tokens;
    TIntList Channels;
    TCodeList Code;
    bool Ok = false;
    bool Incomplete = false;
    TReport Report;
};

// Tokenize, then parse when the lexer succeeded.
inline bool Compile(Compiled& c, std::string_view source) {
    TCompileContext& ctx = CompileContext;
    ctx.Report = TReport();
    ctx.Source = std::string(source);
    ctx.Tokens = &c.Tokens;
    ctx.Channels = &c.Channels;
    TLexer::ClearTokens();
    c.Channels.Clear();
    c.Code.Clear();
    TLexer::Tokenize();
    c.Incomplete = ctx.Incomplete;
    c.Ok = ctx.LexerOK;
    if (c.Ok) {
        ctx.Code = &c.Code;
        TParser::Parse();
        c.Ok = ctx.ParserOK;
    }
    c.Report = ctx.Report;
    return c.Ok;
}

inline double Evaluate(Compiled& c, double ans = 0.0) {
    CompileContext.Code = &c.Code;
    CompileContext.Ans = ans;
    TInterpreter::Interprete();
    return CompileContext.Result;
}

// Feeds any text through lexer, parser and interpreter and checks what must hold for every
// input. Returns a description of the first broken rule, or "" when all held.
inline std::string FeedSource(std::string_view text) {
    static const double values[] = {0.0,
                                    1.0,
                                    -2.5,
                                    1e308,
                                    -1e-300,
                                    std::numeric_limits<double>::quiet_NaN(),
                                    std::numeric_limits<double>::infinity(),
                                    255.0,
                                    3.0};
    std::string problem;
    {
        Compiled c;
        Compile(c, text);
        if (!c.Ok) {
            const bool reported = c.Report.Kind == TReportKind::Lexer || c.Report.Kind == TReportKind::Parser;
            if (!reported && !c.Incomplete) problem = "failed without a report";
        } else {
            std::vector<const TToken*> owned;
            for (const auto& t : c.Tokens)
                owned.push_back(t.get());
            std::sort(owned.begin(), owned.end());
            for (TToken* token : c.Code.Items) {
                if (!std::binary_search(owned.begin(), owned.end(), token))
                    problem = "code refers to a token outside the list";
                if (token->Kind == tkString) problem = "a string token in the code";
            }
            if (c.Code.Count() == 0) problem = "compiled to no code";
            for (int round = 0; round < 3 && problem.empty(); ++round) {
                for (int i = 0; Terminal && i < c.Channels.Count(); ++i)
                    Terminal->Kanal[c.Channels[i]].Value =
                        values[std::size_t(i + round * 3) % std::size(values)];
                CompileContext.Report = TReport();
                Evaluate(c, values[std::size_t(round)]);
                // Fewer tokens than stack places cannot overflow, and parsed code then leaves
                // exactly its one result.
                if (c.Tokens.size() < std::size_t(TUPNStack::Capacity)) {
                    if (CompileContext.Report.Kind != TReportKind::None)
                        problem = "evaluation reported: " + CompileContext.Report.Text();
                    else if (UPNStack.Count != 0)
                        problem = "values left on the stack";
                }
            }
        }
    }
    FreeMemFunctions();
    return problem;
}

// Numbers compare equal when both are NaN, or equal within a tiny relative tolerance.
inline bool SameNumber(double actual, double expected) {
    if (std::isnan(expected)) return std::isnan(actual);
    if (std::isinf(expected) || expected == 0.0) return actual == expected;
    return std::fabs(actual - expected) <= 1e-12 * std::fabs(expected);
}

} // namespace exprtest
