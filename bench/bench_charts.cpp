#include "bench/BenchSupport.h"
#include "expression/uCompileDriver.h"
#include "instruments/uOVTimeChart.h"
#include "instruments/uPlotWidget.h"
#include "persistence/uFileLoader.h"
#include "tests/support/ProgramCore.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>

namespace {

constexpr int Curves = TOVChart::CurveCount;
constexpr double DutyCycle = 0.01; // seconds
// One heartbeat's rows at the shortest duty cycle (400 ms / 10 ms).
constexpr int RowsPerHeartbeat = 40;

// A time chart of 800 x 400 with ten curves, each reading its own expression over channel 1.
class Setup : public testsupport::ProgramCore {
public:
    Setup() {
        sheet->resize(1000, 600);
        chart = new TOVTimeChart(sheet.get());
        chart->resize(800, 400);
        chart->SetCurveQty(Curves);
        for (int n = 1; n <= Curves; ++n) {
            TFileLoad::CurrentItemIndex = n;
            chart->SetCurveSource("#1 * " + std::to_string(n) + " / 10");
        }
        CompileAndInit();
    }

    // Each curve filled with points sampled every 10 ms: a slow wave with noise on top.
    void Fill(std::size_t points) {
        for (int c = 0; c < Curves; ++c) {
            TPlotSeries& s = chart->Plot().Series(c);
            s.X.resize(points);
            s.Y.resize(points);
            std::uint32_t noise = 12345u + std::uint32_t(c);
            for (std::size_t i = 0; i < points; ++i) {
                noise = noise * 1664525u + 1013904223u;
                s.X[i] = double(i) * DutyCycle;
                s.Y[i] = 5 + 4 * std::sin(double(i) * 1e-3 * (c + 1)) + double(noise >> 24) / 256.0 - 0.5;
            }
        }
    }

    TOVTimeChart* chart;
};

// Redraw of the whole chart (frame, axes, marks, ten curves) into an 800 x 400 picture. Arg 1:
// all 100,000 points of each curve in view (a window of 1000 s); arg 0: the default 20 s window
// over the same data.
void BM_TimeChartRedraw(benchmark::State& state) {
    Setup setup;
    setup.Fill(TOVChart::MaxPoints);
    if (state.range(0)) setup.chart->SetScaleTMax(double(TOVChart::MaxPoints) * DutyCycle);
    QImage image(800, 400, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        setup.chart->render(&image);
        benchmark::DoNotOptimize(image.constBits());
    }
    state.SetItemsProcessed(state.iterations() * std::int64_t(Curves) * std::int64_t(TOVChart::MaxPoints));
}
BENCHMARK(BM_TimeChartRedraw)
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(15)
    ->ReportAggregatesOnly(true);

// What a chart sampling at 0.01 s costs: one heartbeat's 40 samples of ten curves taken on the
// sampling path (expressions evaluated under the values lock), then drained onto the curves by
// the heartbeat. Items are rows.
void BM_TimeChartIngest(benchmark::State& state) {
    Setup setup;
    setup.Fill(TOVChart::MaxPoints - 10000);
    std::int64_t runTime = 0;
    for (auto _ : state) {
        for (int i = 0; i < RowsPerHeartbeat; ++i) {
            runTime += 10;
            setup.chart->SampleTick(runTime);
        }
        setup.chart->UpdateDisplay();
    }
    state.SetItemsProcessed(state.iterations() * RowsPerHeartbeat);
    if (NotifyFlags.RecvLoss) state.SkipWithError("rows were dropped");
}
BENCHMARK(BM_TimeChartIngest)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    return bench::RunBenchmarks<QApplication>(argc, argv);
}
