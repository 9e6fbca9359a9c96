#include "channels/uTransmitThread.h"

#include "channels/uTerminalHooks.h"

#include <string>

namespace {
constexpr unsigned TransmitStackSize = 4u * 1024u * 1024u;
constexpr unsigned long TransmitPeriodMs = 10;
constexpr unsigned long StopPauseMs = 150;

// The transmit thread the code runs on, if any.
thread_local const TTransmitThread* currentTransmitThread = nullptr;
} // namespace

TTransmitThread::TTransmitThread(TStringIntExtendBuffer& queue) : queue(queue) {
    setStackSize(TransmitStackSize);
}

TTransmitThread::~TTransmitThread() {
    requestInterruption();
    wait();
    ended.load(std::memory_order_acquire);
}

void TTransmitThread::Stop(std::unique_ptr<TTransmitThread>& thread) {
    if (!thread) return;
    thread->requestInterruption();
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
    while (!isInterruptionRequested()) {
        QThread::msleep(TransmitPeriodMs);
        if (!queue.BeginRead()) continue;
        while (!isInterruptionRequested() && queue.Get(frame, channel))
            PortHooks().SendToAll(channel, frame);
    }
}
