#include "bench/BenchSupport.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

namespace {

constexpr long FramesPerRun = 10'000'000;
constexpr int FramesPerChunk = 1000;

// Frames parsed per second from the station's first byte to the last frame's receiver.
void BM_TcpServerIngest(benchmark::State& state) {
    bench::CountingStore store;
    auto& evaluation = store.evaluation;
    const std::string chunk = bench::NumberFrameChunk(FramesPerChunk, false);

    for (auto _ : state) {
        const int port = loopback::FreePort();
        if (!bench::OpenLoopbackServer(port)) {
            state.SkipWithError("the server port did not open");
            break;
        }
        evaluation.calls = 0;

        const auto start = std::chrono::steady_clock::now();
        std::thread station(bench::Stream, port, std::cref(chunk), FramesPerRun / FramesPerChunk);
        const auto deadline = start + std::chrono::seconds(60);
        while (evaluation.calls.load(std::memory_order_relaxed) < FramesPerRun &&
               std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        const auto end = std::chrono::steady_clock::now();
        station.join();
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
        if (evaluation.calls != FramesPerRun) state.SkipWithError("not every frame reached its receiver");
        TOVPort::FreeAllPorts();
    }
    state.SetItemsProcessed(state.iterations() * FramesPerRun);
    state.SetBytesProcessed(state.iterations() * FramesPerRun / FramesPerChunk * long(chunk.size()));
}
BENCHMARK(BM_TcpServerIngest)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    return bench::RunBenchmarks<QCoreApplication>(argc, argv);
}
