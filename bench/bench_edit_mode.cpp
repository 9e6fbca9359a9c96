#include "bench/BenchProgram.h"
#include "instruments/uOVElementBasis.h"
#include "persistence/uFileHandling.h"
#include "persistence/uFileLoader.h"
#include "tests/support/ChildProcess.h"
#include "workspace/uMain.h"
#include "workspace/uSheet.h"
#include "workspace/uSheetSelect.h"
#include "workspace/uSheetTabs.h"
#include "workspace/uTabBar.h"

#include <QApplication>
#include <QFile>
#include <QMouseEvent>
#include <QProcess>
#include <QScrollBar>

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

// What edit mode costs the processor as the user works on a sheet, in three projects:
//   normal500  500 instruments at their default sizes (numeric displays, gauges, bar graphs,
//              LEDs, buttons, numeric entries, time charts) on a grid of 100 x 60 pixels, so
//              that neighbours overlap a little
//   small2000  2000 instruments of 40 x 30 pixels (LEDs and numeric displays) on a grid of 45 x 35
//   large6     six numeric displays of 2000 x 2000, each 40 pixels right of and 30 below the one
//              before
// Each project has a second, empty sheet. The actions, each until the window has painted what it
// changed, after a first round of them that is not counted:
//   switch  from the second sheet to the sheet of the instruments
//   scroll  that sheet 20 steps of 30 pixels down and back up
//   drag    an instrument in sight dragged 20 steps of 8 x 6 pixels and released
//   enter   edit mode entered from run mode on that sheet, which draws every picture in sight anew
// The window is 1280 x 960 on the offscreen platform.
//
// Usage:
//   bench_edit_mode [--reps=N] [scenario ...]
//       runs here, against this build: per scenario and action a line with the medians of the
//       processor time (user and system) and of the wall time of N repetitions, in ms;
//   bench_edit_mode [--rounds=N] [--reps=N] LABEL=PROGRAM ... [scenario ...]
//       runs the programs given (this benchmark built against other trees, or this one), one
//       process each in turn for N rounds, and prints the medians side by side with their ratio to
//       the first program's;
//   bench_edit_mode --callgrind [--reps=N] LABEL=PROGRAM ... [scenario ...]
//       counts the instructions of each action instead, with valgrind's callgrind, which does not
//       depend on the machine's load; one process per program, scenario and action.
// Only the counted repetitions run inside SwitchPhase, ScrollPhase, DragPhase and EnterPhase, so
// that a profiler may count inside them alone (valgrind --tool=callgrind
// --toggle-collect='*SwitchPhase*').

