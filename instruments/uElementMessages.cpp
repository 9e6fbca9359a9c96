/*
 * The target is held in an atomic, so any thread can post. A release store paired with an acquire
 * load makes the handler object visible to the posting thread.
 */
#include "instruments/uElementMessages.h"

#include "instruments/uOVElementBasis.h"
#include "platform/uHandOver.h"

#include <QCoreApplication>
#include <atomic>

namespace {
std::atomic<QObject*> target{nullptr};
} // namespace

void SetMessageTarget(QObject* object) {
    target.store(object, std::memory_order_release);
}

QObject* MessageTarget() {
    return target.load(std::memory_order_acquire);
}

bool PostElementMessage(int message, const TOVElement* element, int value) {
    QObject* receiver = MessageTarget();
    if (!receiver || !element) return false;
    // The event carries the element's id rather than its pointer. QCoreApplication::postEvent then
    // takes ownership of it.
    auto* posted = new TElementMessage(message, element->ElementId(), value);
    HandOver(posted);
    QCoreApplication::postEvent(receiver, posted);
    return true;
}
