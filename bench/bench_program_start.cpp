#include "bench/BenchSupport.h"
#include "tests/support/ChildProcess.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

// The real program started on a project with a TCP server interface, "-runmode -connect": the time
// from the start of the process until its port accepts a connection, with an empty project and
// with many instruments; and the processor time it takes while connected and idle with 50 time
// charts sampling every 0.2 s. The program runs from a folder of its own, so that its settings
// file is a fresh one beside it.

namespace {

using Clock = std::chrono::steady_clock;

// Mixed kinds, each at its default place: displays, gauges, bar graphs, LEDs, buttons,
// forwarding elements and time charts.
constexpr const char* Kinds[] = {"OVNUMERICDISP", "OVANALOGDISP", "OVBarGraph", "OVLED",
                                 "OVBUTTON",      "OVINOUT",      "OVTIMECHART"};

bool Accepts(int port) {
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(std::uint16_t(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool ok = ::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    close(s);
    return ok;
}

// The program copied into a folder of its own, with the project beside it.
class Program {
public:
    Program() {
        program = dir.filePath("orvelan");
        QFile::copy(QStringLiteral(ORVELAN_PROGRAM), program);
        QFile::setPermissions(program, QFile::permissions(program) | QFile::ExeOwner);
    }
    ~Program() { Stop(); }

    QString WriteProject(int port, const std::string& instruments) {
        const QString path = dir.filePath("start.visu");
        std::ofstream out(path.toStdString(), std::ios::binary);
        out << "OVTCPSERVER\r\ndisabled false\r\nip \"127.0.0.1\"\r\nport \"" << port << "\"\r\n"
            << "OVSHEET\r\nname \"Blatt 1\"\r\n"
            << instruments;
        return path;
    }

    // Seconds from the start until the port accepts; negative when it never does.
    double StartUntilListening(const QString& project, int port) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        if (!env.contains("QT_QPA_PLATFORM")) env.insert("QT_QPA_PLATFORM", "offscreen");
        process.setProcessEnvironment(env);
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.setStandardOutputFile(QProcess::nullDevice());
        testsupport::EndWithTest(process);
        const auto start = Clock::now();
        process.start(program, {project, "-runmode", "-connect"});
        if (!process.waitForStarted(10000)) return -1;
        while (Clock::now() - start < std::chrono::seconds(30)) {
            if (Accepts(port)) return std::chrono::duration<double>(Clock::now() - start).count();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return -1;
    }

    // Processor time of the program so far, in seconds.
    double CpuSeconds() const {
        std::ifstream stat("/proc/" + std::to_string(process.processId()) + "/stat");
        std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
        const auto close = text.rfind(')');
        if (close == std::string::npos) return 0;
        std::istringstream fields(text.substr(close + 2));
        std::string field;
        // After the name: state is field 3; utime and stime are fields 14 and 15.
        long long utime = 0, stime = 0;
        for (int i = 3; i <= 15 && fields >> field; ++i) {
            if (i == 14) utime = std::stoll(field);
            if (i == 15) stime = std::stoll(field);
        }
        return double(utime + stime) / double(sysconf(_SC_CLK_TCK));
    }

    void Stop() { testsupport::StopProcess(process, 10000); }

private:
    QTemporaryDir dir;
    QString program;
    QProcess process;
};

std::string Instruments(int count) {
    std::string text;
    for (int i = 0; i < count; ++i)
        text += std::string(Kinds[i % std::size(Kinds)]) + "\r\n";
    return text;
}

void BM_StartToListening(benchmark::State& state) {
    const int count = int(state.range(0));
    double total = 0;
    for (auto _ : state) {
        Program program;
        const int port = loopback::FreePort();
        const double seconds =
            program.StartUntilListening(program.WriteProject(port, Instruments(count)), port);
        if (seconds < 0) state.SkipWithError("the port never listened");
        total += seconds;
        state.SetIterationTime(seconds);
    }
    state.counters["listening_ms"] = total / double(state.iterations()) * 1000;
}
BENCHMARK(BM_StartToListening)
    ->Arg(0)
    ->Arg(1000)
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// Connected and idle: no frame arrives, the charts sample their channels every 0.2 s; without
// charts for comparison.
void BM_IdleCpuOfTimeCharts(benchmark::State& state) {
    const int charts = int(state.range(0));
    std::string text;
    for (int i = 0; i < charts; ++i)
        text += "OVTIMECHART\r\nsource \"#1\"\r\ndutycycle 0.2\r\n";
    double percent = 0;
    for (auto _ : state) {
        Program program;
        const int port = loopback::FreePort();
        if (program.StartUntilListening(program.WriteProject(port, text), port) < 0)
            state.SkipWithError("the port never listened");
        // The start's own work settles first.
        std::this_thread::sleep_for(std::chrono::seconds(3));
        const double before = program.CpuSeconds();
        const auto start = Clock::now();
        std::this_thread::sleep_for(std::chrono::seconds(5));
        const double wall = std::chrono::duration<double>(Clock::now() - start).count();
        percent = (program.CpuSeconds() - before) / wall * 100;
        state.SetIterationTime(wall);
    }
    state.counters["cpu_percent_of_core"] = percent;
}
BENCHMARK(BM_IdleCpuOfTimeCharts)
    ->Arg(0)
    ->Arg(50)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    return bench::RunBenchmarks<QCoreApplication>(argc, argv);
}
