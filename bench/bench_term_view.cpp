/*
 * Times the main thread's work per 100 ms monitor tick while a loopback station streams a million
 * number frames into the program's TCP server port. A shown 1280 x 800 window holds the terminal
 * sheet. Between ticks, events are processed every millisecond. Each tick times the terminal's
 * Flush and the repaint events that follow it. The loop ends when the counting evaluation has seen
 * every frame or 120 s have passed. Tick times from all iterations are sorted into a maximum and a
 * median.
 */
#include "bench/BenchSupport.h"
#include "workspace/uShape.h"
#include "workspace/uTermBox.h"
#include "workspace/uTermSheet.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace {

// The station sends FramesPerRun / FramesPerChunk chunks, which is 1000 chunks of 1000 frames.
constexpr long FramesPerRun = 1'000'000;
constexpr int FramesPerChunk = 1000;
constexpr int TickMs = 100;

// The main thread's work per monitor tick while a station streams into the monitored port and
// the terminal view is shown: the flush of the buffered traffic into the view and the repaint
// that follows it. Reported as the largest and the median tick.
void BM_TerminalViewTick(benchmark::State& state) {
    bench::CountingStore store;
    auto& evaluation = store.evaluation;

    QWidget window;
    auto* checkBox = new QCheckBox(&window);
    auto* statusFrame = new TShape(&window, clWhite, clGray);
    auto* portChoice = new QComboBox(&window);
    auto* sheet = new TTerminalSheet(&window, checkBox, statusFrame, portChoice);
    window.resize(1280, 800);
    sheet->setGeometry(window.rect());
    window.show();
    // The events are processed once so that the window is laid out and painted before any tick is
    // timed.
    QApplication::processEvents();
    const std::string chunk = bench::NumberFrameChunk(FramesPerChunk, true);

    std::vector<double> ticks;
    for (auto _ : state) {
        const int port = loopback::FreePort();
        if (!bench::OpenLoopbackServer(port)) {
            state.SkipWithError("the server port did not open");
            break;
        }
        checkBox->setChecked(true);
        sheet->Term().SetActive();
        // The count is reset so that the loop condition and the final check see only this run's
        // frames.
        evaluation.calls = 0;

        const auto start = std::chrono::steady_clock::now();
        std::thread station(bench::Stream, port, std::cref(chunk), FramesPerRun / FramesPerChunk);
        auto nextTick = start + std::chrono::milliseconds(TickMs);
        const auto deadline = start + std::chrono::seconds(120);
        while (evaluation.calls.load(std::memory_order_relaxed) < FramesPerRun &&
               std::chrono::steady_clock::now() < deadline) {
            // Until the tick is due, events are processed so the program keeps taking frames.
            // Sleeping 1 ms each pass keeps this loop from spinning.
            while (std::chrono::steady_clock::now() < nextTick) {
                QApplication::processEvents();
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            // The next tick is set from the previous deadline, not from now, so ticks stay on a
            // fixed 100 ms grid. For example, a 130 ms tick leaves the next deadline already past,
            // so that tick runs at once.
            nextTick += std::chrono::milliseconds(TickMs);
            // The monitor's work for the view, and the repaint it leads to.
            QElapsedTimer tick;
            tick.start();
            sheet->Term().Flush();
            QApplication::processEvents();
            // nsecsElapsed is in nanoseconds, and dividing by 1e6 gives milliseconds.
            ticks.push_back(double(tick.nsecsElapsed()) / 1e6);
        }
        const auto end = std::chrono::steady_clock::now();
        station.join();
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
        if (evaluation.calls != FramesPerRun) state.SkipWithError("not every frame reached its receiver");
        TOVPort::FreeAllPorts();
    }
    if (!ticks.empty()) {
        std::sort(ticks.begin(), ticks.end());
        state.counters["ticks"] = double(ticks.size());
        state.counters["tick_max_ms"] = ticks.back();
        // With an even count, this index picks the upper middle value. For example, 10 ticks give
        // index 5.
        state.counters["tick_median_ms"] = ticks[ticks.size() / 2];
    }
    // These counters are read once after the last iteration, so they describe the view's final
    // state.
    state.counters["cells_shown"] = sheet->TermBox->Count();
    state.counters["frames_listed"] = sheet->Term().ReceivedCount();
    state.SetItemsProcessed(state.iterations() * FramesPerRun);
}
BENCHMARK(BM_TerminalViewTick)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    return bench::RunBenchmarks<QApplication>(argc, argv);
}
