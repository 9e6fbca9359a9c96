/*
 * Calls OnTimer on its own thread with the run time elapsed while enabled. The setters store under
 * wakeLock and wake the thread through the condition variable. run waits until enabled, then waits
 * out each period and calls back under callbackLock. runTime carries the elapsed time across a
 * disable, so counting resumes where it stopped unless Reset is called.
 */
#include "instruments/uThreadedTimer.h"

#include "channels/uVirtualTickCount64.h"

#include <algorithm>
#include <chrono>

TThreadedTimer::TThreadedTimer() {
    setStackSize(StackSize);
    start();
}

TThreadedTimer::~TThreadedTimer() {
    Stop();
}

template <class T> void TThreadedTimer::Signal(std::atomic<T>& field, T value) {
    {
        // Under the lock, so that the thread cannot miss it between its test and its sleep.
        std::lock_guard guard(wakeLock);
        field.store(value, std::memory_order_release);
    }
    wake.notify_all();
}

void TThreadedTimer::SetInterval(std::int32_t ms) {
    Signal(interval, ms);
}

void TThreadedTimer::SetEnabled(bool on) {
    Signal(enabled, on);
    // From inside a callback there is nothing to wait for.
    if (!on && QThread::currentThread() != this) std::lock_guard wait(callbackLock);
}

void TThreadedTimer::Reset() {
    Signal(resetRequested, true);
}

void TThreadedTimer::Stop() {
    {
        std::lock_guard guard(wakeLock);
        terminating.store(true, std::memory_order_release);
        enabled.store(false, std::memory_order_release);
    }
    wake.notify_all();
    // Waits for the thread to end, except on the timer's own thread, where waiting on itself would
    // never return.
    if (QThread::currentThread() != this) wait();
}

std::int64_t TThreadedTimer::Now() {
    return std::int64_t(VirtualTickCount().GetTickCount64());
}

bool TThreadedTimer::WaitEnabled() {
    std::unique_lock guard(wakeLock);
    wake.wait(guard, [&] { return terminating.load(std::memory_order_acquire) || Enabled(); });
    return !terminating.load(std::memory_order_acquire);
}

void TThreadedTimer::Pause(std::int64_t ms, std::int32_t seenInterval) {
    std::unique_lock guard(wakeLock);
    // Woken early by termination, disabling, a reset or a new interval, so a changed interval
    // takes effect without waiting out the old one.
    wake.wait_for(guard, std::chrono::milliseconds(ms), [&] {
        return terminating.load(std::memory_order_acquire) || !Enabled() ||
               resetRequested.load(std::memory_order_acquire) || Interval() != seenInterval;
    });
}

void TThreadedTimer::run() {
    while (!terminating.load(std::memory_order_acquire)) {
        if (!WaitEnabled()) break;
        // A reset made while disabled restarts the run time at zero.
        if (resetRequested.exchange(false, std::memory_order_acq_rel)) runTime = 0;
        std::int64_t now = Now();
        std::int64_t dueTick = now;
        // Chosen so that now - runBase continues from the saved runTime.
        std::int64_t runBase = now - runTime;
        while (Enabled()) {
            now = Now();
            // A reset while running restarts both the elapsed time and the schedule at now.
            if (resetRequested.exchange(false, std::memory_order_acq_rel)) runBase = dueTick = now;
            const std::int32_t seenInterval = Interval();
            // An interval of zero or less counts as 1 ms.
            const std::int64_t period = std::max<std::int32_t>(1, seenInterval);
            const std::int64_t lag = now - dueTick;
            if (lag < period) {
                Pause(period - lag, seenInterval);
                continue;
            }
            // Far behind: skip to the slot before the current one, so one callback fires now.
            if (lag > MaxLagMs) dueTick += (lag - period) / period * period;
            dueTick += period;
            // Held during the callback, which is what SetEnabled(false) waits on.
            std::lock_guard guard(callbackLock);
            // Rechecked under the lock, so a disable made since the loop test suppresses this
            // callback.
            if (!Enabled()) break;
            if (OnTimer) OnTimer(now - runBase);
        }
        // Saved so that the next enabled period continues the elapsed time.
        runTime = now - runBase;
    }
}
