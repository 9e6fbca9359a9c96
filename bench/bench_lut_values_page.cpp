/*
 * Measures opening the value page of a large lookup-table instrument inside the running program.
 * It writes a table file, creates the table element on the edit tab, opens its property listing,
 * and finds the value sub-listing with its array viewer. Each iteration times showing that page,
 * processing events and grabbing the panel so it paints, then goes back. Resident and peak memory
 * are reported from before the loop and after it.
 */
#include "app/uInit.h"
#include "bench/BenchProgram.h"
#include "bench/BenchSupport.h"
#include "editing/uEEDialogRows.h"
#include "editing/uPropertyEditor.h"
#include "instruments/uOVLUT.h"
#include "interfaces/uOVPorts.h"
#include "persistence/uSettingLoader.h"
#include "workspace/uMain.h"
#include "workspace/uSheetSelect.h"
#include "workspace/uTabBar.h"

#include <QApplication>
#include <QFile>
#include <QTableView>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <sys/resource.h>
#include <unistd.h>

// The value page of a large lookup table in the running program: opening it loads the table file
// again and shows the values; the time until the page has painted and the memory it takes. The
// table is the largest the issue names: 3,000,000 rows, about 46 MB of text.

namespace {

// Each row is the index, a tab, then i * 7 % 100003 followed by ".5"; for example, row 3 is
// "3\t21.5". Text is buffered and flushed once the chunk passes 1 MiB. If the file cannot be
// opened, the result is an empty path.
std::string WriteTable(int rows) {
    const QString path = bench::ProgramFolder().filePath(QStringLiteral("table%1.txt").arg(rows));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return {};
    std::string chunk;
    for (int i = 0; i < rows; ++i) {
        chunk += std::to_string(i);
        chunk += '\t';
        chunk += std::to_string(i * 7 % 100003);
        chunk += ".5\n";
        if (chunk.size() > (1 << 20)) {
            file.write(chunk.data(), qint64(chunk.size()));
            chunk.clear();
        }
    }
    file.write(chunk.data(), qint64(chunk.size()));
    return path.toStdString();
}

// Converts bytes to mebibytes; for example, 1048576 gives 1.0.
double MiB(long bytes) {
    return double(bytes) / (1024.0 * 1024.0);
}

// Resident now, from /proc; the peak from the kernel's high-water mark.
long ResidentBytes() {
    // The second field of statm is the resident page count, which is multiplied by the page size.
    // A failed read yields 0.
    long pages = 0;
    long resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(f);
    }
    return resident * sysconf(_SC_PAGESIZE);
}

// On Linux, ru_maxrss is given in kilobytes, hence the factor of 1024.
long PeakBytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss * 1024L;
}

// The program must be started and the edit tab selected before ElemCreate, which returns null here
// when there is no sheet.
void BM_OpenLUTValuesPage(benchmark::State& state) {
    bench::StartProgram();
    const int rows = int(state.range(0));
    const std::string file = WriteTable(rows);
    MainForm->TabBar->SelectTab(miEdit);
    TOVLUT* lut = TOVLUT::ElemCreate();
    if (!lut) {
        state.SkipWithError("no sheet");
        return;
    }
    lut->SetFileName(file);
    TPropertyEditor::ShowListing(lut->EditorListing(), lut, lut);
    TEESubListing* values = nullptr;
    TEEEArrayViewer* viewer = nullptr;
    // If several rows open sub-listings, the last one found is used as the value page.
    for (TEEEintrag* row : lut->EditorListing()->Rows())
        if (auto* opener = dynamic_cast<TEEESubLister*>(row)) values = opener->SubListing;
    if (values) viewer = dynamic_cast<TEEEArrayViewer*>(values->Rows().at(0));
    if (!viewer) {
        state.SkipWithError("no value page");
        return;
    }
    // Memory is sampled after the table element exists but before the page has ever been opened.
    const long residentBefore = ResidentBytes();
    const long peakBefore = PeakBytes();
    double seconds = 0;
    // Timing is accumulated by hand around open, event processing and grab only. BackClick closes
    // the page so that the next iteration opens it again.
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        TPropertyEditor::ShowSubListing(values);
        QCoreApplication::processEvents();
        benchmark::DoNotOptimize(TPropertyEditor::Panel()->grab());
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (viewer->Grid()->model()->rowCount() != rows) state.SkipWithError("not all rows");
        TPropertyEditor::BackClick();
    }
    state.counters["open_ms"] = seconds / double(state.iterations()) * 1000;
    state.counters["rss_before_MiB"] = MiB(residentBefore);
    state.counters["rss_after_MiB"] = MiB(ResidentBytes());
    state.counters["peak_before_MiB"] = MiB(peakBefore);
    state.counters["peak_after_MiB"] = MiB(PeakBytes());
    TPropertyEditor::HidePanel();
    delete lut;
}
// Only three iterations, since each one loads the whole 3,000,000-row file.
BENCHMARK(BM_OpenLUTValuesPage)->Arg(3000000)->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    return bench::RunBenchmarks<QApplication>(argc, argv);
}
