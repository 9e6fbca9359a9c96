#pragma once

#include <atomic>
#include <cstdint>
#include <thread>

// The lock word between a port's receive loop and its sender: 0 free, 1 held by the receive
// loop, 2 held by a sender. Each hold lasts at most one receive time-out or one send, so the
// other side waits by spinning instead of sleeping.
class TPortLock {
public:
    static constexpr std::int32_t Free = 0;
    static constexpr std::int32_t Receiver = 1;
    static constexpr std::int32_t Sender = 2;
    // Empty passes between two tries: the receive loop's and the sender's.
    static constexpr int ReceiverPasses = 5;
    static constexpr int SenderPasses = 4;

    // Takes the lock for who; false, without the lock, once giveUp() holds before a try.
    template <class GiveUp> bool Acquire(std::int32_t who, int passes, GiveUp&& giveUp) {
        for (;;) {
            if (giveUp()) return false;
            std::int32_t expected = Free;
            if (word.compare_exchange_strong(expected, who, std::memory_order_acquire,
                                             std::memory_order_relaxed))
                return true;
            for (int i = 0; i < passes && word.load(std::memory_order_relaxed) != Free; ++i) {
            }
            std::this_thread::yield();
        }
    }
    void Release() { word.exchange(Free, std::memory_order_release); }

private:
    std::atomic<std::int32_t> word{Free};
};
