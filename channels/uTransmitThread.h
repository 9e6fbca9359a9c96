#pragma once

#include "channels/uBuffer.h"

#include <QThread>
#include <atomic>
#include <memory>

// Drains the send queue to the interfaces: every 10 ms it swaps the queue's banks and hands each
// (frame, channel) pair, in queue order, to TPortHooks::SendToAll. It is the queue's only reader.
class TTransmitThread : public QThread {
public:
    // Created suspended: start() runs it.
    explicit TTransmitThread(TStringIntExtendBuffer& queue);
    ~TTransmitThread() override;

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

    TStringIntExtendBuffer& queue;
    // Set when the body has ended and read after wait(): hands the thread's work over to the
    // owner through an atomic that race checkers see, as Qt's own wait is invisible to them.
    std::atomic<bool> ended{false};
};
