#include "bench/BenchProcess.h"
#include "tests/support/HttpClient.h"
#include "tests/support/LoopbackPeer.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>
#include <vector>

// The program's peak memory with projects of large pictures, each opened as a user opens it, in
// a process of its own:
//   displays  8 numeric displays of 9000 x 9000, each 40 pixels right of and 30 below the one
//             before, so that they lie almost wholly on one another; opened normally (edit mode)
//   edit      8 picture instruments in "orig" mode on one 8000 x 8000 PNG, opened normally
//   slots     2 picture instruments in "orig" mode naming that PNG in all ten slots, opened
//             normally
//   pictures  4 picture instruments in "orig" mode on that PNG, in run mode
//   web       the same with a web visualisation port, connected, after a browser fetched every
//             picture
//   tray      a tray icon whose ten icons and offline icon are that PNG, opened normally
// Usage: bench_picture_memory [--program=PATH] [scenario ...]; PATH names the program of another
// build to compare with. Each scenario prints its peak resident memory once it has stayed put for
// three seconds. The scenarios run one after the other, never side by side.

namespace {

using Clock = std::chrono::steady_clock;

QString WriteProject(const std::string& name, const std::string& text) {
    const QString path = bench::ProcessFolder().filePath(QString::fromStdString(name) + ".visu");
    QFile file(path);
    if (file.open(QIODevice::WriteOnly)) file.write(text.data(), qint64(text.size()));
    return path;
}

// Picture instruments in "orig" mode, each a little beside the one before, naming the large
// picture in the first slots.
std::string Pictures(int count, int slotCount = 1) {
    std::string text = "OVSHEET\r\nname \"Blatt 1\"\r\n";
    for (int i = 0; i < count; ++i) {
        text += "OVPICTURE\r\nviewMode orig\r\nposition x=" + std::to_string(50 * i) +
                " y=" + std::to_string(50 * i) + "\r\npicQty " + std::to_string(slotCount) + "\r\n";
        for (int n = 1; n <= slotCount; ++n)
            text += "picFile" + std::to_string(n) + " \"big.png\"\r\n";
    }
    return text;
}

struct TScenario {
    std::string project;
    QStringList arguments;
    // A web visualisation on this port is visited by a browser.
    int webPort = 0;
};

TScenario Displays() {
    std::string text = "OVSHEET\r\nname \"Blatt 1\"\r\n";
    for (int i = 0; i < 8; ++i)
        text += "OVNUMERICDISP\r\nposition x=" + std::to_string(40 * i) + " y=" + std::to_string(30 * i) +
                "\r\nsize x=9000 y=9000\r\n";
    return {text, {}};
}

TScenario PicturesInEditMode() {
    return {Pictures(8), {}};
}

TScenario Slots() {
    return {Pictures(2, 10), {}};
}

TScenario PicturesInRunMode() {
    return {Pictures(4), {"-runmode"}};
}

TScenario Web() {
    const int port = loopback::FreePort();
    return {"OVWEBVISU\r\ndisabled false\r\nip \"127.0.0.1\"\r\nport \"" + std::to_string(port) + "\"\r\n" +
                Pictures(4),
            {"-connect"},
            port};
}

TScenario Tray() {
    std::string text =
        "OVSHEET\r\nname \"Blatt 1\"\r\nOVTrayIcon\r\nofflineIconFile \"big.png\"\r\niconQty 10\r\n";
    for (int n = 0; n < 10; ++n)
        text += "iconFile" + std::to_string(n) + " \"big.png\"\r\n";
    return {text, {}};
}

struct TNamedScenario {
    std::string name;
    std::function<TScenario()> make;
};

// In the order they run when none is named.
const std::vector<TNamedScenario> Scenarios = {{"displays", Displays}, {"edit", PicturesInEditMode},
                                               {"slots", Slots},       {"pictures", PicturesInRunMode},
                                               {"web", Web},           {"tray", Tray}};

// A browser's visit: the layout, then every picture once the poll names them all.
bool VisitAsBrowser(int port) {
    const auto start = Clock::now();
    while (Clock::now() - start < std::chrono::seconds(120)) {
        const httpclient::HttpReply layout = httpclient::Get(port, "/layout");
        if (layout.Status() != 200) {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            continue;
        }
        const QJsonObject page = httpclient::Json(layout);
        const std::string client = std::to_string(qint64(page["c"].toDouble()));
        const qsizetype elements = page["e"].toArray().size();
        while (Clock::now() - start < std::chrono::seconds(120)) {
            const QJsonObject poll = httpclient::Json(httpclient::Get(port, "/poll?c=" + client));
            const QJsonArray dirty = poll["d"].toArray();
            if (dirty.size() == elements) {
                for (const QJsonValue& index : dirty)
                    httpclient::Get(port, "/img/" + std::to_string(index.toInt()) + "?c=" + client);
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
    }
    return false;
}

double Measure(const QString& program, const std::string& name, const TScenario& scenario) {
    QStringList arguments{WriteProject(name, scenario.project)};
    arguments << scenario.arguments;
    bench::ProgramProcess process(bench::ProcessFolder(), arguments, program);
    if (scenario.webPort != 0 && !VisitAsBrowser(scenario.webPort))
        std::fprintf(stderr, "%s: no browser visit\n", name.c_str());
    double peak = 0;
    auto steady = Clock::now();
    const auto start = Clock::now();
    while (Clock::now() - steady < std::chrono::seconds(3) &&
           Clock::now() - start < std::chrono::seconds(120)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
        const double now = process.PeakMegabytes();
        if (now > peak) {
            peak = now;
            steady = Clock::now();
        }
    }
    if (process.process.state() == QProcess::NotRunning)
        std::fprintf(stderr, "%s: the program ended early (%s, code %d)\n", name.c_str(),
                     process.process.exitStatus() == QProcess::CrashExit ? "crashed" : "exited",
                     process.process.exitCode());
    process.Close();
    return peak;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QString program = QStringLiteral(ORVELAN_BINARY_DIR "/orvelan");
    std::vector<TNamedScenario> chosen;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const auto named = std::ranges::find(Scenarios, arg, &TNamedScenario::name);
        if (arg.starts_with("--program="))
            program = QString::fromStdString(arg.substr(10));
        else if (named != Scenarios.end())
            chosen.push_back(*named);
        else {
            std::fprintf(stderr, "unknown argument %s\n", arg.c_str());
            return 2;
        }
    }
    if (chosen.empty()) chosen = Scenarios;
    bench::WriteLargePicture(bench::ProcessFolder());
    std::printf("program %s\n", qPrintable(program));
    for (const auto& [name, make] : chosen) {
        std::printf("%-9s peak %7.0f MB\n", name.c_str(), Measure(program, name, make()));
        std::fflush(stdout);
    }
    return 0;
}
