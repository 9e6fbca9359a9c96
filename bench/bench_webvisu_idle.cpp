#include "bench/BenchPage.h"
#include "bench/BenchProcess.h"
#include "tests/support/LoopbackPeer.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <optional>
#include <string>
#include <thread>

// The program's processor time with large instruments: four numeric displays of 9000 x 9000 on
// the sheet shown, which a TCP station changes once a second, in run mode, run as a user starts
// it, in a process of its own:
//   no port   without a web visualisation port
//   unwatched with one, connected, and no browser
//   watched   with one and a page polling every 200 ms and taking what it names, as the page's
//             script does (bench::PageClient)
// Each scenario prints the processor time the program took per 10 s of that, and the seconds from
// SIGTERM to its end. Usage: bench_webvisu_idle [--program=PATH] [seconds] (default 10); PATH
// names the program of another build to compare with.

namespace {

using Clock = std::chrono::steady_clock;

std::string Project(int stationPort, int webPort) {
    std::string text = "OVGENERAL\r\nversion \"V1.8\"\r\n"
                       "OVTCPSERVER\r\ndisabled false\r\nip \"127.0.0.1\"\r\nport \"" +
                       std::to_string(stationPort) + "\"\r\n";
    if (webPort != 0)
        text += "OVWEBVISU\r\ndisabled false\r\nip \"127.0.0.1\"\r\nport \"" + std::to_string(webPort) +
                "\"\r\nrefresh 200\r\n";
    text += "OVSHEET\r\nname \"Blatt 1\"\r\n";
    for (int i = 0; i < 4; ++i)
        text += "OVNUMERICDISP\r\nsource \"#" + std::to_string(i + 1) +
                "\"\r\nposition x=" + std::to_string(40 * i) + " y=" + std::to_string(30 * i) +
                "\r\nsize x=9000 y=9000\r\n";
    return text;
}

void Measure(const QString& program, const char* name, bool web, bool watched, int seconds) {
    const int stationPort = loopback::FreePort();
    const int webPort = web ? loopback::FreePort() : 0;
    const QString path = bench::ProcessFolder().filePath(QString(name).replace(' ', '-') + ".visu");
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly)) return;
        file.write(QByteArray::fromStdString(Project(stationPort, webPort)));
    }
    bench::ProgramProcess process(bench::ProcessFolder(), {path, "-runmode", "-connect"}, program);
    loopback::TPeer station;
    if (!bench::ConnectToProgram(station, stationPort)) {
        std::fprintf(stderr, "%s: the program's TCP port did not open\n", name);
        return;
    }
    std::atomic<long> pictures{0};
    std::optional<bench::PageClient> page;
    if (watched) page.emplace(webPort, std::chrono::milliseconds(200), [&](int, std::string) { ++pictures; });
    int value = 0;
    const auto Change = [&] {
        ++value;
        std::string frames;
        for (int ch = 1; ch <= 4; ++ch)
            frames += "#" + std::to_string(ch) + "F" + std::to_string(value) + ";";
        station.Send(frames);
        std::this_thread::sleep_for(std::chrono::seconds(1));
    };
    // A few changes first, so that the start is over.
    for (int i = 0; i < 3; ++i)
        Change();
    const qint64 pid = process.process.processId();
    const double before = bench::ProcessorSeconds(pid);
    const auto measured = Clock::now();
    for (int i = 0; i < seconds; ++i)
        Change();
    const double used = bench::ProcessorSeconds(pid) - before;
    const double elapsed = std::chrono::duration<double>(Clock::now() - measured).count();
    const double close = process.Close();
    if (page) page->Stop();
    std::printf("%-10s processor %6.2f s per 10 s   SIGTERM to end %5.2f s", name, used * 10 / elapsed,
                close);
    if (watched) std::printf("   pictures fetched %ld", pictures.load());
    std::printf("\n");
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const bench::RunOptions options(argc, argv, 10);
    const QString& program = options.program;
    const int seconds = options.seconds;
    std::printf("program %s; four numeric displays of 9000 x 9000 changing once a second, %d s\n",
                qPrintable(program), seconds);
    Measure(program, "no port", false, false, seconds);
    Measure(program, "unwatched", true, false, seconds);
    Measure(program, "watched", true, true, seconds);
    return 0;
}
