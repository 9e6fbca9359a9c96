#include "PtyPair.h"

#include "tests/support/ChildProcess.h"
#include "tests/support/TestWait.h"

#include <QFileInfo>

// termios2 reads speeds that have no termios constant; its header excludes <termios.h>.
#include <asm/termbits.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <chrono>

namespace pty {

TPtyPair::~TPtyPair() {
    Stop();
}

// socat is started by fork and exec rather than QProcess, whose process start the thread
// sanitizer cannot follow. It ends with the test, however the test ends.
bool TPtyPair::Start() {
    const QString program = dir.filePath("program");
    const QString stationEnd = dir.filePath("station");
    socat = testsupport::StartChild({"socat", ("pty,raw,echo=0,link=" + program).toStdString(),
                                     ("pty,raw,echo=0,link=" + stationEnd).toStdString()});
    if (socat < 0) return false;
    if (!testsupport::WaitFor([&] { return QFileInfo::exists(program) && QFileInfo::exists(stationEnd); },
                              3000))
        return false;
    station = ::open(stationEnd.toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    return station >= 0;
}

std::string TPtyPair::Device() const {
    return dir.filePath("program").toStdString();
}

std::string TPtyPair::DeviceName() const {
    const std::string target = QFileInfo(dir.filePath("program")).symLinkTarget().toStdString();
    return target.substr(std::string_view("/dev/").size());
}

void TPtyPair::Write(std::string_view text) {
    while (!text.empty()) {
        const ssize_t n = ::write(station, text.data(), text.size());
        if (n > 0) {
            text.remove_prefix(std::size_t(n));
            continue;
        }
        pollfd p{station, POLLOUT, 0};
        if (::poll(&p, 1, 1000) <= 0) return;
    }
}

std::string TPtyPair::ReadUntil(std::string_view expected, int timeoutMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (received.find(expected) == std::string::npos) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        pollfd p{station, POLLIN, 0};
        if (left.count() <= 0 || ::poll(&p, 1, int(left.count())) <= 0) break;
        char buffer[4096];
        const ssize_t n = ::read(station, buffer, sizeof buffer);
        if (n <= 0) break;
        received.append(buffer, std::size_t(n));
    }
    return received;
}

void TPtyPair::Stop() {
    if (station >= 0) ::close(station);
    station = -1;
    testsupport::StopChild(socat);
}

TLine DeviceLine(int fd) {
    termios2 line{};
    if (::ioctl(fd, TCGETS2, &line) != 0) return {};
    return {unsigned(line.c_cflag), unsigned(line.c_ospeed)};
}

} // namespace pty
