#include "channels/uTerminal.h"
#include "channels/uTerminalHooks.h"
#include "interfaces/uOVPorts.h"
#include "interfaces/uTCPServerPort.h"
#include "workspace/uShape.h"
#include "workspace/uTermBox.h"
#include "workspace/uTermSheet.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr long FramesPerRun = 1'000'000;
constexpr int FramesPerChunk = 1000;
constexpr int TickMs = 100;

class CountingEvaluation : public TEvaluationHooks {
public:
    void Calculate(TOVElement*) override { calls.fetch_add(1, std::memory_order_relaxed); }
    std::atomic<long> calls{0};
};

// Number frames on every channel, with a few control bytes between them as a station's line ends.
std::string Chunk() {
    std::string chunk;
    for (int i = 0; i < FramesPerChunk; ++i) {
        chunk += '#';
        chunk += std::to_string(1 + i % (ChannelCount - 1));
        chunk += 'F';
        chunk += std::to_string(i * 37 % 100000);
        chunk += i % 2 ? ",25;" : ".5;\r\n";
    }
    return chunk;
}

int FreePort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t size = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &size);
    ::close(fd);
    return ntohs(a.sin_port);
}

void Stream(int port, const std::string& chunk) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(std::uint16_t(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) {
        for (long sent = 0; sent < FramesPerRun; sent += FramesPerChunk) {
            std::string_view rest = chunk;
            while (!rest.empty()) {
                const ssize_t n = ::send(fd, rest.data(), rest.size(), MSG_NOSIGNAL);
                if (n <= 0) break;
                rest.remove_prefix(std::size_t(n));
            }
        }
    }
    ::close(fd);
}

// The main thread's work per monitor tick while a station streams into the monitored port and
// the terminal view is shown: the flush of the buffered traffic into the view and the repaint
// that follows it. Reported as the largest and the median tick.
void BM_TerminalViewTick(benchmark::State& state) {
    CountingEvaluation evaluation;
    InstallEvaluationHooks(&evaluation);
    auto terminal = std::make_unique<TTerminal>();
    Terminal = terminal.get();
    int element = 0;
    for (int ch = 1; ch < ChannelCount; ++ch)
        terminal->AddReceiver(ch, reinterpret_cast<TOVElement*>(&element));

    QWidget window;
    auto* checkBox = new QCheckBox(&window);
    auto* statusFrame = new TShape(&window, clWhite, clGray);
    auto* portChoice = new QComboBox(&window);
    auto* sheet = new TTerminalSheet(&window, checkBox, statusFrame, portChoice);
    window.resize(1280, 800);
    sheet->setGeometry(window.rect());
    window.show();
    QApplication::processEvents();
    const std::string chunk = Chunk();

    std::vector<double> ticks;
    for (auto _ : state) {
        const int port = FreePort();
        TTCPServer* server = TTCPServer::PortCreate();
        server->ip = "127.0.0.1";
        server->port = std::to_string(port);
        server->Connect();
        if (!server->Connected) {
            state.SkipWithError("the server port did not open");
            break;
        }
        server->StartReceive();
        checkBox->setChecked(true);
        sheet->Term().SetActive();
        evaluation.calls = 0;

        const auto start = std::chrono::steady_clock::now();
        std::thread station(Stream, port, std::cref(chunk));
        auto nextTick = start + std::chrono::milliseconds(TickMs);
        const auto deadline = start + std::chrono::seconds(120);
        while (evaluation.calls.load(std::memory_order_relaxed) < FramesPerRun &&
               std::chrono::steady_clock::now() < deadline) {
            while (std::chrono::steady_clock::now() < nextTick) {
                QApplication::processEvents();
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            nextTick += std::chrono::milliseconds(TickMs);
            // The monitor's work for the view, and the repaint it leads to.
            QElapsedTimer tick;
            tick.start();
            sheet->Term().Flush();
            QApplication::processEvents();
            ticks.push_back(double(tick.nsecsElapsed()) / 1e6);
        }
        const auto end = std::chrono::steady_clock::now();
        station.join();
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
        if (evaluation.calls != FramesPerRun) state.SkipWithError("not every frame reached its receiver");
        TOVPort::FreeAllPorts();
    }
    if (!ticks.empty()) {
        std::sort(ticks.begin(), ticks.end());
        state.counters["ticks"] = double(ticks.size());
        state.counters["tick_max_ms"] = ticks.back();
        state.counters["tick_median_ms"] = ticks[ticks.size() / 2];
    }
    state.counters["cells_shown"] = sheet->TermBox->Count();
    state.counters["frames_listed"] = sheet->Term().ReceivedCount();
    state.SetItemsProcessed(state.iterations() * FramesPerRun);
    Terminal = nullptr;
    InstallEvaluationHooks(nullptr);
}
BENCHMARK(BM_TerminalViewTick)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
