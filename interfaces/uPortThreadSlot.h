#pragma once

#include <memory>
#include <mutex>
#include <string_view>

// The thread of a port kind that runs one (serial, UDP, TCP client, HTTP). The main thread keeps
// and frees it under the slot's lock and reads it without; the transmit thread sends through it
// under the same lock, so Disconnect never frees it during a send.
template <class Thread> class TPortThreadSlot {
public:
    explicit operator bool() const { return thread != nullptr; }
    Thread* operator->() const { return thread.get(); }

    // Main thread: keeps the thread that Connect created.
    void Keep(std::unique_ptr<Thread> created) {
        std::lock_guard guard(lock);
        thread = std::move(created);
    }
    // Main thread: starts the kept thread, if there is one.
    void Start() {
        if (thread) thread->start();
    }
    // Main thread: takes the thread out under the lock, then frees it outside the lock, which
    // waits for the end of its body.
    void Free() {
        std::unique_ptr<Thread> freed;
        {
            std::lock_guard guard(lock);
            freed = std::move(thread);
        }
        freed.reset();
    }
    // Transmit thread: hands the frame to the thread, if there is one.
    void Send(std::string_view text) {
        std::lock_guard guard(lock);
        if (thread) thread->Send(text);
    }

private:
    std::unique_ptr<Thread> thread;
    std::mutex lock;
};
