#include "channels/uTransmitThread.h"

#include "channels/uTerminalHooks.h"

#include <chrono>
#include <string>

namespace {
constexpr unsigned TransmitStackSize = 4u * 1024u * 1024u;
constexpr std::chrono::milliseconds TransmitPeriod{10};
constexpr unsigned long StopPauseMs = 150;

// The transmit thread the code runs on, if any.
thread_local const TTransmitThread* currentTransmitThread = nullptr;
} // namespace

TTransmitThread::TTransmitThread(TStringIntExtendBuffer& queue) : queue(queue) {
    setStackSize(TransmitStackSize);
}

TTransmitThread::~TTransmitThread() {
    RequestEnd();
    wait();
    ended.load(std::memory_order_acquire);
}

void TTransmitThread::Wake() {
    {
        std::lock_guard guard(wakeLock);
        queued = true;
    }
    wake.notify_one();
}

void TTransmitThread::RequestEnd() {
    {
        // Under the lock, so that the thread cannot miss it between its test and its sleep.
        std::lock_guard guard(wakeLock);
        requestInterruption();
    }
    wake.notify_one();
}

void TTransmitThread::Stop(std::unique_ptr<TTransmitThread>& thread) {
    if (!thread) return;
    thread->RequestEnd();
    QThread::msleep(StopPauseMs);
    thread.reset();
}

bool TTransmitThread::StopRequested() {
    return currentTransmitThread && currentTransmitThread->isInterruptionRequested();
}

void TTransmitThread::run() {
    currentTransmitThread = this;
    Execute();
    ended.store(true, std::memory_order_release);
}

void TTransmitThread::Execute() {
    std::string frame;
    std::int32_t channel = 0;
    // The beat runs from the thread's start; a frame waits at most one period for it.
    const auto beatStart = std::chrono::steady_clock::now();
    while (!isInterruptionRequested()) {
        {
            std::unique_lock guard(wakeLock);
            wake.wait(guard, [this] { return queued || isInterruptionRequested(); });
            queued = false;
            // The frames queued until the next beat go out together.
            const auto beats = (std::chrono::steady_clock::now() - beatStart) / TransmitPeriod + 1;
            const auto nextBeat = beatStart + beats * TransmitPeriod;
            if (wake.wait_until(guard, nextBeat, [this] { return isInterruptionRequested(); })) break;
        }
        if (!queue.BeginRead()) continue;
        while (!isInterruptionRequested() && queue.Get(frame, channel))
            PortHooks().SendToAll(channel, frame);
    }
}
