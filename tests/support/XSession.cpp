/*
 * Runs the X session the tray tests use: an Xvfb server, then optionally trayer and openbox, each
 * a child process ended with SIGTERM. StartServer sets DISPLAY for this process, and the other
 * starts follow it. Failures come back as a reason in the error string. The destructor stops the
 * window manager and the tray host before the server they connect to.
 */
#include "tests/support/XSession.h"

#include "tests/support/ChildProcess.h"
#include "tests/support/TestWait.h"

#include <QProcess>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace testsupport {

namespace {

// Bounds the wait for each byte of the display number, openbox's take-over, and each RunTool call.
constexpr int StartTimeoutMs = 10000;

// Started to end with the test on SIGTERM, which lets the server remove its lock file.
bool Spawn(pid_t& pid, std::string& error, const std::vector<std::string>& argv,
           std::vector<int> passedFds = {}) {
    pid = StartChild(argv, {.endSignal = SIGTERM, .passedFds = std::move(passedFds)});
    if (pid < 0) {
        error = std::strerror(errno);
        return false;
    }
    return true;
}

} // namespace

TXSession::~TXSession() {
    StopChild(windowManager);
    StopChild(trayHost);
    StopChild(server);
}

bool TXSession::StartServer(std::string& error) {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) {
        error = std::strerror(errno);
        return false;
    }
    // The server writes the number of the display it took to descriptor 3.
    const bool started = Spawn(
        server, error,
        {"Xvfb", "-displayfd", "3", "-screen", "0", "1280x800x24", "-nolisten", "tcp", "-noreset"}, {fds[1]});
    ::close(fds[1]);
    if (!started) {
        ::close(fds[0]);
        return false;
    }
    std::string number;
    pollfd wait{fds[0], POLLIN, 0};
    char c = 0;
    // Each byte waits up to the timeout on its own; the loop stops at a newline, end of file, an
    // error or a timeout. For "1\n" the number is "1" and DISPLAY becomes ":1".
    while (::poll(&wait, 1, StartTimeoutMs) == 1 && ::read(fds[0], &c, 1) == 1 && c != '\n')
        number += c;
    ::close(fds[0]);
    if (number.empty()) {
        error = "Xvfb did not start (is it installed? scripts/install-deps.sh installs it)";
        return false;
    }
    ::setenv("DISPLAY", (":" + number).c_str(), 1);
    return true;
}

bool TXSession::StartTrayHost(std::string& error) {
    return Spawn(trayHost, error,
                 {"trayer", "--edge", "top", "--align", "right", "--widthtype", "pixel", "--width", "200",
                  "--heighttype", "pixel", "--height", "32"});
}

bool TXSession::StartWindowManager(std::string& error) {
    if (!Spawn(windowManager, error, {"openbox", "--sm-disable"})) return false;
    // A window manager names itself on the root window once it manages the screen.
    const bool managing = WaitFor(
        [] {
            // The property is only set, and xprop only prints a window id, once a window manager
            // has claimed the screen.
            return RunTool("xprop", {"-root", "_NET_SUPPORTING_WM_CHECK"}).contains("window id");
        },
        StartTimeoutMs);
    if (!managing) error = "openbox did not take the screen (scripts/install-deps.sh installs it)";
    return managing;
}

bool TrayHostWanted() {
    const char* host = std::getenv("ORVELAN_TRAY_HOST");
    // Unset counts as wanted; only the exact text "none" turns the tray host off.
    return !host || std::strcmp(host, "none") != 0;
}

QString RunTool(const QString& program, const QStringList& args, bool* ok) {
    QProcess process;
    EndWithTest(process);
    process.start(program, args);
    const bool ran = process.waitForFinished(StartTimeoutMs);
    // ok is false on timeout, crash or a non-zero exit; whatever was printed is still returned.
    if (ok) *ok = ran && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    return QString::fromLocal8Bit(process.readAllStandardOutput());
}

} // namespace testsupport