namespace {

struct TScenario {
    const char* name;
    std::string project;
    // The instrument the drag takes, by its place in the project.
    int dragged;
};

const char* const NormalKinds[] = {"OVNUMERICDISP", "OVANALOGDISP", "OVBarGraph", "OVLED",
                                   "OVBUTTON",      "OVNUMERICOUT", "OVTIMECHART"};

std::string Instrument(const std::string& kind, int x, int y, int width = 0, int height = 0) {
    std::string text = kind + "\r\nposition x=" + std::to_string(x) + " y=" + std::to_string(y) + "\r\n";
    if (width > 0) text += "size x=" + std::to_string(width) + " y=" + std::to_string(height) + "\r\n";
    return text;
}

std::string WithSecondSheet(const std::string& instruments) {
    return "OVSHEET\r\nname \"Blatt 1\"\r\n" + instruments + "OVSHEET\r\nname \"Blatt 2\"\r\n";
}

std::vector<TScenario> Scenarios() {
    std::string normal;
    for (int i = 0; i < 500; ++i)
        normal += Instrument(NormalKinds[i % std::size(NormalKinds)], i % 20 * 100, i / 20 * 60);
    std::string small;
    for (int i = 0; i < 2000; ++i)
        small += Instrument(i % 2 ? "OVLED" : "OVNUMERICDISP", i % 28 * 45, i / 28 * 35, 40, 30);
    std::string large;
    for (int i = 0; i < 6; ++i)
        large += Instrument("OVNUMERICDISP", 40 * i, 30 * i, 2000, 2000);
    // A numeric display in the middle of the view; in small2000 one on top of its neighbours.
    return {{"normal500", WithSecondSheet(normal), 7 * 20 + 6},
            {"small2000", WithSecondSheet(small), 10 * 28 + 12},
            {"large6", WithSecondSheet(large), 5}};
}

const char* const Actions[] = {"switch", "scroll", "drag", "enter"};

double ProcessorMs() {
    rusage use{};
    getrusage(RUSAGE_SELF, &use);
    return (use.ru_utime.tv_sec + use.ru_stime.tv_sec) * 1e3 +
           (use.ru_utime.tv_usec + use.ru_stime.tv_usec) / 1e3;
}

double WallMs() {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Until the window has painted what changed.
void Painted() {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

bool Load(const TScenario& scenario) {
    const QString path = bench::ProgramFolder().filePath(QString(scenario.name) + ".visu");
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return false;
    file.write(scenario.project.data(), qint64(scenario.project.size()));
    file.close();
    TFileHandling::New();
    TFileLoad::ProjectFile = path.toStdString();
    TFileLoad::ProjectPath = TFileHandling::ExtractPath(TFileLoad::ProjectFile);
    bool ok = false;
    TFileLoad::LoadProject(ok);
    MainForm->TabBar->SelectTab(miEdit);
    SheetTabs->SelectTab(1);
    Painted();
    return ok && SheetList.Count() == 2;
}

[[gnu::always_inline]] inline void Switch() {
    SheetTabs->SelectTab(0);
    Painted();
}

[[gnu::always_inline]] inline void Scroll() {
    QScrollBar* bar = CurrentSheet->verticalScrollBar();
    for (int step = 1; step <= 20; ++step) {
        bar->setValue(step * 30);
        Painted();
    }
    for (int step = 19; step >= 0; --step) {
        bar->setValue(step * 30);
        Painted();
    }
}

void Mouse(QWidget* image, QEvent::Type type, QPoint at, Qt::MouseButtons buttons) {
    QMouseEvent event(type, at, image->mapToGlobal(at),
                      type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(image, &event);
}

// Alternate repetitions drag back, so the instrument stays where it was.
[[gnu::always_inline]] inline void Drag(TOVElement* element, int direction) {
    QWidget* image = element->EditImage();
    const QPoint press(10, 10);
    Mouse(image, QEvent::MouseButtonPress, press, Qt::LeftButton);
    QPoint at = press;
    for (int step = 1; step <= 20; ++step) {
        // The image moves under the pointer: the pointer keeps its place on it.
        at = press + QPoint(8, 6) * step * direction - (image->pos() - element->pos());
        Mouse(image, QEvent::MouseMove, at, Qt::LeftButton);
        Painted();
    }
    Mouse(image, QEvent::MouseButtonRelease, at, Qt::NoButton);
    Painted();
}

// The repetitions counted; the warm-up runs the actions outside these, so that a profiler that
// counts inside them only leaves it out.
[[gnu::noinline]] void SwitchPhase() {
    Switch();
}

[[gnu::noinline]] void ScrollPhase() {
    Scroll();
}

[[gnu::noinline]] void DragPhase(TOVElement* element, int direction) {
    Drag(element, direction);
}

[[gnu::noinline]] void EnterPhase() {
    MainForm->TabBar->SelectTab(miEdit);
    Painted();
}

double Median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

struct TFigures {
    std::vector<double> processor, wall;
};

template <class Phase> void Measure(TFigures& figures, Phase&& phase) {
    const double processor = ProcessorMs();
    const double wall = WallMs();
    phase();
    figures.processor.push_back(ProcessorMs() - processor);
    figures.wall.push_back(WallMs() - wall);
}

// One scenario in this process: a line "scenario action processor_ms wall_ms" per action.
bool Run(const TScenario& scenario, int reps) {
    if (!Load(scenario)) {
        std::fprintf(stderr, "%s: not loaded\n", scenario.name);
        return false;
    }
    TOVElement* dragged = nullptr;
    int index = 0;
    for (TOVElement* element : SheetList[0]->Elements().Items)
        if (!element->Attached && index++ == scenario.dragged) dragged = element;
    std::map<std::string, TFigures> figures;
    // A first round draws every picture once and warms the caches; it is not counted.
    Switch();
    Scroll();
    Drag(dragged, -1);
    MainForm->TabBar->SelectTab(miRun);
    Painted();
    MainForm->TabBar->SelectTab(miEdit);
    Painted();
    for (int rep = 0; rep < reps; ++rep) {
        SheetTabs->SelectTab(1);
        Painted();
        Measure(figures["switch"], SwitchPhase);
        Measure(figures["scroll"], ScrollPhase);
        Measure(figures["drag"], [&] { DragPhase(dragged, rep % 2 ? -1 : 1); });
        MainForm->TabBar->SelectTab(miRun);
        Painted();
        Measure(figures["enter"], EnterPhase);
    }
    for (const char* action : Actions)
        std::printf("%s %s %.3f %.3f\n", scenario.name, action, Median(figures[action].processor),
                    Median(figures[action].wall));
    std::fflush(stdout);
    return true;
}

int RunHere(const std::vector<std::string>& names, int reps) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    int argc = 1;
    char name[] = "bench_edit_mode";
    char* argv[] = {name, nullptr};
    QApplication app(argc, argv);
    bench::StartProgram();
    MainForm->resize(1280, 960);
    Painted();
    int failures = 0;
    for (const TScenario& scenario : Scenarios())
        if (names.empty() || std::find(names.begin(), names.end(), scenario.name) != names.end())
            failures += Run(scenario, reps) ? 0 : 1;
    TFileHandling::New();
    return failures;
}

struct TProgram {
    std::string label, path;
    // "scenario action" -> one figure a round
    std::map<std::string, TFigures> figures;
};

// A child started; Finish waits for its end and gives its standard output, or its standard error
// with errors; empty when it failed.
class TChild {
public:
    TChild(const QString& program, const QStringList& arguments, bool errors) : errors(errors) {
        process.setProcessChannelMode(errors ? QProcess::SeparateChannels : QProcess::ForwardedErrorChannel);
        testsupport::EndWithTest(process);
        process.start(program, arguments);
    }
    QByteArray Finish() {
        if (!process.waitForFinished(-1) || process.exitStatus() != QProcess::NormalExit ||
            process.exitCode() != 0) {
            std::fprintf(stderr, "%s failed:\n%s", qPrintable(process.program()),
                         process.readAllStandardError().constData());
            return {};
        }
        return errors ? process.readAllStandardError() : process.readAllStandardOutput();
    }

private:
    QProcess process;
    bool errors;
};

QStringList ChildArguments(int reps, const std::vector<std::string>& names) {
    QStringList arguments{QString("--reps=%1").arg(reps)};
    for (const std::string& name : names)
        arguments << QString::fromStdString(name);
    return arguments;
}

// Each program's processor and wall time, each round one process per program in turn.
bool CompareTimes(std::vector<TProgram>& programs, const std::vector<std::string>& names, int rounds,
                  int reps, std::vector<std::string>& order) {
    for (int round = 0; round < rounds; ++round)
        for (TProgram& program : programs) {
            const QByteArray output =
                TChild(QString::fromStdString(program.path), ChildArguments(reps, names), false).Finish();
            if (output.isEmpty()) return false;
            for (const QByteArray& line : output.split('\n')) {
                const QList<QByteArray> parts = line.split(' ');
                if (parts.size() != 4) continue;
                const std::string key = (parts[0] + " " + parts[1]).toStdString();
                if (std::find(order.begin(), order.end(), key) == order.end()) order.push_back(key);
                program.figures[key].processor.push_back(parts[2].toDouble());
                program.figures[key].wall.push_back(parts[3].toDouble());
            }
        }
    return true;
}

// Each program's instructions per action as callgrind counts them, one process per program,
// scenario and action; the programs of an action run side by side.
bool CompareInstructions(std::vector<TProgram>& programs, const std::vector<std::string>& names, int reps,
                         std::vector<std::string>& order) {
    const char* phases[] = {"SwitchPhase", "ScrollPhase", "DragPhase", "EnterPhase"};
    for (const TScenario& scenario : Scenarios()) {
        if (!names.empty() && std::find(names.begin(), names.end(), scenario.name) == names.end()) continue;
        for (std::size_t action = 0; action < std::size(Actions); ++action) {
            const std::string key = std::string(scenario.name) + " " + Actions[action];
            order.push_back(key);
            std::vector<std::unique_ptr<TChild>> children;
            for (const TProgram& program : programs) {
                QStringList arguments{"--tool=callgrind", "--callgrind-out-file=/dev/null",
                                      QString("--toggle-collect=*%1*").arg(phases[action]),
                                      QString::fromStdString(program.path)};
                arguments << ChildArguments(reps, {scenario.name});
                children.push_back(std::make_unique<TChild>("valgrind", arguments, true));
            }
            for (std::size_t i = 0; i < programs.size(); ++i) {
                const QByteArray errors = children[i]->Finish();
                const qsizetype at = errors.indexOf("Collected : ");
                if (at < 0) return false;
                const double instructions = errors.mid(at + 12).split('\n').front().trimmed().toDouble();
                programs[i].figures[key].processor.push_back(instructions / reps / 1e6);
            }
        }
    }
    return true;
}

int Compare(std::vector<TProgram>& programs, const std::vector<std::string>& names, int rounds, int reps,
            bool instructions) {
    int argc = 1;
    char name[] = "bench_edit_mode";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    std::vector<std::string> order;
    if (instructions ? !CompareInstructions(programs, names, reps, order)
                     : !CompareTimes(programs, names, rounds, reps, order))
        return 1;
    if (instructions)
        std::printf("millions of instructions per action (callgrind, %d repetitions)\n", reps);
    else
        std::printf(
            "processor ms per action (median of %d rounds, each the median of %d repetitions; wall ms in "
            "brackets)\n",
            rounds, reps);
    std::printf("%-18s", "");
    for (const TProgram& program : programs)
        std::printf(" %24s", program.label.c_str());
    std::printf("\n");
    for (const std::string& key : order) {
        std::printf("%-18s", key.c_str());
        const double first = Median(programs.front().figures[key].processor);
        for (TProgram& program : programs) {
            const double figure = Median(program.figures[key].processor);
            char cell[64];
            if (instructions)
                std::snprintf(cell, sizeof cell, "%.1f %.2fx", figure, first > 0 ? figure / first : 0);
            else
                std::snprintf(cell, sizeof cell, "%.1f (%.1f) %.2fx", figure,
                              Median(program.figures[key].wall), first > 0 ? figure / first : 0);
            std::printf(" %24s", cell);
        }
        std::printf("\n");
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    int rounds = 5;
    int reps = 9;
    bool instructions = false;
    std::vector<std::string> names;
    std::vector<TProgram> programs;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg.starts_with("--rounds="))
            rounds = std::max(1, std::stoi(arg.substr(9)));
        else if (arg.starts_with("--reps="))
            reps = std::max(1, std::stoi(arg.substr(7)));
        else if (arg == "--callgrind")
            instructions = true;
        else if (arg.find('=') != std::string::npos)
            programs.push_back({arg.substr(0, arg.find('=')), arg.substr(arg.find('=') + 1), {}});
        else
            names.push_back(arg);
    }
    return programs.empty() ? RunHere(names, reps) : Compare(programs, names, rounds, reps, instructions);
}
