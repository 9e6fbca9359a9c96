#include "bench/BenchSupport.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace {

// Number frames as they arrive from a station: different channels, widths and decimal marks.
std::vector<std::string> NumberFrames() {
    std::vector<std::string> frames;
    for (int i = 0; i < 64; ++i) {
        std::string frame(1, '#');
        frame += std::to_string(1 + i * 15);
        frame += 'F';
        frame += std::to_string(i * 37);
        frame += i % 2 ? ",25;" : ".5;";
        frames.push_back(frame);
    }
    return frames;
}

void ParseFrames(benchmark::State& state, bool withReceiver) {
    // The cheapest evaluation: a receiver that only counts.
    bench::CountingEvaluation<long> evaluation;
    InstallEvaluationHooks(&evaluation);
    auto terminal = std::make_unique<TTerminal>();
    const std::vector<std::string> frames = NumberFrames();
    std::vector<std::string_view> views(frames.begin(), frames.end());
    int element = 0;
    if (withReceiver)
        for (int ch = 0; ch < ChannelCount; ++ch)
            terminal->AddReceiver(ch, reinterpret_cast<TOVElement*>(&element));
    TChannelFilter filter;
    std::size_t i = 0;
    for (auto _ : state) {
        bool ok = false;
        terminal->ParseFrame(views[i], &filter, true, ok);
        benchmark::DoNotOptimize(ok);
        if (++i == views.size()) i = 0;
    }
    state.SetItemsProcessed(state.iterations());
    if (withReceiver && evaluation.calls != long(state.iterations()))
        state.SkipWithError("receiver not reached");
    InstallEvaluationHooks(nullptr);
}

void BM_ParseFrameNoReceiver(benchmark::State& state) {
    ParseFrames(state, false);
}
BENCHMARK(BM_ParseFrameNoReceiver);

void BM_ParseFrameOneReceiver(benchmark::State& state) {
    ParseFrames(state, true);
}
BENCHMARK(BM_ParseFrameOneReceiver);

// Counts what the transmit thread hands over, so a burst can wait for the queue to drain.
class CountingPorts : public TPortHooks {
public:
    void SendToAll(std::int32_t, std::string_view) override { ++sent; }
    bool HasPortForChannel(std::int32_t) override { return true; }
    std::atomic<long> sent{0};
};

// One iteration queues a burst of 100 frames through SendFloat (frame, queue, local echo);
// only the burst is timed, the wait for the transmit thread to drain it is not.
void BM_SendFloatQueued(benchmark::State& state) {
    constexpr int burst = 100;
    CountingPorts ports;
    InstallPortHooks(&ports);
    auto terminal = std::make_unique<TTerminal>();
    terminal->Connect();
    long expected = 0;
    double value = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        bool ok = true;
        for (int k = 0; k < burst; ++k) {
            bool sent = false;
            terminal->SendFloat(5, value += 0.25, sent);
            ok = ok && sent;
        }
        const auto end = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
        if (!ok) state.SkipWithError("a frame was not queued");
        expected += burst;
        while (ports.sent < expected)
            std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    state.SetItemsProcessed(state.iterations() * burst);
    terminal->Disconnect();
    InstallPortHooks(nullptr);
}
BENCHMARK(BM_SendFloatQueued)->UseManualTime()->Iterations(200);

} // namespace

int main(int argc, char** argv) {
    return bench::RunBenchmarks<QCoreApplication>(argc, argv);
}
