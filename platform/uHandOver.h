#pragma once

// An object that one thread fills and hands to another through Qt's event queue. The queue's
// lock is invisible to the thread sanitizer, so the hand-over is told to it: the sender
// releases the object once filled, the receiver acquires it before reading. Other builds get
// nothing.
#if defined(__SANITIZE_THREAD__)
extern "C" void __tsan_acquire(void* address);
extern "C" void __tsan_release(void* address);
inline void HandOver(void* object) {
    __tsan_release(object);
}
inline void TakeOver(void* object) {
    __tsan_acquire(object);
}
#else
inline void HandOver(void*) {}
inline void TakeOver(void*) {}
#endif
