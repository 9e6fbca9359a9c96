#pragma once

#include "interfaces/uPortLock.h"

#include <QThread>
#include <atomic>

// Base of the interfaces' threads: created suspended with a 4 MiB stack. The owner ends one by
// Terminate, wakes it if it waits on a socket, then Stop (which waits for its end) and only then
// closes what the thread used. Every kind's destructor calls Stop before its members go.
class TPortThread : public QThread {
public:
    TPortThread();
    ~TPortThread() override;

    void Terminate() { terminated.store(true); }
    bool Terminated() const { return terminated.load(std::memory_order_relaxed); }
    // The body has returned.
    bool Ended() const { return ended.load(std::memory_order_acquire); }
    // Terminate, then wait for the end.
    void Stop();

    // Between the receive loop and the sender of this thread's socket.
    TPortLock PortLock;

protected:
    // The receive loop takes PortLock for one read or to replace the socket; false, without the
    // lock, once terminated. The loop waits for data before, without the lock: the lock guards
    // only the read itself, since holding it through the wait would keep a sender out for a whole
    // receive time-out and take it back at once after every one.
    bool AcquireAsReceiver() {
        return PortLock.Acquire(TPortLock::Receiver, TPortLock::ReceiverPasses,
                                [this] { return Terminated(); });
    }

    virtual void Execute() = 0;
    // Sleeps ms, returning early once terminated.
    void Pause(int ms) const;

    std::atomic<bool> terminated{false};

private:
    void run() final;

    std::atomic<bool> ended{false};
};
