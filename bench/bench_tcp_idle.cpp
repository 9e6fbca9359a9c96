/*
 * Measures the program's processor use while 256 loopback clients stay connected to its TCP server
 * port and send nothing. CpuSeconds reads the whole process's user and system time before and
 * after a three-second sleep. The benchmark runs only once and reports that span as the iteration
 * time, with the processor use as a percentage of one core.
 */
#include "bench/BenchSupport.h"

#include <QApplication>
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <chrono>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int IdleClients = 256;
constexpr auto IdleSpan = std::chrono::seconds(3);

// Sums user and system time for the whole process. For example, 1 s of user time and 250000 µs of
// system time give 1.25.
double CpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// The program's CPU, in percent of one core, while stations stay connected to the server port
// and send nothing.
void BM_TcpServerIdleClients(benchmark::State& state) {
    bench::CountingStore store;
    for (auto _ : state) {
        const int port = loopback::FreePort();
        TTCPServer* server = bench::OpenLoopbackServer(port);
        if (!server) {
            state.SkipWithError("the server port did not open");
            break;
        }
        std::vector<loopback::TPeer> clients(IdleClients);
        for (loopback::TPeer& client : clients)
            if (!client.Connect(port)) state.SkipWithError("a client could not connect");
        // Waits at most 10 s for the server to take every client, polling every 10 ms. If some are
        // missing, the run is marked as an error but is still measured.
        const auto deadline = Clock::now() + std::chrono::seconds(10);
        while (server->ClientCount() < IdleClients && Clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (server->ClientCount() != IdleClients) state.SkipWithError("not every client was taken");

        const double cpuBefore = CpuSeconds();
        const auto start = Clock::now();
        std::this_thread::sleep_for(IdleSpan);
        const double wall = std::chrono::duration<double>(Clock::now() - start).count();
        const double cpu = CpuSeconds() - cpuBefore;
        state.SetIterationTime(wall);
        // For example, 0.03 s of processor time over a 3 s span gives 1, meaning one percent of
        // one core.
        state.counters["cpu_percent"] = 100.0 * cpu / wall;
        clients.clear();
        TOVPort::FreeAllPorts();
    }
}
BENCHMARK(BM_TcpServerIdleClients)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    return bench::RunBenchmarks<QApplication>(argc, argv);
}
