#pragma once

#include "channels/uTerminal.h"
#include "channels/uTerminalHooks.h"
#include "instruments/uOVElementBasis.h"
#include "interfaces/uOVPorts.h"
#include "interfaces/uTCPServerPort.h"
#include "tests/support/LoopbackPeer.h"
#include "tests/support/LoopbackServer.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <memory>
#include <string>
#include <string_view>

// What the benchmark programs share. Each bench/*.cpp is a program of its own that links the core
// library and the loopback peer support of the tests.
namespace bench {

// A benchmark program's main: the Qt application the measured code needs (offscreen unless a
// platform is set), then the benchmarks named on the command line.
template <class Application> int RunBenchmarks(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    Application app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

// Stands in for compiled receivers: it only counts. The counter is a std::atomic<long> where a
// port's thread delivers the frames, a plain long where the benchmark's own thread parses them.
template <class Counter> class CountingEvaluation : public TEvaluationHooks {
public:
    void Calculate(TOVElement*) override { ++calls; }
    Counter calls{0};
};

// The channel store as Terminal, with a counting receiver on every channel but the console's.
class CountingStore {
public:
    CountingStore() {
        InstallEvaluationHooks(&evaluation);
        Terminal = terminal.get();
        for (int ch = 1; ch < ChannelCount; ++ch)
            terminal->AddReceiver(ch, reinterpret_cast<TOVElement*>(&element));
    }
    ~CountingStore() {
        Terminal = nullptr;
        InstallEvaluationHooks(nullptr);
    }
    CountingStore(const CountingStore&) = delete;
    CountingStore& operator=(const CountingStore&) = delete;

    CountingEvaluation<std::atomic<long>> evaluation;
    std::unique_ptr<TTerminal> terminal = std::make_unique<TTerminal>();

private:
    int element = 0;
};

// The server port connected on its own and receiving; nullptr when it did not open.
inline TTCPServer* OpenLoopbackServer(int port) {
    TTCPServer* server = testsupport::LoopbackServer(port);
    server->Connect();
    if (!server->Connected) return nullptr;
    server->StartReceive();
    return server;
}

// Number frames as a station streams them: all channels but the console's, varied widths and both
// decimal marks; with lineEnds a CR LF follows every second frame, as a station's line ends.
inline std::string NumberFrameChunk(int frames, bool lineEnds) {
    std::string chunk;
    for (int i = 0; i < frames; ++i) {
        chunk += '#';
        chunk += std::to_string(1 + i % (ChannelCount - 1));
        chunk += 'F';
        chunk += std::to_string(i * 37 % 100000);
        chunk += i % 2 ? ",25;" : lineEnds ? ".5;\r\n" : ".5;";
    }
    return chunk;
}

// The streaming station: connects to the server port and sends the chunk the given number of times.
inline void Stream(int port, const std::string& chunk, long chunks) {
    loopback::TPeer station;
    if (!station.Connect(port)) return;
    for (long i = 0; i < chunks; ++i)
        if (!station.Send(chunk)) return;
}

} // namespace bench
