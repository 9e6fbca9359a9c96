#pragma once

#include "channels/uTerminal.h"
#include "channels/uTerminalHooks.h"
#include "expression/uBuiltinFunctions.h"
#include "expression/uCompileDriver.h"
#include "expression/uMemFunctions.h"
#include "expression/uOperators.h"
#include "instruments/uOVElementBasis.h"
#include "interfaces/uOVPorts.h"
#include "interfaces/uTCPServerPort.h"

#include <QWidget>
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <memory>
#include <string>
#include <string_view>

// What the benchmark programs share. Each bench/*.cpp is a program of its own that links only the
// core library, so this stays header-only.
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

// The program's start-up steps that instruments need (the expression tables, the channel store as
// Terminal, the compile driver, the refresh list) and a sheet stand-in that owns the instruments;
// undone in reverse at the end.
class ProgramCore {
public:
    ProgramCore() {
        InitOperators();
        RegisterBuiltinFunctions();
        RegisterMemFunctions();
        terminal = std::make_unique<TTerminal>();
        Terminal = terminal.get();
        InstallCompileDriver();
        TOVElement::InitRefreshList();
        sheet = std::make_unique<QWidget>();
    }
    ~ProgramCore() {
        sheet.reset();
        Terminal = nullptr;
        terminal.reset();
        FreeMemFunctions();
        InstallEvaluationHooks(nullptr);
        InstallInstrumentHooks(nullptr);
        InstallPortHooks(nullptr);
    }
    ProgramCore(const ProgramCore&) = delete;
    ProgramCore& operator=(const ProgramCore&) = delete;

    std::unique_ptr<TTerminal> terminal;
    std::unique_ptr<QWidget> sheet;
};

inline sockaddr_in Loopback(int port) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(std::uint16_t(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return a;
}

// A loopback port that was free a moment ago.
inline int FreePort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a = Loopback(0);
    ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t size = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &size);
    ::close(fd);
    return ntohs(a.sin_port);
}

// A TCP socket connected to the port on loopback; -1 when the connect failed.
inline int ConnectToLoopback(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    const sockaddr_in a = Loopback(port);
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&a), sizeof a) == 0) return fd;
    ::close(fd);
    return -1;
}

// The program's TCP server port on loopback at the port, not yet connected.
inline TTCPServer* LoopbackServer(int port) {
    TTCPServer* server = TTCPServer::PortCreate();
    server->ip = "127.0.0.1";
    server->port = std::to_string(port);
    return server;
}

// The server port connected on its own and receiving; nullptr when it did not open.
inline TTCPServer* OpenLoopbackServer(int port) {
    TTCPServer* server = LoopbackServer(port);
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
    const int fd = ConnectToLoopback(port);
    if (fd < 0) return;
    for (long i = 0; i < chunks; ++i) {
        std::string_view rest = chunk;
        while (!rest.empty()) {
            const ssize_t n = ::send(fd, rest.data(), rest.size(), MSG_NOSIGNAL);
            if (n <= 0) break;
            rest.remove_prefix(std::size_t(n));
        }
    }
    ::close(fd);
}

} // namespace bench
