#include "platform/uHandOver.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThread>
#include <map>
#include <mutex>

namespace {

class TQueuedCall final : public QEvent {
public:
    TQueuedCall(QObject* receiver, std::function<void()> call)
        : QEvent(QueuedCallEvent()), receiver(receiver), call(std::move(call)) {}
    // Also when it is dropped undelivered, with the thread that was to run it.
    ~TQueuedCall() override { TakeOver(this); }

    QPointer<QObject> receiver;
    std::function<void()> call;
};

// Runs the calls queued to the objects of its thread.
class TCourier final : public QObject {
public:
    bool event(QEvent* event) override {
        // Read nothing of the event before it is taken over.
        TakeOver(event);
        if (event->type() != QueuedCallEvent()) return QObject::event(event);
        auto* queued = static_cast<TQueuedCall*>(event);
        if (queued->receiver) queued->call();
        return true;
    }
};

std::mutex couriersLock;
// Never destroyed: a courier may still be asked for on the way out.
std::map<QThread*, TCourier*>& couriers = *new std::map<QThread*, TCourier*>;

// The courier of the thread, made on the first call queued to it; a thread that ends takes its
// courier along.
TCourier* CourierOf(QThread* thread) {
    std::lock_guard guard(couriersLock);
    TCourier*& courier = couriers[thread];
    if (courier) return courier;
    courier = new TCourier;
    courier->moveToThread(thread);
    TCourier* made = courier;
    QObject::connect(
        thread, &QThread::finished, made,
        [thread, made] {
            {
                std::lock_guard guard(couriersLock);
                couriers.erase(thread);
            }
            delete made;
        },
        Qt::ConnectionType(Qt::DirectConnection | Qt::SingleShotConnection));
    return courier;
}

} // namespace

QEvent::Type QueuedCallEvent() {
    static const auto type = QEvent::Type(QEvent::registerEventType());
    return type;
}

void QueueCall(QObject* receiver, std::function<void()> call) {
    if (!receiver || !call) return;
    QThread* thread = receiver->thread();
    if (!thread) return;
    auto* queued = new TQueuedCall(receiver, std::move(call));
    HandOver(queued);
    QCoreApplication::postEvent(CourierOf(thread), queued);
}
