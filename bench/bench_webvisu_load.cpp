// Load driver of the web visualisation: browsers polling while a station streams frames.
//
// The program side (16 numeric displays on the sheet shown, a TCP server port and the web port)
// runs in this process; a TCP station streams number frames to the displays. 32 browsers run in
// a child process of their own, so that the memory measured is the program's alone: each does what
// the page does (bench::PageClient), lays out, polls every 100 ms with the small pictures it names
// inside, and fetches the large ones beside. The driver prints the browsers' request rates and latencies, the
// heartbeat's intervals and a 50 ms GUI timer's lateness on the main thread, and the program's
// resident memory over the run. Arguments: [seconds] [browsers] [displays side] (default 30, 32
// and 16 displays of 200 x 100; 0 browsers gives the same run without any, to compare the main
// thread's figures on a busy machine; a side makes the displays squares of that many pixels, each
// 20 pixels right of and below the one before, e.g. "30 4 2 2000" for two large displays).

#include "bench/BenchPage.h"
#include "bench/BenchSupport.h"
#include "expression/uCompileDriver.h"
#include "instruments/uElementHooks.h"
#include "instruments/uOVNumericDisp.h"
#include "interfaces/uWebVisuPort.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/LoopbackPeer.h"
#include "tests/support/ProgramCore.h"
#include "webvisu/uLCLGUIServer.h"

#include <QApplication>
#include <QCoreApplication>
#include <QProcess>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int DefaultBrowsers = 32;
constexpr auto PollPeriod = std::chrono::milliseconds(100);
constexpr int DefaultDisplays = 16;
// How many displays the station feeds; set from the arguments.
int Displays = DefaultDisplays;
// The station sends one frame to every display this often.
constexpr auto StationPeriod = std::chrono::milliseconds(5);

double Ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

