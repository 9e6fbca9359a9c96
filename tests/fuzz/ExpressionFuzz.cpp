// Feeds arbitrary bytes as an instrument source through lexer, parser and interpreter.

#include "tests/expression/ExprHarness.h"

#include <cstdio>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The lambda runs once per process, so the tables are set up before the first input and never
    // again.
    static const bool initialised = [] {
        exprtest::InitTables();
        return true;
    }();
    static exprtest::TerminalScope channels;
    (void)initialised;

    const std::string problem =
        exprtest::FeedSource(std::string_view(reinterpret_cast<const char*>(data), size));
    // A non-empty result names a broken rule; aborting makes the fuzzer record this input as a
    // crash.
    if (!problem.empty()) {
        std::fprintf(stderr, "broken rule: %s\n", problem.c_str());
        std::abort();
    }
    return 0;
}
