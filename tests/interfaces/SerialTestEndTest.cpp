#include "tests/support/ChildProcess.h"
#include "tests/support/TestWait.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <memory>
#include <poll.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

struct TProcessState {
    std::string name;
    char state = 0;
    pid_t parent = 0;
};

// What /proc says of the process; an empty name when it is gone.
TProcessState StateOf(const std::string& pid) {
    std::ifstream stat("/proc/" + pid + "/stat");
    std::string text;
    std::getline(stat, text);
    const std::size_t open = text.find('('), close = text.rfind(')');
    if (open == std::string::npos || close == std::string::npos || close + 2 > text.size()) return {};
    TProcessState s;
    s.name = text.substr(open + 1, close - open - 1);
    std::istringstream(text.substr(close + 2)) >> s.state >> s.parent;
    return s;
}

std::vector<pid_t> SocatChildrenOf(pid_t parent) {
    std::vector<pid_t> found;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
        const std::string pid = entry.path().filename().string();
        if (pid.find_first_not_of("0123456789") != std::string::npos) continue;
        const TProcessState s = StateOf(pid);
        if (s.name == "socat" && s.parent == parent) found.push_back(pid_t(std::stoi(pid)));
    }
    return found;
}

// Neither gone nor ended and waiting for its parent to see it.
bool Runs(pid_t pid) {
    const TProcessState s = StateOf(std::to_string(pid));
    return !s.name.empty() && s.state != 'Z' && s.state != 'X';
}

// Reads what is there; true once the pipe is closed at its other end.
bool Drained(int fd) {
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n == 0) return true;
        if (n < 0) return false;
    }
}

// A serial-port test that dies by a signal (a crash, a sanitizer's halt, ctest's time-out) takes
// its socat along, and the output it shared with ctest closes with it, which ends ctest's wait.
// The serial-port tests run over and over in a test program of their own; it is frozen while it
// holds a pty pair, and killed.
TEST(SerialTestEnd, ATestKilledBySignalLeavesNoSocatAndClosesItsOutput) {
    int output[2];
    ASSERT_EQ(::pipe2(output, O_CLOEXEC | O_NONBLOCK), 0);
    pid_t test = testsupport::StartChild({QCoreApplication::applicationFilePath().toStdString(),
                                          "--gtest_filter=ComPortTest.*", "--gtest_repeat=-1"},
                                         {.outputFd = output[1]});
    ::close(output[1]);
    ASSERT_GT(test, 0);
    // Should the test stop early.
    const std::unique_ptr<pid_t, void (*)(pid_t*)> stop(
        &test, [](pid_t* pid) { testsupport::StopChild(*pid, SIGKILL, 0); });

    std::vector<pid_t> socats;
    const auto deadline = Clock::now() + std::chrono::milliseconds(testsupport::ScaledMs(20000));
    while (socats.empty() && Clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        Drained(output[0]);
        ::kill(test, SIGSTOP);
        ::waitpid(test, nullptr, WUNTRACED);
        socats = SocatChildrenOf(test);
        if (socats.empty()) ::kill(test, SIGCONT);
    }
    ASSERT_FALSE(socats.empty()) << "the serial-port tests started no socat";
    ::kill(test, SIGKILL);
    ::waitpid(test, nullptr, 0);
    test = -1;

    EXPECT_TRUE(testsupport::WaitFor(
        [&] {
            for (const pid_t socat : socats)
                if (Runs(socat)) return false;
            return true;
        },
        3000))
        << "socat outlived the test";
    EXPECT_TRUE(testsupport::WaitFor([&] { return Drained(output[0]); }, 3000))
        << "the test's output stays open";
    for (const pid_t socat : socats)
        if (Runs(socat)) ::kill(socat, SIGKILL);
    ::close(output[0]);
}

} // namespace
