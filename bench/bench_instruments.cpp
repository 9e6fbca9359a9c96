#include "bench/BenchSupport.h"
#include "channels/uNumConvert.h"
#include "instruments/uOVAnalogDisp.h"
#include "instruments/uOVBargraph.h"
#include "instruments/uOVBlinkLED.h"
#include "instruments/uOVLED.h"
#include "instruments/uOVMultiLED.h"
#include "instruments/uOVNumericDisp.h"
#include "instruments/uOVRemoteLabel.h"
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

// The program's display instruments on a shown sheet, all bound to channel 1: numeric displays
// only, or every display kind in turn (numeric display, remote label, analog gauge, bar graph,
// LED, blink LED, LED row).
class Displays : public testsupport::ProgramCore {
public:
    Displays(int instruments, bool allKinds) {
        sheet->resize(1000, 800);
        for (int i = 0; i < instruments; ++i) {
            TOVElement* e = Create(allKinds ? i % 7 : 0);
            e->move((i % 5) * 200, (i / 5) % 20 * 40);
            e->SetSource("#1");
            e->show();
            elements.push_back(e);
        }
        sheet->show();
        CompileAndInit();
        QCoreApplication::processEvents();
    }
    ~Displays() {
        for (TOVElement* e : elements)
            delete e;
    }
    Displays(const Displays&) = delete;
    Displays& operator=(const Displays&) = delete;

    std::vector<TOVElement*> elements;

private:
    TOVElement* Create(int kind) {
        switch (kind) {
        case 1:
            return new TOVRemoteLabel(sheet.get());
        case 2:
            return new TOVAnalogDisp(sheet.get());
        case 3:
            return new TOVBargraph(sheet.get());
        case 4:
            return new TOVLED(sheet.get());
        case 5:
            return new TOVBlinkLED(sheet.get());
        case 6:
            return new TOVMultiLED(sheet.get());
        default:
            return new TOVNumericDisp(sheet.get());
        }
    }
};

// One heartbeat over 1000 changed displays of the program. Argument 0 times RefreshAll alone;
// 1 times it with the repaint it causes and the LED rows' posted updates.
void RefreshDisplays(benchmark::State& state, bool allKinds) {
    Displays setup(1000, allKinds);
    const bool withPaint = state.range(0) != 0;
    double value = 0;
    for (auto _ : state) {
        bool ok = false;
        value += 1;
        const std::string number = FloatToStrPoint(value);
        setup.terminal->ParseFrame("#1F" + number + ";", nullptr, true, ok);
        setup.terminal->ParseFrame("#1S" + number + ";", nullptr, true, ok);
        const auto start = std::chrono::steady_clock::now();
        TOVElement::RefreshAll();
        if (withPaint) QCoreApplication::processEvents();
        const auto end = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
        if (setup.elements.front()->Changed()) state.SkipWithError("an instrument was not refreshed");
        if (!withPaint) QCoreApplication::processEvents();
    }
    state.SetItemsProcessed(state.iterations() * 1000);
}

void BM_RefreshAllNumericDisplays(benchmark::State& state) {
    RefreshDisplays(state, false);
}
BENCHMARK(BM_RefreshAllNumericDisplays)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_RefreshAllDisplayKinds(benchmark::State& state) {
    RefreshDisplays(state, true);
}
BENCHMARK(BM_RefreshAllDisplayKinds)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    return bench::RunBenchmarks<QApplication>(argc, argv);
}
