/*
 * Measures how fast the expression interpreter evaluates already compiled source. A CompiledSource
 * registers operators and functions, then lexes and parses its source once through the global
 * CompileContext. Each benchmark iteration only reruns the interpreter on the stored code list.
 * The benchmarks vary the length of the source and whether the terminal's values lock is held
 * during evaluation.
 */
#include "channels/uTerminal.h"
#include "expression/uBuiltinFunctions.h"
#include "expression/uCompileContext.h"
#include "expression/uInterpreter.h"
#include "expression/uLexer.h"
#include "expression/uMemFunctions.h"
#include "expression/uOperators.h"
#include "expression/uParser.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <mutex>
#include <string>

namespace {

// One compiled source with the channel store it reads, set up as the compile driver would.
class CompiledSource {
public:
    // Fills channels 1 to 9 with i * 1.25, so #4 reads 5.0. Tokens and Channels must point at this
    // object's lists before Tokenize runs, and Code before Parse. Parsing runs only when the lexer
    // succeeded.
    explicit CompiledSource(const std::string& source) : terminal(std::make_unique<TTerminal>()) {
        InitOperators();
        RegisterBuiltinFunctions();
        RegisterMemFunctions();
        Terminal = terminal.get();
        for (int i = 1; i < 10; ++i)
            terminal->Kanal[i].Value = i * 1.25;
        CompileContext.Source = source;
        CompileContext.Tokens = &tokens;
        CompileContext.Channels = &channels;
        TLexer::Tokenize();
        CompileContext.Code = &code;
        if (CompileContext.LexerOK) TParser::Parse();
        ok = CompileContext.LexerOK && CompileContext.ParserOK;
    }
    // Clears the global Terminal here because the owned terminal is destroyed right after this
    // body runs.
    ~CompiledSource() { Terminal = nullptr; }

    // Points Code back at this object's list and zeroes Ans, so every run starts from the same
    // state.
    double Evaluate() {
        CompileContext.Code = &code;
        CompileContext.Ans = 0.0;
        TInterpreter::Interprete();
        return CompileContext.Result;
    }

    bool ok = false;
    std::unique_ptr<TTerminal> terminal;

private:
    TTokenList tokens;
    TIntList channels;
    TCodeList code;
};

// A source that fails to compile skips the benchmark. The locked variant adds the cost of taking
// ValuesLock on every evaluation.
void Evaluate(benchmark::State& state, const std::string& source, bool locked) {
    CompiledSource compiled(source);
    if (!compiled.ok) {
        state.SkipWithError("source does not compile");
        return;
    }
    for (auto _ : state) {
        if (locked) {
            // As the channel store runs it: under the values lock.
            std::lock_guard lock(compiled.terminal->ValuesLock);
            benchmark::DoNotOptimize(compiled.Evaluate());
        } else {
            benchmark::DoNotOptimize(compiled.Evaluate());
        }
    }
    state.SetItemsProcessed(state.iterations());
}

// Five tokens before the function call: channel, operator, number, operator and sin with one
// channel argument.
const std::string ShortSource = "#1 * 2 + sin(#2) / 3";
// 20 tokens: channels, numbers, five operator kinds and a function of three arguments.
const std::string LongSource = "#1 * 2 + #2 / 4 - #3 * #4 + max(#5; 7; #6)";

} // namespace

BENCHMARK_CAPTURE(Evaluate, short_source, ShortSource, false);
BENCHMARK_CAPTURE(Evaluate, twenty_tokens, LongSource, false);
BENCHMARK_CAPTURE(Evaluate, short_source_locked, ShortSource, true);

BENCHMARK_MAIN();
