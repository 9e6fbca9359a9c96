#include "bench/BenchSupport.h"
#include "channels/uNumConvert.h"
#include "tests/support/ProgramCore.h"

#include <QApplication>
#include <QLabel>
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace {

// A display as the numeric display is one: its value label shows the number's text.
class LabelDisplay : public TOVElement {
public:
    LabelDisplay(QWidget* owner, const std::string& source) : TOVElement(owner), label(this) {
        SourceKind = skNumber;
        RefreshFlag = true;
        SetSource(source);
        setGeometry(0, 0, 200, 40);
        label.setGeometry(6, 6, 188, 28);
        label.setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    }
    ~LabelDisplay() override { Unregister(); }

    void UpdateDisplay() override {
        TOVElement::UpdateDisplay();
        label.setText(QString::fromStdString(FloatToStrUser(Value())));
        NotifyWebVisu(this);
    }

private:
    QLabel label;
};

// The program's start-up steps with the instruments shown on the sheet and compiled.
class Setup : public testsupport::ProgramCore {
public:
    explicit Setup(int instruments, const char* source) {
        sheet->resize(1000, 800);
        for (int i = 0; i < instruments; ++i)
            elements.push_back(new LabelDisplay(sheet.get(), source));
        sheet->show();
        CompileAndInit();
    }

    std::vector<LabelDisplay*> elements;
};

// Frames of channel 1 parsed as a receive thread parses them; each evaluates the compiled source
// of every instrument bound to channel 1.
void BM_ParseFrameBoundInstruments(benchmark::State& state) {
    Setup setup(int(state.range(0)), "#1 * 2 + 1");
    std::vector<std::string> frames;
    for (int i = 0; i < 64; ++i)
        frames.push_back("#1F" + std::to_string(i * 37) + (i % 2 ? ",25;" : ".5;"));
    TChannelFilter filter;
    std::size_t i = 0;
    for (auto _ : state) {
        bool ok = false;
        setup.terminal->ParseFrame(frames[i], &filter, true, ok);
        benchmark::DoNotOptimize(ok);
        if (++i == frames.size()) i = 0;
    }
    state.SetItemsProcessed(state.iterations());
    if (!setup.elements.back()->Changed()) state.SkipWithError("instruments not reached");
}
BENCHMARK(BM_ParseFrameBoundInstruments)->Arg(1)->Arg(10)->Arg(100);

// One heartbeat over 1000 changed displays; only RefreshAll is timed.
void BM_RefreshAllChanged(benchmark::State& state) {
    Setup setup(int(state.range(0)), "#1");
    double value = 0;
    for (auto _ : state) {
        bool ok = false;
        const std::string frame = "#1F" + std::to_string(value += 0.5) + ";";
        setup.terminal->ParseFrame(frame, nullptr, true, ok);
        const auto start = std::chrono::steady_clock::now();
        TOVElement::RefreshAll();
        const auto end = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
        if (setup.elements.front()->Changed()) state.SkipWithError("an instrument was not refreshed");
        QCoreApplication::processEvents();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_RefreshAllChanged)->Arg(1000)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    return bench::RunBenchmarks<QApplication>(argc, argv);
}
