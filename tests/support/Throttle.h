#pragma once

#include <sys/types.h>

#include <chrono>
#include <csignal>
#include <stop_token>
#include <thread>

namespace testsupport {

// Slows a process from outside: it runs runMs out of every periodMs and is stopped (SIGSTOP) the
// rest, so that it takes periodMs / runMs times as long for what it does as it would alone. Runs
// on a thread of its own; the process goes on at full speed once the throttle is destroyed.
class TThrottle {
public:
    TThrottle(pid_t pid, int runMs, int periodMs)
        : thread([pid, runMs, periodMs](std::stop_token stop) {
              auto at = std::chrono::steady_clock::now();
              while (!stop.stop_requested()) {
                  ::kill(pid, SIGCONT);
                  std::this_thread::sleep_until(at += std::chrono::milliseconds(runMs));
                  ::kill(pid, SIGSTOP);
                  std::this_thread::sleep_until(at += std::chrono::milliseconds(periodMs - runMs));
              }
              ::kill(pid, SIGCONT);
          }) {}

private:
    std::jthread thread;
};

} // namespace testsupport
