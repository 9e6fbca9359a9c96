#include "bench/BenchPage.h"
#include "bench/BenchProcess.h"
#include "tests/support/LoopbackPeer.h"
#include "tests/support/PngRows.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// How often a page watching large instruments gets a whole new picture of each: four LEDs of
// 9000 x 9000 on the sheet shown, which a TCP station switches on and off together once a second,
// in the program run as a user starts it, in a process of its own, with a page polling every
// 100 ms and fetching every picture the poll names. Prints for each LED the pictures served per
// 10 s, how many of them show one look (every row of the LED's face in one colour) and how many
// mix looks (torn), and the program's processor time per 10 s. The page does what the page's
// script does (bench::PageClient).
// Usage: bench_webvisu_pictures [--program=PATH] [seconds] (default 30); PATH names the program
// of another build to compare with.

namespace {

using Clock = std::chrono::steady_clock;
constexpr int Side = 9000;
constexpr int Leds = 4;

std::string Project(int stationPort, int webPort) {
    std::string text = "OVGENERAL\r\nversion \"V1.8\"\r\n"
                       "OVTCPSERVER\r\ndisabled false\r\nip \"127.0.0.1\"\r\nport \"" +
                       std::to_string(stationPort) +
                       "\"\r\n"
                       "OVWEBVISU\r\ndisabled false\r\nip \"127.0.0.1\"\r\nport \"" +
                       std::to_string(webPort) + "\"\r\nrefresh 100\r\nOVSHEET\r\nname \"Blatt 1\"\r\n";
    for (int i = 0; i < Leds; ++i)
        text += "OVLED\r\nsource \"#" + std::to_string(i + 1) + "\"\r\nposition x=" + std::to_string(40 * i) +
                " y=" + std::to_string(30 * i) + "\r\nsize x=" + std::to_string(Side) +
                " y=" + std::to_string(Side) + "\r\n";
    return text;
}

// The colours down the middle column of an RGBA PNG of 8 bits a channel, a row each; empty when
// it is not one such or is broken.
std::vector<std::uint32_t> MiddleColumn(const std::string& png) {
    std::vector<std::uint32_t> column;
    int width = 0, height = 0;
    const bool read = testsupport::ReadPngRows(png, width, height, [&](int, const std::uint8_t* rgba) {
        column.push_back(qFromLittleEndian<quint32>(rgba + width / 2 * 4));
        return true;
    });
    return read ? column : std::vector<std::uint32_t>();
}

// One look: the face (all rows but a tenth at the top and the bottom, which the frame and the
// caption may take) in one colour.
bool OneLook(const std::string& png) {
    const std::vector<std::uint32_t> column = MiddleColumn(png);
    if (column.empty()) return false;
    const std::size_t margin = column.size() / 10;
    return std::all_of(column.begin() + std::ptrdiff_t(margin), column.end() - std::ptrdiff_t(margin),
                       [&](std::uint32_t c) { return c == column[margin]; });
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const bench::RunOptions options(argc, argv, 30);
    const QString& program = options.program;
    const int seconds = options.seconds;
    std::printf("program %s; %d LEDs of %d x %d switched together once a second, a page polling every "
                "100 ms, %d s\n",
                qPrintable(program), Leds, Side, Side, seconds);
    const int stationPort = loopback::FreePort();
    const int webPort = loopback::FreePort();
    const QString path = bench::ProcessFolder().filePath("pictures.visu");
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly)) return 1;
        file.write(QByteArray::fromStdString(Project(stationPort, webPort)));
    }
    bench::ProgramProcess process(bench::ProcessFolder(), {path, "-runmode", "-connect"}, program);
    loopback::TPeer station;
    if (!bench::ConnectToProgram(station, stationPort)) {
        std::fprintf(stderr, "the program's TCP port did not open\n");
        return 1;
    }
    int value = 0;
    const auto Change = [&] {
        value = 1 - value;
        std::string frames;
        for (int ch = 1; ch <= Leds; ++ch)
            frames += "#" + std::to_string(ch) + "F" + std::to_string(value) + ";";
        station.Send(frames);
        std::this_thread::sleep_for(std::chrono::seconds(1));
    };
    // A few changes first, so that the start is over.
    for (int i = 0; i < 3; ++i)
        Change();
    std::mutex lock;
    std::map<int, std::vector<std::string>> pictures;
    bench::PageClient page(webPort, std::chrono::milliseconds(100), [&](int index, std::string png) {
        std::lock_guard guard(lock);
        pictures[index].push_back(std::move(png));
    });
    const qint64 pid = process.process.processId();
    const double before = bench::ProcessorSeconds(pid);
    const auto measured = Clock::now();
    for (int i = 0; i < seconds; ++i)
        Change();
    const double used = bench::ProcessorSeconds(pid) - before;
    page.Stop();
    const double elapsed = std::chrono::duration<double>(Clock::now() - measured).count();
    process.Close();

    std::printf("processor %.2f s per 10 s\n", used * 10 / elapsed);
    // Element 0 is the sheet; the LEDs follow.
    for (int led = 1; led <= Leds; ++led) {
        int whole = 0, torn = 0;
        for (const std::string& png : pictures[led])
            ++(OneLook(png) ? whole : torn);
        std::printf("LED %d  pictures per 10 s %5.1f   one look %d   torn %d\n", led,
                    double(whole + torn) * 10 / elapsed, whole, torn);
    }
    return 0;
}
