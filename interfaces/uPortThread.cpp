#include "interfaces/uPortThread.h"

#include <algorithm>

namespace {
constexpr unsigned PortThreadStackSize = 4u * 1024u * 1024u;
constexpr int PauseStepMs = 10;
} // namespace

TPortThread::TPortThread() {
    setStackSize(PortThreadStackSize);
}

TPortThread::~TPortThread() {
    Stop();
}

void TPortThread::Stop() {
    Terminate();
    wait();
    // The store at the body's end makes its work visible here, which Qt's own wait does not
    // show to race checkers.
    ended.load(std::memory_order_acquire);
}

void TPortThread::Pause(int ms) const {
    while (ms > 0 && !Terminated()) {
        const int step = std::min(ms, PauseStepMs);
        QThread::msleep(unsigned(step));
        ms -= step;
    }
}

void TPortThread::run() {
    Execute();
    ended.store(true, std::memory_order_release);
}
