#include "instruments/uThreadedTimer.h"

#include "channels/uVirtualTickCount64.h"

#include <algorithm>
#include <chrono>

namespace {

constexpr int IdlePollMs = 100;
constexpr int RunPollMs = 5;

} // namespace

TThreadedTimer::TThreadedTimer() {
    setStackSize(StackSize);
    start();
}

TThreadedTimer::~TThreadedTimer() {
    Stop();
}

void TThreadedTimer::SetEnabled(bool on) {
    {
        std::lock_guard guard(wakeLock);
        enabled.store(on, std::memory_order_release);
    }
    wake.notify_all();
    // From inside a callback there is nothing to wait for.
    if (!on && QThread::currentThread() != this) std::lock_guard wait(callbackLock);
}

void TThreadedTimer::Reset() {
    resetRequested.store(true, std::memory_order_release);
}

void TThreadedTimer::Stop() {
    {
        std::lock_guard guard(wakeLock);
        terminating.store(true, std::memory_order_release);
        enabled.store(false, std::memory_order_release);
    }
    wake.notify_all();
    if (QThread::currentThread() != this) wait();
}

std::int64_t TThreadedTimer::Now() {
    return std::int64_t(VirtualTickCount().GetTickCount64());
}

bool TThreadedTimer::Pause(int ms) {
    const bool wasEnabled = Enabled();
    std::unique_lock guard(wakeLock);
    wake.wait_for(guard, std::chrono::milliseconds(ms),
                  [&] { return terminating.load(std::memory_order_acquire) || Enabled() != wasEnabled; });
    return !terminating.load(std::memory_order_acquire);
}

void TThreadedTimer::run() {
    while (!terminating.load(std::memory_order_acquire)) {
        if (!Enabled()) {
            if (resetRequested.exchange(false, std::memory_order_acq_rel)) runTime = 0;
            Pause(IdlePollMs);
            continue;
        }
        if (resetRequested.exchange(false, std::memory_order_acq_rel)) runTime = 0;
        std::int64_t now = Now();
        std::int64_t dueTick = now;
        std::int64_t runBase = now - runTime;
        while (Enabled()) {
            now = Now();
            if (resetRequested.exchange(false, std::memory_order_acq_rel)) runBase = dueTick = now;
            const std::int64_t period = std::max<std::int32_t>(1, Interval());
            const std::int64_t lag = now - dueTick;
            if (lag < period) {
                // Sleeps to the slot, at most one poll step.
                Pause(int(std::min<std::int64_t>(RunPollMs, period - lag)));
                continue;
            }
            // Far behind: skip to the slot before the current one, so one callback fires now.
            if (lag > MaxLagMs) dueTick += (lag - period) / period * period;
            dueTick += period;
            std::lock_guard guard(callbackLock);
            if (!Enabled()) break;
            if (OnTimer) OnTimer(now - runBase);
        }
        runTime = now - runBase;
    }
}