double ResidentMiB() {
    std::ifstream statm("/proc/self/statm");
    long size = 0, resident = 0;
    statm >> size >> resident;
    return double(resident) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

struct Summary {
    double p50 = 0, p99 = 0, max = 0, mean = 0;
};

Summary Summarise(std::vector<double> values) {
    Summary s;
    if (values.empty()) return s;
    std::sort(values.begin(), values.end());
    s.p50 = values[values.size() / 2];
    s.p99 = values[std::min(values.size() - 1, values.size() * 99 / 100)];
    s.max = values.back();
    double sum = 0;
    for (double v : values)
        sum += v;
    s.mean = sum / double(values.size());
    return s;
}

// One sheet, shown, holding the displays.
class Sheet : public TSheetHooks {
public:
    Sheet() {
        widget.resize(900, 500);
        InstallSheetHooks(this);
    }
    ~Sheet() override { InstallSheetHooks(nullptr); }
    void AddElement(TOVElement* e) override { elements.push_back(e); }
    void RemoveElement(TOVElement* e) override { std::erase(elements, e); }
    std::vector<TOVElement*> Elements() override { return elements; }
    QWidget* CurrentSheetWidget() override { return &widget; }

    QWidget widget;
    std::vector<TOVElement*> elements;
};

// The heartbeat's times, from its toggling of the alive indicator.
class Heartbeat : public TMainWindowHooks {
public:
    void SetAliveColor(TColor) override { beats.push_back(Clock::now()); }
    std::vector<Clock::time_point> beats;
};

// Streams one number frame to every display each period.
void Station(int port, const std::atomic<bool>& stop, std::atomic<long>& frames) {
    loopback::TPeer station;
    if (!station.Connect(port)) return;
    for (long step = 0; !stop; ++step) {
        std::string chunk;
        for (int ch = 1; ch <= Displays; ++ch)
            chunk += "#" + std::to_string(ch) + "F" + std::to_string((step * 7 + ch * 13) % 10000) + ";";
        if (!station.Send(chunk)) return;
        frames += Displays;
        std::this_thread::sleep_for(StationPeriod);
    }
}

// The child: the browsers, for the seconds given, against the port; prints their figures.
int RunBrowsers(int port, int seconds, int count) {
    const Clock::time_point start = Clock::now();
    std::vector<std::unique_ptr<bench::PageClient>> pages;
    for (int i = 0; i < count; ++i)
        pages.push_back(std::make_unique<bench::PageClient>(port, PollPeriod));
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    bench::PageClient::TFigures load;
    for (const auto& page : pages) {
        const bench::PageClient::TFigures figures = page->Stop();
        load.pollMs.insert(load.pollMs.end(), figures.pollMs.begin(), figures.pollMs.end());
        load.fetchMs.insert(load.fetchMs.end(), figures.fetchMs.begin(), figures.fetchMs.end());
        load.inside += figures.inside;
        load.fetched += figures.fetched;
        load.bytes += figures.bytes;
        load.errors += figures.errors;
        load.layouts += figures.layouts;
    }
    const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    const Summary poll = Summarise(load.pollMs), fetch = Summarise(load.fetchMs);
    std::printf("polls       %zu (%.0f/s)  latency ms p50 %.2f  p99 %.2f  max %.2f\n", load.pollMs.size(),
                double(load.pollMs.size()) / elapsed, poll.p50, poll.p99, poll.max);
    std::printf("pictures    %ld inside the polls (%.0f/s), %ld fetched (%.0f/s), %.1f MiB  fetch latency ms "
                "p50 %.2f  p99 %.2f  max %.2f\n",
                load.inside, double(load.inside) / elapsed, load.fetched, double(load.fetched) / elapsed,
                double(load.bytes) / (1024.0 * 1024.0), fetch.p50, fetch.p99, fetch.max);
    std::printf("errors      %ld   layouts %ld\n", load.errors, load.layouts);
    return load.errors == 0 ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 5 && std::string(argv[1]) == "--browsers")
        return RunBrowsers(std::atoi(argv[2]), std::atoi(argv[3]), std::atoi(argv[4]));
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int seconds = argc > 1 ? std::max(3, std::atoi(argv[1])) : 30;
    const int browserCount = argc > 2 ? std::max(0, std::atoi(argv[2])) : DefaultBrowsers;
    Displays = argc > 3 ? std::max(1, std::atoi(argv[3])) : DefaultDisplays;
    const int side = argc > 4 ? std::max(1, std::atoi(argv[4])) : 0;

    testsupport::ProgramCore core;
    Sheet sheet;
    Heartbeat heartbeat;
    InstallMainWindowHooks(&heartbeat);
    InitPorts();
    CreateGUIServer();
    TWebVisuPort::ConsentGiven = true;

    for (int i = 0; i < Displays; ++i) {
        auto* display = new TOVNumericDisp(&sheet.widget);
        display->SetSource("#" + std::to_string(i + 1));
        if (side > 0)
            display->setGeometry(10 + 20 * i, 10 + 20 * i, side, side);
        else
            display->setGeometry(10 + (i % 4) * 220, 10 + (i / 4) * 110, 200, 100);
        display->show();
    }
    const int stationPort = loopback::FreePort();
    testsupport::LoopbackServer(stationPort);
    TWebVisuPort* web = TWebVisuPort::PortCreate();
    web->ip = "127.0.0.1";
    web->port = std::to_string(loopback::FreePort());
    web->SetRefresh(int(PollPeriod.count()));
    CompileAndInit();
    core.terminal->Connect();
    if (!core.terminal->Connected() || !web->Connected) {
        std::fprintf(stderr, "the ports did not open\n");
        return 1;
    }

    std::atomic<bool> stop{false};
    std::atomic<long> frames{0};
    std::vector<double> timerLateMs;
    timerLateMs.reserve(std::size_t(seconds) * 40);
    std::vector<std::pair<int, double>> memory;
    memory.reserve(std::size_t(seconds) + 10);
    heartbeat.beats.reserve(std::size_t(seconds) * 5);
    const Clock::time_point start = Clock::now();

    // A 50 ms timer on the main thread: how late it comes shows how well the GUI keeps up.
    QTimer gui;
    gui.setTimerType(Qt::PreciseTimer);
    Clock::time_point lastTick = start;
    QObject::connect(&gui, &QTimer::timeout, [&] {
        const Clock::time_point now = Clock::now();
        timerLateMs.push_back(std::max(0.0, Ms(now - lastTick) - 50.0));
        lastTick = now;
    });
    gui.start(50);
    QTimer sampler;
    QObject::connect(&sampler, &QTimer::timeout, [&] {
        memory.emplace_back(
            int(std::chrono::duration_cast<std::chrono::seconds>(Clock::now() - start).count()),
            ResidentMiB());
    });
    sampler.start(1000);

    std::thread station(Station, stationPort, std::cref(stop), std::ref(frames));
    QProcess browsers;
    browsers.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    testsupport::EndWithTest(browsers);
    QObject::connect(&browsers, &QProcess::finished, &app, &QCoreApplication::quit);
    browsers.start(QCoreApplication::applicationFilePath(),
                   {"--browsers", QString::number(GUIServer->ListeningPort()), QString::number(seconds),
                    QString::number(browserCount)});
    const double memoryAtStart = ResidentMiB();
    app.exec();
    browsers.waitForFinished(10000);
    stop = true;
    station.join();
    const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();

    std::vector<double> beats;
    for (std::size_t i = 1; i < heartbeat.beats.size(); ++i)
        beats.push_back(Ms(heartbeat.beats[i] - heartbeat.beats[i - 1]));
    const qint64 imageBytes = GUIServer->ElementStore.HeldBytes();
    const Summary beat = Summarise(beats), late = Summarise(timerLateMs);
    std::printf(
        "web visualisation load: %d browsers polling every %lld ms for %.1f s; %d numeric displays of "
        "%s; station %ld frames (%.0f/s)\n",
        browserCount, static_cast<long long>(PollPeriod.count()), elapsed, Displays,
        side > 0 ? (std::to_string(side) + " x " + std::to_string(side)).c_str() : "200 x 100", frames.load(),
        double(frames.load()) / elapsed);
    std::printf("%s", browsers.readAllStandardOutput().constData());
    std::printf("heartbeat   %zu beats  interval ms min %.1f  mean %.1f  max %.1f (nominal 400)\n",
                beats.size(), beats.empty() ? 0.0 : *std::min_element(beats.begin(), beats.end()), beat.mean,
                beat.max);
    std::printf("GUI timer   50 ms  lateness ms p50 %.1f  p99 %.1f  max %.1f\n", late.p50, late.p99,
                late.max);
    std::printf("program memory MiB  start %.1f", memoryAtStart);
    for (const auto& [at, mib] : memory)
        if (at == 5 || at == seconds / 2 || at == seconds - 1) std::printf("  at %d s %.1f", at, mib);
    std::printf("  end %.1f;  store PNGs %.2f MiB\n", ResidentMiB(), double(imageBytes) / (1024.0 * 1024.0));

    core.terminal->Disconnect();
    TOVPort::FreeAllPorts();
    InstallMainWindowHooks(nullptr);
    return browsers.exitStatus() == QProcess::NormalExit && browsers.exitCode() == 0 ? 0 : 1;
}
