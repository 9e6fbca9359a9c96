#include "instruments/uThreadedTimer.h"
#include "tests/support/TestWait.h"

#include <QElapsedTimer>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using testsupport::WaitFor;

// Tolerances are generous: a busy two-core machine may hold a thread back for a few hundred ms.
constexpr std::int64_t Late = 400;

struct Firing {
    std::int64_t runTime; // what the timer reported
    qint64 wall;          // ms since the test began, when the callback started
};

// A timer whose callbacks record what they were handed; before returns the callback's own
// work, run with the index of the firing.
class RecordingTimer {
public:
    explicit RecordingTimer(std::int32_t interval, std::function<void(std::size_t)> work = {}) {
        clock.start();
        timer = std::make_unique<TThreadedTimer>();
        timer->SetInterval(interval);
        timer->OnTimer = [this, work = std::move(work)](std::int64_t runTime) {
            std::size_t index = 0;
            {
                std::lock_guard guard(lock);
                index = firings.size();
                firings.push_back({runTime, clock.elapsed()});
            }
            if (work) work(index);
        };
    }
    std::vector<Firing> Firings() {
        std::lock_guard guard(lock);
        return firings;
    }
    std::size_t Count() { return Firings().size(); }
    bool WaitCount(std::size_t n, int timeoutMs = 10000) {
        return WaitFor([&] { return Count() >= n; }, timeoutMs);
    }

    QElapsedTimer clock;
    std::unique_ptr<TThreadedTimer> timer;

private:
    std::mutex lock;
    std::vector<Firing> firings;
};

void Sleep(int ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// Slots are Interval apart whatever the callback takes: each firing reports at least its slot,
// and the lateness does not add up.
TEST(ThreadedTimer, FiresOnSlotsThatDoNotDrift) {
    RecordingTimer t(100, [](std::size_t) { Sleep(25); });
    t.timer->SetEnabled(true);
    ASSERT_TRUE(t.WaitCount(8));
    t.timer->SetEnabled(false);
    const std::vector<Firing> f = t.Firings();
    for (std::size_t i = 0; i < f.size(); ++i) {
        const std::int64_t slot = 100 * std::int64_t(i + 1);
        EXPECT_GE(f[i].runTime, slot) << i;
        EXPECT_LT(f[i].runTime, slot + Late) << i;
    }
}

// A callback that blocks is followed by the missed slots back to back; one blocked beyond the
// catch-up bound is followed by a single firing, not by dozens.
TEST(ThreadedTimer, CatchesUpMissedSlotsWithinTheBound) {
    RecordingTimer t(100, [](std::size_t i) {
        if (i == 0) Sleep(600);
        if (i == 10) Sleep(2600);
    });
    t.timer->SetEnabled(true);
    ASSERT_TRUE(t.WaitCount(12));
    std::vector<Firing> f = t.Firings();
    // Slots 200..600 passed while the first callback blocked: they follow at once, each
    // reporting the actual time.
    for (std::size_t i = 1; i <= 5; ++i) {
        EXPECT_GE(f[i].runTime, 700) << i;
        EXPECT_LT(f[i].wall - f[1].wall, 100 + Late) << i;
    }
    ASSERT_TRUE(t.WaitCount(14));
    t.timer->SetEnabled(false);
    f = t.Firings();
    // After 2.6 s blocked only the current slot fires at once; the next waits for its slot.
    EXPECT_GE(f[12].wall - f[11].wall, 50);
    EXPECT_GE(f[11].runTime, f[10].runTime + 2600);
}

// Paused time does not count: after 300 ms enabled, 600 ms disabled and enabling again, the run
// time goes on from about 300 ms.
TEST(ThreadedTimer, RunTimeContinuesAcrossAPause) {
    RecordingTimer t(100);
    t.timer->SetEnabled(true);
    ASSERT_TRUE(t.WaitCount(3));
    t.timer->SetEnabled(false);
    const std::size_t before = t.Count();
    const std::int64_t lastBefore = t.Firings().back().runTime;
    Sleep(600);
    EXPECT_EQ(t.Count(), before) << "no firing while disabled";
    t.timer->SetEnabled(true);
    ASSERT_TRUE(t.WaitCount(before + 1));
    t.timer->SetEnabled(false);
    const std::int64_t next = t.Firings()[before].runTime;
    EXPECT_GE(next, lastBefore + 100);
    EXPECT_LT(next, lastBefore + 100 + Late);
}

TEST(ThreadedTimer, ResetStartsTheRunTimeAgain) {
    RecordingTimer t(50);
    t.timer->SetEnabled(true);
    ASSERT_TRUE(t.WaitCount(6));
    // While running: the next firings count from the reset.
    t.timer->Reset();
    const std::size_t at = t.Count();
    ASSERT_TRUE(t.WaitCount(at + 3));
    std::vector<Firing> f = t.Firings();
    EXPECT_LT(f[at + 2].runTime, f[at - 1].runTime);
    EXPECT_GE(f[at + 2].runTime, 50);

    // While disabled: the first firing after enabling reports about one interval.
    t.timer->SetEnabled(false);
    t.timer->Reset();
    const std::size_t again = t.Count();
    t.timer->SetEnabled(true);
    ASSERT_TRUE(t.WaitCount(again + 1));
    t.timer->SetEnabled(false);
    const std::int64_t first = t.Firings()[again].runTime;
    EXPECT_GE(first, 50);
    EXPECT_LT(first, 50 + Late);
}

// Disabling returns only when the callback in progress is done, and none follows.
TEST(ThreadedTimer, DisablingWaitsForTheCallbackInProgress) {
    std::atomic<bool> inCallback{false};
    RecordingTimer t(10, [&](std::size_t) {
        inCallback = true;
        Sleep(150);
        inCallback = false;
    });
    t.timer->SetEnabled(true);
    ASSERT_TRUE(WaitFor([&] { return inCallback.load(); }, 5000));
    t.timer->SetEnabled(false);
    EXPECT_FALSE(inCallback);
    const std::size_t count = t.Count();
    Sleep(100);
    EXPECT_EQ(t.Count(), count);
}

// The thread sleeps until the next slot, yet a change does not wait for that slot: enabling a
// timer that slept for long, and a shorter interval given to a timer waiting out a long one, fire
// about one new interval later.
TEST(ThreadedTimer, WakesAtOnceForEnablingAndANewInterval) {
    {
        RecordingTimer t(50);
        Sleep(300);
        const qint64 enabledAt = t.clock.elapsed();
        t.timer->SetEnabled(true);
        ASSERT_TRUE(t.WaitCount(1));
        t.timer->SetEnabled(false);
        EXPECT_LT(t.Firings()[0].wall - enabledAt, 50 + Late) << "enabling";
    }
    {
        RecordingTimer t(60000);
        t.timer->SetEnabled(true);
        Sleep(100);
        const qint64 changedAt = t.clock.elapsed();
        t.timer->SetInterval(50);
        ASSERT_TRUE(t.WaitCount(1, 5000));
        t.timer->SetEnabled(false);
        EXPECT_LT(t.Firings()[0].wall - changedAt, Late) << "new interval";
    }
}

// The thread ends at once when the timer goes, idle or running, without waiting out its poll.
TEST(ThreadedTimer, EndsQuicklyWhenDestroyed) {
    for (bool running : {false, true}) {
        RecordingTimer t(1000);
        t.timer->SetEnabled(running);
        Sleep(20);
        QElapsedTimer clock;
        clock.start();
        t.timer.reset();
        EXPECT_LT(clock.elapsed(), 100) << running;
    }
}

} // namespace
