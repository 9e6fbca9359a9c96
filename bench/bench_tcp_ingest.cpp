#include "bench/BenchSupport.h"
#include "instruments/uOVInOut.h"
#include "instruments/uOVNumericDisp.h"
#include "interfaces/uFraming.h"
#include "tests/support/ProgramCore.h"

#include <QApplication>
#include <benchmark/benchmark.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <string>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

constexpr long FramesPerRun = 10'000'000;
constexpr int FramesPerChunk = 1000;

// Frames parsed per second from the station's first byte to the last frame's receiver.
void BM_TcpServerIngest(benchmark::State& state) {
    bench::CountingStore store;
    auto& evaluation = store.evaluation;
    const std::string chunk = bench::NumberFrameChunk(FramesPerChunk, false);

    for (auto _ : state) {
        const int port = loopback::FreePort();
        if (!bench::OpenLoopbackServer(port)) {
            state.SkipWithError("the server port did not open");
            break;
        }
        evaluation.calls = 0;

        const auto start = Clock::now();
        std::thread station(bench::Stream, port, std::cref(chunk), FramesPerRun / FramesPerChunk);
        const auto deadline = start + std::chrono::seconds(60);
        while (evaluation.calls.load(std::memory_order_relaxed) < FramesPerRun && Clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        const auto end = Clock::now();
        station.join();
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
        if (evaluation.calls != FramesPerRun) state.SkipWithError("not every frame reached its receiver");
        TOVPort::FreeAllPorts();
    }
    state.SetItemsProcessed(state.iterations() * FramesPerRun);
    state.SetBytesProcessed(state.iterations() * FramesPerRun / FramesPerChunk * long(chunk.size()));
}
BENCHMARK(BM_TcpServerIngest)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

// "#1F0;" ... "#1F<n-1>;" as a station streams a counter, then "#1F-1;" as the end mark.
std::string CounterStream(long frames) {
    std::string bytes;
    bytes.reserve(std::size_t(frames) * 13);
    for (long i = 0; i < frames; ++i) {
        bytes += "#1F";
        bytes += std::to_string(i);
        bytes += ';';
    }
    bytes += "#1F-1;";
    return bytes;
}

// A station writes what it has as it goes: a block of about a thousand frames per send.
constexpr std::size_t SendBlock = 12 * 1024;

void SendInBlocks(loopback::TPeer& station, std::string_view bytes) {
    for (std::size_t at = 0; at < bytes.size(); at += SendBlock)
        if (!station.Send(bytes.substr(at, SendBlock))) return;
}

void Send(int port, const std::string& bytes) {
    loopback::TPeer station;
    if (station.Connect(port)) SendInBlocks(station, bytes);
}

// Seconds for the bytes to cross loopback into a reader that does nothing with them.
double RawLoopbackSeconds(const std::string& bytes) {
    loopback::TListener listener;
    const int port = loopback::FreePort();
    if (!listener.Listen(port)) return 0;
    const auto start = Clock::now();
    std::thread station(Send, port, std::cref(bytes));
    loopback::TPeer reader = listener.Accept();
    std::size_t total = 0;
    std::string block(64 * 1024, '\0');
    // Reads straight from the socket, as the program's receive thread does.
    while (total < bytes.size()) {
        const ssize_t n = ::recv(reader.Handle(), block.data(), block.size(), 0);
        if (n <= 0) break;
        total += std::size_t(n);
    }
    const auto end = Clock::now();
    station.join();
    return total == bytes.size() ? std::chrono::duration<double>(end - start).count() : 0;
}

// The program's core connected with a TCP server on loopback, a numeric display on channel 1
// and, with forward, a forwarding element #1 -> #2 that sends every value on (the send queue
// keeps at most 101 frames a period, so nearly all of them are refused).
class Plant : public testsupport::ProgramCore {
public:
    explicit Plant(bool forward) {
        InitPorts();
        display = new TOVNumericDisp(sheet.get());
        display->SetSource("#1");
        if (forward) {
            auto* element = new TOVInOut(sheet.get());
            element->SetInSource("#1");
            element->SetOutSource("#2");
        }
        port = loopback::FreePort();
        server = testsupport::LoopbackServer(port);
        CompileAndInit();
        terminal->Connect();
        ready = terminal->Connected() && display->Compiled;
    }
    ~Plant() {
        terminal->Disconnect();
        TOVPort::FreeAllPorts();
    }

    // Seconds from the station's first byte until the display holds the end mark. The station
    // reads what is forwarded back meanwhile, as a station does.
    double IngestSeconds(const std::string& bytes) {
        display->SetValue(0.0);
        loopback::TPeer station;
        if (!station.Connect(port)) return 0;
        std::atomic<bool> done{false};
        std::thread reader([&] {
            std::string block(64 * 1024, '\0');
            while (!done)
                if (::recv(station.Handle(), block.data(), block.size(), MSG_DONTWAIT) <= 0)
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
        });
        const auto start = Clock::now();
        std::thread sender([&] { SendInBlocks(station, bytes); });
        const auto deadline = start + std::chrono::seconds(60);
        while (display->Value() != -1 && Clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        const auto end = Clock::now();
        sender.join();
        done = true;
        reader.join();
        return display->Value() == -1 ? std::chrono::duration<double>(end - start).count() : 0;
    }

    TOVNumericDisp* display = nullptr;
    TOVPort* server = nullptr;
    int port = 0;
    bool ready = false;
};

// A station streams a counter into a numeric display through the program's TCP server port; the
// same bytes also cross loopback into a bare reader, alternately in the same run. The figures are
// each side's best pass, which other load on the machine disturbs least; ratio is the program's
// rate over the bare one.
void BM_ProgramIngest(benchmark::State& state) {
    const bool forward = state.range(0) != 0;
    const std::string bytes = CounterStream(FramesPerRun);
    Plant plant(forward);
    if (!plant.ready) {
        state.SkipWithError("the program did not connect");
        return;
    }
    double program = 1e9;
    double raw = 1e9;
    for (auto _ : state) {
        const double rawSeconds = RawLoopbackSeconds(bytes);
        const double seconds = plant.IngestSeconds(bytes);
        if (seconds == 0 || rawSeconds == 0) {
            state.SkipWithError("not every frame arrived");
            return;
        }
        state.SetIterationTime(seconds);
        program = std::min(program, seconds);
        raw = std::min(raw, rawSeconds);
    }
    const double frames = double(FramesPerRun + 1);
    state.counters["frames_per_s"] = frames / program;
    state.counters["raw_frames_per_s"] = frames / raw;
    state.counters["ratio"] = raw / program;
}
BENCHMARK(BM_ProgramIngest)
    ->ArgName("forward")
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);

// The receive thread's own share: the same stream handed to the server port's framing in blocks
// of 64 kB, as a read from the socket gives them, with no socket in between.
void BM_ReceiveBlocks(benchmark::State& state) {
    const bool forward = state.range(0) != 0;
    const std::string bytes = CounterStream(FramesPerRun);
    Plant plant(forward);
    if (!plant.ready) {
        state.SkipWithError("the program did not connect");
        return;
    }
    constexpr std::size_t ReadBlock = 64 * 1024;
    TPortFramer framer(*plant.server, TFraming::Stream);
    for (auto _ : state) {
        plant.display->SetValue(0.0);
        for (std::size_t at = 0; at < bytes.size(); at += ReadBlock)
            framer.Receive(std::string_view(bytes).substr(at, ReadBlock));
        if (plant.display->Value() != -1) state.SkipWithError("the end mark did not arrive");
    }
    state.SetItemsProcessed(state.iterations() * (FramesPerRun + 1));
}
BENCHMARK(BM_ReceiveBlocks)->ArgName("forward")->Arg(0)->Arg(1)->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    return bench::RunBenchmarks<QApplication>(argc, argv);
}
