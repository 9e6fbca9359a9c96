/*
 * Starts a headless Chromium with a fresh profile on a URL and speaks the DevTools protocol to it
 * over one Unix socket, whose single end the child gets as both its input and its output pipe.
 * Open launches the process, then asks for targets until a page appears and attaches to it in flat
 * mode, and every later Command carries that session id. Command writes a NUL-terminated JSON
 * message and reads replies through NextMessage, which buffers partial reads in pending and keeps
 * Qt events flowing while it waits. The destructor asks the browser to close, then waits up to 5 s
 * for its process to end.
 */
#include "HeadlessChromium.h"

#include "tests/support/ChildProcess.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QStandardPaths>
#include <QThread>

#include <cerrno>
#include <chrono>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace webtest {

namespace {

// Steady-clock milliseconds, so that deadlines are unaffected by changes to the wall clock.
long long NowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The flags without which this machine's closed network refuses the browser's connections.
const char* const Flags[] = {"--headless",
                             "--no-sandbox",
                             "--disable-gpu",
                             "--disable-quic",
                             "--no-first-run",
                             "--disable-background-networking",
                             "--disable-component-update",
                             "--disable-sync",
                             "--disable-dev-shm-usage",
                             "--hide-scrollbars",
                             "--force-device-scale-factor=1",
                             "--remote-debugging-pipe"};

} // namespace

// Each name is looked up on the search path in turn, and the first one found wins.
std::string HeadlessChromium::Executable() {
    for (const char* name : {"chromium", "chromium-browser"}) {
        const QString found = QStandardPaths::findExecutable(name);
        if (!found.isEmpty()) return found.toStdString();
    }
    return "";
}

bool HeadlessChromium::Open(const std::string& url, int width, int height) {
    const std::string program = Executable();
    if (program.empty() || !profile.isValid()) return false;
    // One socket for both directions of the pipe: a send to it raises no SIGPIPE.
    int ends[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) return false;
    std::vector<std::string> args = {program};
    args.insert(args.end(), std::begin(Flags), std::end(Flags));
    args.push_back("--user-data-dir=" + profile.path().toStdString());
    args.push_back("--window-size=" + std::to_string(width) + "," + std::to_string(height));
    args.push_back(url);
    // A group of its own, so that its helper processes end with it.
    pid = testsupport::StartChild(args, {.passedFds = {ends[1], ends[1]}});
    // Our copy of the child's end must go, or recv on channel would never see end-of-file once the
    // browser exits.
    close(ends[1]);
    // Set before the pid check, so that the destructor closes the socket even when the start
    // failed.
    channel = ends[0];
    if (pid < 0) return false;

    // The browser gets 20 s to show a page target, and each Target.getTargets waits at most 5 s
    // for its answer.
    const long long deadline = NowMs() + 20000;
    while (NowMs() < deadline) {
        const QJsonObject targets = Command("Target.getTargets", {}, 5000);
        for (const QJsonValue& t : targets["targetInfos"].toArray()) {
            const QJsonObject target = t.toObject();
            // Only the first page target is tried: the result of that one attach decides the
            // return.
            if (target["type"].toString() != "page") continue;
            const QJsonObject attached =
                Command("Target.attachToTarget", {{"targetId", target["targetId"]}, {"flatten", true}});
            session = attached["sessionId"].toString();
            return !session.isEmpty();
        }
        QThread::msleep(50);
    }
    return false;
}

HeadlessChromium::~HeadlessChromium() {
    if (pid > 0) {
        session.clear();
        // Written directly, without Command, so no answer is awaited from a browser that may exit
        // before it replies.
        Write(QJsonDocument(QJsonObject{{"id", nextId++}, {"method", "Browser.close"}})
                  .toJson(QJsonDocument::Compact));
        // No signal: the browser closes itself, and what is left of its group is killed.
        testsupport::StopChild(pid, 0, 5000);
    }
    if (channel >= 0) close(channel);
}

QImage HeadlessChromium::Screenshot() {
    const QJsonObject shot = Command("Page.captureScreenshot", {{"format", "png"}});
    // The result carries the PNG as base64; a missing or failed answer decodes to a null image.
    return QImage::fromData(QByteArray::fromBase64(shot["data"].toString().toLatin1()), "PNG");
}

bool HeadlessChromium::Write(const QByteArray& message) {
    QByteArray bytes = message;
    bytes.append('\0');
    const char* at = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        // The loop resends what a partial send left over, retries after EINTR and fails on an
        // error or a zero-byte send.
        const ssize_t n = send(channel, at, std::size_t(left), MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        at += n;
        left -= n;
    }
    return true;
}

bool HeadlessChromium::NextMessage(QJsonObject& message, long long deadlineMs) {
    for (;;) {
        // pending may hold several messages or only part of one; only a NUL-terminated message is
        // parsed, and the rest stays for the next call.
        const qsizetype end = pending.indexOf('\0');
        if (end >= 0) {
            message = QJsonDocument::fromJson(pending.left(end)).object();
            pending.remove(0, end + 1);
            return true;
        }
        if (NowMs() >= deadlineMs) return false;
        // Each turn spends at most about 5 ms on Qt events and 5 ms in poll, so the deadline is
        // checked roughly every 10 ms.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        pollfd p{channel, POLLIN, 0};
        if (poll(&p, 1, 5) <= 0) continue;
        char block[65536];
        const ssize_t n = recv(channel, block, sizeof block, MSG_DONTWAIT);
        // Zero means the browser closed its end; a negative result only loops again.
        if (n == 0) return false;
        if (n > 0) pending.append(block, n);
    }
}

QJsonObject HeadlessChromium::Command(const QString& method, const QJsonObject& params, int timeoutMs) {
    const int id = nextId++;
    QJsonObject command{{"id", id}, {"method", method}, {"params", params}};
    if (!session.isEmpty()) command["sessionId"] = session;
    if (!Write(QJsonDocument(command).toJson(QJsonDocument::Compact))) return {};
    const long long deadline = NowMs() + timeoutMs;
    QJsonObject message;
    // Messages with other ids, such as events or the late answers of commands that timed out, are
    // dropped. An error answer has no result and so yields an empty object.
    while (NextMessage(message, deadline))
        if (message["id"].toInt() == id) return message["result"].toObject();
    return {};
}

} // namespace webtest
