#include "bench/BenchSupport.h"
#include "instruments/uOVInOut.h"
#include "tests/support/ProgramCore.h"

#include <QApplication>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <deque>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

// The road of a forwarded value through the program: a station's frame arrives at the TCP server
// port, its receive thread parses it into the channel store, the compiled forwarding element
// #1 -> #2 queues the result, and the transmit thread sends it back to the station at its next
// 10 ms beat. Measured from the station's send to its receipt of the forwarded frame, with up to
// "window" frames in flight. With "phase" 1 the station waits a random time below one transmit
// period before each send, as a station that sends on its own clock does, so the median round
// trip shows the transmit thread's mean wait (about half its 10 ms period) plus the program's
// own time, and the minimum the program's own time alone; with "phase" 0 it sends again as soon
// as a frame is back.

namespace {

using Clock = std::chrono::steady_clock;

constexpr int TransmitPeriodUs = 10000;

// The program's start-up steps that the road needs, a TCP server on loopback and the forwarding
// element, compiled and connected.
class Road : public testsupport::ProgramCore {
public:
    Road() {
        InitPorts();
        auto* forward = new TOVInOut(sheet.get());
        forward->SetInSource("#1");
        forward->SetOutSource("#2");
        port = loopback::FreePort();
        server = testsupport::LoopbackServer(port);
        CompileAndInit();
        terminal->Connect();
        connected = terminal->Connected() && forward->Compiled;
    }
    ~Road() {
        terminal->Disconnect();
        TOVPort::FreeAllPorts();
    }

    int port = 0;
    bool connected = false;
    TTCPServer* server = nullptr;
};

// The remote station: sends "#1F<n>;" and reads "#2F<n>;" back.
class Station {
public:
    explicit Station(int port) { peer.Connect(port); }

    bool Connected() const { return peer.IsOpen(); }

    bool Send(long n) { return peer.Send("#1F" + std::to_string(n) + ";"); }

    // The numbers of the frames that arrive within the time; empty when none.
    std::vector<long> Receive(int timeoutMs) {
        std::vector<long> numbers;
        if (!peer.ReadMore(timeoutMs)) return numbers;
        std::string& pending = peer.received;
        for (std::size_t end; (end = pending.find(';')) != std::string::npos;) {
            const std::size_t f = pending.find('F');
            if (f < end) numbers.push_back(std::stol(pending.substr(f + 1, end - f - 1)));
            pending.erase(0, end + 1);
        }
        return numbers;
    }

private:
    loopback::TPeer peer;
};

double Percentile(std::vector<double> values, double p) {
    std::sort(values.begin(), values.end());
    const std::size_t i = std::min(values.size() - 1, std::size_t(p * double(values.size() - 1) + 0.5));
    return values[i];
}

void BM_ForwardRoundTrip(benchmark::State& state) {
    const long window = state.range(0);
    const long frames = state.range(1);
    const bool randomPhase = state.range(2) != 0;
    std::mt19937 random(1);
    std::uniform_int_distribution<int> phaseUs(0, TransmitPeriodUs - 1);
    Road road;
    if (!road.connected) {
        state.SkipWithError("the road did not connect");
        return;
    }
    Station station(road.port);
    if (!station.Connected()) {
        state.SkipWithError("the station did not connect");
        return;
    }
    // The server serves the station once its accept thread has taken it.
    const auto deadline = Clock::now() + std::chrono::seconds(5);
    while (road.server->ClientCount() < 1 && Clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));

    std::vector<double> latencies;
    double seconds = 0;
    for (auto _ : state) {
        latencies.clear();
        std::deque<Clock::time_point> sentAt;
        long sent = 0;
        long back = 0;
        const auto start = Clock::now();
        while (back < frames) {
            while (sent < frames && sent - back < window) {
                if (randomPhase) std::this_thread::sleep_for(std::chrono::microseconds(phaseUs(random)));
                sentAt.push_back(Clock::now());
                if (!station.Send(sent++)) {
                    state.SkipWithError("send failed");
                    return;
                }
            }
            const std::vector<long> numbers = station.Receive(2000);
            if (numbers.empty()) {
                state.SkipWithError("a forwarded frame did not come back");
                return;
            }
            const auto now = Clock::now();
            for (long n : numbers) {
                if (n != back) {
                    state.SkipWithError("frames came back out of order or were lost");
                    return;
                }
                latencies.push_back(std::chrono::duration<double, std::milli>(now - sentAt.front()).count());
                sentAt.pop_front();
                ++back;
            }
        }
        seconds = std::chrono::duration<double>(Clock::now() - start).count();
        state.SetIterationTime(seconds);
    }
    state.counters["min_ms"] = Percentile(latencies, 0);
    state.counters["median_ms"] = Percentile(latencies, 0.5);
    state.counters["p99_ms"] = Percentile(latencies, 0.99);
    state.counters["frames_per_s"] = double(frames) / seconds;
}
// Window 1 is one frame at a time (pure latency); the send queue keeps at most 101 frames
// between two transmit periods, so a window of 100 is the most that goes through without loss.
BENCHMARK(BM_ForwardRoundTrip)
    ->ArgNames({"window", "frames", "phase"})
    ->Args({1, 200, 0})
    ->Args({1, 400, 1})
    ->Args({10, 1000, 0})
    ->Args({100, 10000, 0})
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    return bench::RunBenchmarks<QApplication>(argc, argv);
}
