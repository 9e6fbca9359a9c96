/*
 * Micro-benchmarks parsing and formatting of numbers. Each iteration converts one of seven fixed
 * samples that mix comma and point separators, negative values and exponents, cycling through them
 * in order.
 */
#include "channels/uNumConvert.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

// The static list is built once, so building it is not counted in the timing.
const std::vector<std::string>& NumberTexts() {
    static const std::vector<std::string> texts = {"10",       "-3,25", "1234.5678",       "1e-3",
                                                   "0.000123", "42",    "3.14159265358979"};
    return texts;
}

void BM_TryStrToFloatAnySep(benchmark::State& state) {
    const auto& texts = NumberTexts();
    std::size_t i = 0;
    for (auto _ : state) {
        bool ok = false;
        benchmark::DoNotOptimize(TryStrToFloatAnySep(texts[i], ok));
        benchmark::DoNotOptimize(ok);
        // Wraps the index back to the first sample after the seventh.
        if (++i == texts.size()) i = 0;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_TryStrToFloatAnySep);

void BM_FloatToStrUser(benchmark::State& state) {
    const double values[] = {10, -3.25, 1234.5678, 1e-3, 0.000123, 42, 3.14159265358979};
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(FloatToStrUser(values[i]));
        // Cycles through the same seven values as the parsing samples, as doubles.
        if (++i == std::size(values)) i = 0;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FloatToStrUser);

} // namespace

BENCHMARK_MAIN();
