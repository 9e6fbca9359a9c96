#include "app/uInit.h"
#include "bench/BenchProgram.h"
#include "bench/BenchSupport.h"
#include "interfaces/uOVPorts.h"
#include "persistence/uFileHandling.h"
#include "persistence/uFileLoader.h"
#include "persistence/uSettingLoader.h"
#include "workspace/uMain.h"
#include "workspace/uSheet.h"
#include "workspace/uSheetSelect.h"
#include "workspace/uTabBar.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>
#include <string>

// The program with a project of many instruments, up to the most a project may hold, all at their
// default place (the worst case for painting: every one overlaps every other): loading it,
// compiling it on the way to run mode, painting the window in run mode, switching to edit mode and
// painting it there (which draws the instruments' pictures), saving it, and clearing it with a
// new project. The kinds are mixed: displays, gauges, bar graphs, LEDs, buttons, forwarding
// elements and time charts, each on a channel of its own. Sizes beyond the limit of a project are
// skipped. Besides the time of each step, the processor time of loading and clearing; both run in
// a function of their own, so that a profiler's count of instructions names them
// (valgrind --tool=callgrind, then callgrind_annotate --inclusive=yes).

namespace {

constexpr const char* Kinds[] = {"OVNUMERICDISP", "OVANALOGDISP", "OVBarGraph", "OVLED",
                                 "OVBUTTON",      "OVINOUT",      "OVTIMECHART"};

std::string WriteProject(int instruments) {
    std::string text = "OVSHEET\r\nname \"Blatt 1\"\r\n";
    for (int i = 0; i < instruments; ++i)
        text += std::string(Kinds[i % std::size(Kinds)]) + "\r\nsource \"#" + std::to_string(1 + i % 999) +
                "\"\r\n";
    const QString path = bench::ProgramFolder().filePath(QStringLiteral("size%1.visu").arg(instruments));
    QFile file(path);
    if (file.open(QIODevice::WriteOnly)) file.write(text.data(), qint64(text.size()));
    return path.toStdString();
}

double Seconds(const std::chrono::steady_clock::time_point& since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

double ProcessorSeconds(std::clock_t since) {
    return double(std::clock() - since) / CLOCKS_PER_SEC;
}

// Loading the project as the open command does, until the events it left are handled.
[[gnu::noinline]] bool LoadPhase(const std::string& file) {
    TFileLoad::ProjectFile = file;
    TFileLoad::ProjectPath = TFileHandling::ExtractPath(file);
    bool ok = false;
    TFileLoad::LoadProject(ok);
    QCoreApplication::processEvents();
    return ok;
}

// A new project, until the events it left are handled.
[[gnu::noinline]] void ClearPhase() {
    TFileHandling::New();
    QCoreApplication::processEvents();
}

void BM_ProjectOfManyInstruments(benchmark::State& state) {
    bench::StartProgram();
    const int instruments = int(state.range(0));
    if (instruments > TFileLoad::MaxInstruments) {
        state.SkipWithError("more instruments than a project may hold");
        return;
    }
    const std::string file = WriteProject(instruments);
    const std::string saved =
        bench::ProgramFolder().filePath(QStringLiteral("saved%1.visu").arg(instruments)).toStdString();
    double load = 0, compile = 0, paintRun = 0, edit = 0, paintEdit = 0, save = 0, clear = 0;
    double loadProcessor = 0, clearProcessor = 0;
    for (auto _ : state) {
        TFileHandling::New();
        auto start = std::chrono::steady_clock::now();
        std::clock_t processorStart = std::clock();
        bool ok = LoadPhase(file);
        load += Seconds(start);
        loadProcessor += ProcessorSeconds(processorStart);
        if (!ok || CurrentSheet->Elements().Count() < instruments) state.SkipWithError("not loaded");

        start = std::chrono::steady_clock::now();
        MainForm->TabBar->SelectTab(miRun);
        compile += Seconds(start);
        start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(MainForm->grab());
        paintRun += Seconds(start);
        start = std::chrono::steady_clock::now();
        MainForm->TabBar->SelectTab(miEdit);
        edit += Seconds(start);
        start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(MainForm->grab());
        paintEdit += Seconds(start);

        TFileLoad::ProjectFile = saved;
        start = std::chrono::steady_clock::now();
        TFileLoad::SaveProject(ok);
        save += Seconds(start);
        if (!ok) state.SkipWithError("not saved");

        start = std::chrono::steady_clock::now();
        processorStart = std::clock();
        ClearPhase();
        clear += Seconds(start);
        clearProcessor += ProcessorSeconds(processorStart);
    }
    const double n = double(state.iterations());
    state.counters["load_ms"] = load / n * 1000;
    state.counters["compile_ms"] = compile / n * 1000;
    state.counters["paint_run_ms"] = paintRun / n * 1000;
    state.counters["edit_ms"] = edit / n * 1000;
    state.counters["paint_edit_ms"] = paintEdit / n * 1000;
    state.counters["save_ms"] = save / n * 1000;
    state.counters["new_ms"] = clear / n * 1000;
    state.counters["load_cpu_ms"] = loadProcessor / n * 1000;
    state.counters["new_cpu_ms"] = clearProcessor / n * 1000;
}
BENCHMARK(BM_ProjectOfManyInstruments)
    ->Arg(100)
    ->Arg(1000)
    ->Arg(2000)
    ->Arg(4000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    return bench::RunBenchmarks<QApplication>(argc, argv);
}
