#pragma once

#include <QThread>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>

// A periodic timer on a thread of its own, so that its period stays steady while the main thread
// draws. Firing slots are Interval apart and do not drift: a late callback is followed by the
// missed slots back to back, but never more than about MaxLagMs of them; further behind, the
// timer skips ahead to the current slot. OnTimer is handed the time the timer has been enabled in
// total since the last Reset (or its creation), in milliseconds; paused periods do not count.
//
// The thread sleeps until the next slot is due, or until it is woken by a change of interval,
// a reset, an enabling or disabling, or the end; a disabled timer sleeps until it is enabled.
//
// Threads: OnTimer runs on the timer thread; everything else is called from the owner's thread.
// SetEnabled(false) returns only when no callback runs any more, so the owner may then change
// what the callback uses. Reset is a request the timer thread carries out before its next
// callback. The owner destroys the timer, which ends the thread at once (after a callback in
// progress).
class TThreadedTimer : public QThread {
public:
    static constexpr qint64 MaxLagMs = 2000;
    static constexpr std::uint32_t StackSize = 4 * 1024 * 1024;

    // Starts the thread, disabled. Set Interval and OnTimer before the first enabling.
    TThreadedTimer();
    ~TThreadedTimer() override;
    TThreadedTimer(const TThreadedTimer&) = delete;
    TThreadedTimer& operator=(const TThreadedTimer&) = delete;

    // Period in milliseconds, read afresh on every pass; values below 1 count as 1.
    void SetInterval(std::int32_t ms);
    std::int32_t Interval() const { return interval.load(std::memory_order_relaxed); }
    void SetEnabled(bool on);
    bool Enabled() const { return enabled.load(std::memory_order_acquire); }
    // The run time starts again at 0 from the moment the thread takes the request.
    void Reset();
    // Ends the thread; no callback runs afterwards. The destructor calls it.
    void Stop();

    std::function<void(std::int64_t runTimeMs)> OnTimer;

protected:
    void run() override;

private:
    // Sleeps until enabled or ended; true when enabled.
    bool WaitEnabled();
    // Sleeps up to ms unless woken by a change (of the interval from seenInterval, among others).
    void Pause(std::int64_t ms, std::int32_t seenInterval);
    // Stores under the wake lock and wakes the thread.
    template <class T> void Signal(std::atomic<T>& field, T value);
    static std::int64_t Now();

    std::atomic<std::int32_t> interval{0};
    std::atomic<bool> enabled{false};
    std::atomic<bool> resetRequested{false};
    std::atomic<bool> terminating{false};
    std::mutex wakeLock;
    std::condition_variable wake;
    // Held by the thread around each callback and by SetEnabled(false) to wait for one in progress.
    std::mutex callbackLock;
    // Timer thread only.
    std::int64_t runTime = 0;
};
