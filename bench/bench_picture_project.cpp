#include "bench/BenchProcess.h"
#include "bench/BenchSupport.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>

// The program started as a user starts it (project, run mode, connect) with a project whose two
// picture instruments name one large picture (8000 x 8000, small on disk) in all their ten slots:
// the time until its TCP server port listens, its peak memory, and how long a close takes, both
// once it listens and when the close comes while the project still loads.

namespace {

using Clock = std::chrono::steady_clock;
constexpr int Instruments = 2;
constexpr int Slots = 10;

QString WriteProject(int port, const char* viewMode = "orig") {
    std::string text = "OVGENERAL\r\nversion \"V1.8\"\r\n"
                       "OVTCPSERVER\r\ndisabled false\r\nip \"127.0.0.1\"\r\nport \"" +
                       std::to_string(port) + "\"\r\nOVSHEET\r\nname \"Blatt 1\"\r\n";
    for (int i = 0; i < Instruments; ++i) {
        text +=
            std::string("OVPICTURE\r\nviewMode ") + viewMode + "\r\npicQty " + std::to_string(Slots) + "\r\n";
        for (int n = 1; n <= Slots; ++n)
            text += "picFile" + std::to_string(n) + " \"big.png\"\r\n";
    }
    const QString path = bench::ProcessFolder().filePath("pictures.visu");
    QFile file(path);
    if (file.open(QIODevice::WriteOnly)) file.write(text.data(), qint64(text.size()));
    return path;
}

double Seconds(Clock::time_point since) {
    return std::chrono::duration<double>(Clock::now() - since).count();
}

// The program with the project, in run mode and connected.
class Program : public bench::ProgramProcess {
public:
    explicit Program(const QString& project)
        : ProgramProcess(bench::ProcessFolder(), {project, "-runmode", "-connect"}) {}
};

// Argument 1: the instruments take the picture's size (orig); 0: they keep theirs (fit).
void BM_PictureProjectToListening(benchmark::State& state) {
    bench::WriteLargePicture(bench::ProcessFolder());
    const char* viewMode = state.range(0) ? "orig" : "fit";
    double listening = 0, peak = 0, close = 0;
    for (auto _ : state) {
        const int port = loopback::FreePort();
        const auto start = Clock::now();
        Program program(WriteProject(port, viewMode));
        loopback::TPeer station;
        while (!station.Connect(port) && Seconds(start) < 120)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        listening += Seconds(start);
        if (!station.Connect(port)) state.SkipWithError("the port did not listen");
        // The window paints its pictures after the load; the peak includes that.
        std::this_thread::sleep_for(std::chrono::seconds(1));
        peak = std::max(peak, program.PeakMegabytes());
        close += program.Close();
    }
    const double n = double(state.iterations());
    state.counters["listening_s"] = listening / n;
    state.counters["peak_rss_MB"] = peak;
    state.counters["close_s"] = close / n;
}
BENCHMARK(BM_PictureProjectToListening)
    ->Arg(0)
    ->Arg(1)
    ->Iterations(3)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

// A close that comes the given milliseconds after the start, while the project loads; the second
// argument chooses the picture mode as above.
void BM_PictureProjectCloseWhileLoading(benchmark::State& state) {
    bench::WriteLargePicture(bench::ProcessFolder());
    const char* viewMode = state.range(1) ? "orig" : "fit";
    double close = 0;
    for (auto _ : state) {
        Program program(WriteProject(loopback::FreePort(), viewMode));
        std::this_thread::sleep_for(std::chrono::milliseconds(state.range(0)));
        close += program.Close();
    }
    state.counters["close_s"] = close / double(state.iterations());
}
BENCHMARK(BM_PictureProjectCloseWhileLoading)
    ->ArgsProduct({{300, 1000, 2000}, {0, 1}})
    ->Iterations(2)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    return bench::RunBenchmarks<QCoreApplication>(argc, argv);
}
