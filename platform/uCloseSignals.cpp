/*
 * Turns SIGTERM, SIGINT and SIGHUP into a call on the main thread: the handler writes one byte
 * into a socket pair, and a Qt notifier on the other end reads it in the event loop and runs the
 * callback there.
 */
#include "platform/uCloseSignals.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace {

int signalPipe[2] = {-1, -1};

void OnSignal(int) {
    const char c = 1;
    // Only async-signal-safe calls here: the main loop reads the byte.
    [[maybe_unused]] const ssize_t n = ::write(signalPipe[1], &c, 1);
}

} // namespace

void InstallCloseOnSignals(std::function<void()> onSignal) {
    // A second call returns here and keeps the first callback.
    if (signalPipe[0] >= 0) return;
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, signalPipe) != 0) return;
    auto* notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [onSignal = std::move(onSignal)] {
        char buffer[16];
        // Up to 16 bytes are drained at once, so signals that arrived before this read run
        // onSignal once.
        [[maybe_unused]] const ssize_t n = ::read(signalPipe[0], buffer, sizeof(buffer));
        onSignal();
    });
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    // Interrupted system calls elsewhere resume instead of failing with EINTR.
    action.sa_flags = SA_RESTART;
    for (int sig : {SIGTERM, SIGINT, SIGHUP})
        ::sigaction(sig, &action, nullptr);
}
