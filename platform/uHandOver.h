#pragma once

#include <QEvent>
#include <functional>

class QObject;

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

// Runs the call on the receiver's thread, from its event queue after the events posted before
// it, unless the receiver is gone by then. Every call one thread hands to another goes this way:
// the call and what it holds are handed over as above.
void QueueCall(QObject* receiver, std::function<void()> call);

// The type of the events that carry the queued calls, for a test that delivers them itself.
QEvent::Type QueuedCallEvent();
