#include "bench/BenchProgram.h"
#include "persistence/uFileHandling.h"
#include "persistence/uFileLoader.h"
#include "workspace/uSheet.h"

#include <QApplication>
#include <QFile>
#include <benchmark/benchmark.h>

#include <string>
#include <unistd.h>

// Saving a project of the most instruments a project may hold (2000, mixed kinds, each on a
// channel of its own) over its old file, as the save command does: the sections written, the
// file put on disk. Once over a file that is replaced, once over a file with a second link. The
// program's main window is built as at start, without ports. Needs only what older sources have
// too, so that it builds against them.

namespace {

constexpr const char* Kinds[] = {"OVNUMERICDISP", "OVANALOGDISP", "OVBarGraph", "OVLED",
                                 "OVBUTTON",      "OVINOUT",      "OVTIMECHART"};

// Loads a project of that many instruments; false when it did not load whole.
bool LoadProject(int instruments) {
    std::string text = "OVSHEET\r\nname \"Blatt 1\"\r\n";
    for (int i = 0; i < instruments; ++i)
        text += std::string(Kinds[i % std::size(Kinds)]) + "\r\nsource \"#" + std::to_string(1 + i % 999) +
                "\"\r\n";
    const QString path = bench::ProgramFolder().filePath(QStringLiteral("load%1.visu").arg(instruments));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(text.data(), qint64(text.size())) != qint64(text.size()))
        return false;
    file.close();
    TFileHandling::New();
    TFileLoad::ProjectFile = path.toStdString();
    TFileLoad::ProjectPath = TFileHandling::ExtractPath(TFileLoad::ProjectFile);
    bool ok = false;
    TFileLoad::LoadProject(ok);
    QCoreApplication::processEvents();
    return ok && CurrentSheet->Elements().Count() >= instruments;
}

void BM_SaveProject(benchmark::State& state) {
    bench::StartProgram();
    const int instruments = int(state.range(0));
    const bool linked = state.range(1) != 0;
    if (!LoadProject(instruments)) {
        state.SkipWithError("not loaded");
        return;
    }
    const std::string saved = bench::ProgramFolder()
                                  .filePath(QStringLiteral("saved%1-%2.visu").arg(instruments).arg(linked))
                                  .toStdString();
    TFileLoad::ProjectFile = saved;
    bool ok = false;
    TFileLoad::SaveProject(ok);
    const std::string link = saved + ".link";
    if (linked) ::link(saved.c_str(), link.c_str());
    for (auto _ : state) {
        TFileLoad::SaveProject(ok);
        if (!ok) state.SkipWithError("not saved");
    }
    state.SetLabel(linked ? "written in place" : "through a temporary file");
    state.counters["file_kB"] = double(QFile(QString::fromStdString(saved)).size()) / 1024;
    ::unlink(link.c_str());
}
BENCHMARK(BM_SaveProject)
    ->ArgNames({"instruments", "linked"})
    ->Args({2000, 0})
    ->Args({2000, 1})
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
