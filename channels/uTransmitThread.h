#pragma once

#include "channels/uBuffer.h"

#include <QThread>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>

// Drains the send queue to the interfaces: woken by a queued frame, it waits for the next beat
// of its 10 ms clock, so the frames queued meanwhile go out together, swaps the queue's banks
// and hands each (frame, channel) pair, in queue order, to TPortHooks::SendToAll. It is the
// queue's only reader. With nothing queued it sleeps.
class TTransmitThread : public QThread {
public:
    // Created suspended: start() runs it.
    explicit TTransmitThread(TStringIntExtendBuffer& queue);
    ~TTransmitThread() override;

    // Any thread, after adding to the queue: the thread drains it at the next beat.
    void Wake();
    // Requests the end, pauses 150 ms, then frees the thread, which waits for its end. The thread
    // stops between two frames; a port's send in progress gives up on StopRequested.
    static void Stop(std::unique_ptr<TTransmitThread>& thread);
    // True on a transmit thread whose end was requested: what a port's send waiting for a peer
    // looks at, so that a peer taking nothing cannot hold up a disconnect.
    static bool StopRequested();

protected:
    void run() override;

private:
    void Execute();
    // Requests the end and wakes the thread from any wait.
    void RequestEnd();

    TStringIntExtendBuffer& queue;
    std::mutex wakeLock;
    std::condition_variable wake;
    bool queued = false; // under wakeLock
    // Set when the body has ended and read after wait(): hands the thread's work over to the
    // owner through an atomic that race checkers see, as Qt's own wait is invisible to them.
    std::atomic<bool> ended{false};
};
