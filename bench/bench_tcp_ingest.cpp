#include "channels/uTerminal.h"
#include "channels/uTerminalHooks.h"
#include "interfaces/uTCPServerPort.h"

#include <QCoreApplication>
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

namespace {

constexpr long FramesPerRun = 10'000'000;
constexpr int FramesPerChunk = 1000;

// Stands in for a compiled receiver: it only counts.
class CountingEvaluation : public TEvaluationHooks {
public:
    void Calculate(TOVElement*) override { calls.fetch_add(1, std::memory_order_relaxed); }
    std::atomic<long> calls{0};
};

// Number frames as a station streams them: all channels, varied widths and decimal marks.
std::string Chunk() {
    std::string chunk;
    for (int i = 0; i < FramesPerChunk; ++i) {
        chunk += '#';
        chunk += std::to_string(1 + i % (ChannelCount - 1));
        chunk += 'F';
        chunk += std::to_string(i * 37 % 100000);
        chunk += i % 2 ? ",25;" : ".5;";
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

// The station: connects to the server port and streams the chunk until every frame is sent.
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

// Frames parsed per second from the station's first byte to the last frame's receiver.
void BM_TcpServerIngest(benchmark::State& state) {
    CountingEvaluation evaluation;
    InstallEvaluationHooks(&evaluation);
    auto terminal = std::make_unique<TTerminal>();
    Terminal = terminal.get();
    int element = 0;
    for (int ch = 1; ch < ChannelCount; ++ch)
        terminal->AddReceiver(ch, reinterpret_cast<TOVElement*>(&element));
    const std::string chunk = Chunk();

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
        evaluation.calls = 0;

        const auto start = std::chrono::steady_clock::now();
        std::thread station(Stream, port, std::cref(chunk));
        const auto deadline = start + std::chrono::seconds(60);
        while (evaluation.calls.load(std::memory_order_relaxed) < FramesPerRun &&
               std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        const auto end = std::chrono::steady_clock::now();
        station.join();
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
        if (evaluation.calls != FramesPerRun) state.SkipWithError("not every frame reached its receiver");
        TOVPort::FreeAllPorts();
    }
    state.SetItemsProcessed(state.iterations() * FramesPerRun);
    state.SetBytesProcessed(state.iterations() * FramesPerRun / FramesPerChunk * long(chunk.size()));
    Terminal = nullptr;
    InstallEvaluationHooks(nullptr);
}
BENCHMARK(BM_TcpServerIngest)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
