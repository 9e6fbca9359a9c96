#include "tests/support/LoopbackPeer.h"
#include "tests/support/TestWait.h"

#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using Frames = std::vector<std::string>;

// The clocked output's channel: its frames come on their own time and are kept apart.
constexpr std::string_view ClockFrame = "#6F42;";
constexpr double ClockInterval = 0.2;

// The remote station: a plain TCP client that cuts what arrives into frames.
class Station {
public:
    bool Connect(int port) { return peer.Connect(port); }
    void Send(std::string_view bytes) { peer.Send(bytes); }

    // The next n frames other than the clock's, waiting at most the time given.
    Frames Next(std::size_t n, int timeoutMs = 5000) {
        const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
        while (frames.size() < n && Receive(deadline)) {
        }
        const std::size_t taken = std::min(n, frames.size());
        Frames next(frames.begin(), frames.begin() + long(taken));
        frames.erase(frames.begin(), frames.begin() + long(taken));
        return next;
    }

    // Waits until the clock has sent n frames since the station connected.
    bool ClockFrames(std::size_t n, int timeoutMs) {
        const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
        while (clockTimes.size() < n && Receive(deadline)) {
        }
        return clockTimes.size() >= n;
    }

    std::vector<Clock::time_point> clockTimes;

private:
    // Reads until a frame is complete; false when none completed in time or the connection ended.
    bool Receive(Clock::time_point deadline) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0) return false;
        peer.ReadUntil(";", int(left.count()));
        const auto at = Clock::now();
        std::string& pending = peer.received;
        bool any = false;
        for (std::size_t end; (end = pending.find(';')) != std::string::npos;) {
            std::string frame = pending.substr(0, end + 1);
            pending.erase(0, end + 1);
            if (frame == ClockFrame)
                clockTimes.push_back(at);
            else
                frames.push_back(std::move(frame));
            any = true;
        }
        return any;
    }

    loopback::TPeer peer;
    Frames frames;
};

std::string Project(int port) {
    return "OVGENERAL\r\nversion \"V1.8\"\r\n"
           "OVTCPSERVER\r\ndisabled false\r\nip \"127.0.0.1\"\r\nport \"" +
           std::to_string(port) +
           "\"\r\nfilterActive true\r\nfilterBounds x=100 y=199\r\n"
           "OVSHEET\r\nname \"Blatt 1\"\r\n"
           "OVINOUT\r\ninSource \"#1\"\r\noutSource \"#2\"\r\n"
           "OVINOUT\r\ninSource \"#3 * 2 + 1\"\r\noutSource \"#4\"\r\n"
           "OVINOUT\r\ninSource \"#10\"\r\noutSource \"#11\"\r\n"
           // The port's filter takes channels 100..199 beside the always open 0..49.
           "OVINOUT\r\ninSource \"#60\"\r\noutSource \"#12\"\r\n"
           "OVINOUT\r\ninSource \"#13\"\r\noutSource \"#70\"\r\n"
           "OVINOUT\r\ninSource \"#120\"\r\noutSource \"#130\"\r\n"
           "OVCLOCK\r\ninSource \"42\"\r\noutSource \"#6\"\r\ninterval 0,2\r\n"
           // Sounds at every number on channel 1, on no audio device at all.
           "OVBEEP\r\nsource \"#1\"\r\nmode pulsed\r\nonTime 0,1\r\n";
}

// The built program started as a user starts it: a project, run mode and connect.
class Program {
public:
    explicit Program(const std::string& projectText, const QStringList& options = {"-runmode", "-connect"}) {
        const QString project = home.filePath("plant.visu");
        std::ofstream(project.toStdString(), std::ios::binary) << projectText;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("HOME", home.path());
        env.insert("XDG_CONFIG_HOME", home.filePath("config"));
        env.insert("PULSE_SERVER", "unix:" + home.filePath("no-sound-server"));
        process.setProcessEnvironment(env);
        process.setWorkingDirectory(home.path());
        process.setProcessChannelMode(QProcess::ForwardedChannels);
        process.start(QStringLiteral(ORVELAN_BINARY_DIR "/orvelan"), QStringList{project} + options);
    }
    ~Program() {
        if (process.state() == QProcess::NotRunning) return;
        process.kill();
        process.waitForFinished(5000);
    }

    // True once the program catches SIGTERM (its handler is installed).
    bool CatchesTerminate() const {
        std::ifstream status("/proc/" + std::to_string(process.processId()) + "/status");
        for (std::string line; std::getline(status, line);)
            if (line.rfind("SigCgt:", 0) == 0)
                return (std::stoull(line.substr(7), nullptr, 16) >> (SIGTERM - 1)) & 1;
        return false;
    }

    // SIGTERM; true when the program then ended normally with exit code 0 within the time.
    bool Terminate(int timeoutMs) {
        ::kill(pid_t(process.processId()), SIGTERM);
        return process.waitForFinished(timeoutMs) && process.exitStatus() == QProcess::NormalExit &&
               process.exitCode() == 0;
    }

    QTemporaryDir home;
    QProcess process;
};

// A station on the project's TCP server port sends frames and gets the forwarded ones back.
TEST(ProgramRun, ProjectRunsConnectedAndForwardsOverTcpUntilTerminated) {
    const int port = loopback::FreePort();
    Program program(Project(port));
    ASSERT_TRUE(program.process.waitForStarted(5000));

    Station station;
    ASSERT_TRUE(testsupport::WaitFor([&] { return station.Connect(port); }, 15000))
        << "the project's TCP server did not open";
    const auto connectedAt = Clock::now();

    struct Exchange {
        const char* what;
        std::string sent;
        Frames back;
    };
    // Each exchange ends with a frame that does come back, so a frame that should not come back
    // would arrive before it.
    const std::vector<Exchange> exchanges = {
        {"a number is forwarded", "#1F10;", {"#2F10;"}},
        {"a silent frame is stored, not forwarded", "/#1F11;#1F12;", {"#2F12;"}},
        {"an expression input", "#3F2;", {"#4F5;"}},
        {"a text", "#10SHallo Welt;", {"#11SHallo Welt;"}},
        {"an expression forwards no text; the filter stops channels outside it both ways",
         "#3SText;#60F7;#13F8;#120F9;",
         {"#130F9;"}},
        {"frames split across packets and noise between them", "x#1F2", {}},
        {"the rest of the split frame", "1;\r\n#1F22;", {"#2F21;", "#2F22;"}},
    };
    for (const Exchange& e : exchanges) {
        SCOPED_TRACE(e.what);
        station.Send(e.sent);
        if (!e.back.empty()) {
            EXPECT_EQ(station.Next(e.back.size()), e.back);
        }
    }

    // The clocked output sends every 0.2 s while connected.
    constexpr std::size_t ticks = 6;
    ASSERT_TRUE(station.ClockFrames(ticks, 5000));
    const auto& t = station.clockTimes;
    const double period = std::chrono::duration<double>(t[ticks - 1] - t[0]).count() / double(ticks - 1);
    EXPECT_GT(period, ClockInterval * 0.8);
    EXPECT_LT(period, ClockInterval * 2.5);
    EXPECT_LT(std::chrono::duration<double>(t[0] - connectedAt).count(), ClockInterval * 3);

    ASSERT_TRUE(program.Terminate(10000));
    EXPECT_EQ(station.Next(1, 1000), Frames{}) << "nothing more, and the connection ends";
}

// A forwarding element with its animation on, and a peer that streams at it: the window keeps
// one bar for it however fast frames come, so the main thread goes on at once (the clocked
// output, which it drives, keeps its beat) and the program ends promptly on SIGTERM.
TEST(ProgramRun, AFrameBurstAtAnAnimatedForwardLeavesTheProgramResponsive) {
    const int port = loopback::FreePort();
    Program program("OVGENERAL\r\nversion \"V1.8\"\r\n"
                    "OVTCPSERVER\r\ndisabled false\r\nip \"127.0.0.1\"\r\nport \"" +
                    std::to_string(port) +
                    "\"\r\nOVSHEET\r\nname \"Blatt 1\"\r\n"
                    "OVINOUT\r\ninSource \"#1\"\r\noutSource \"#2\"\r\nshowAnim true\r\n"
                    "OVCLOCK\r\ninSource \"42\"\r\noutSource \"#6\"\r\ninterval 0,2\r\n");
    ASSERT_TRUE(program.process.waitForStarted(5000));
    Station station;
    ASSERT_TRUE(testsupport::WaitFor([&] { return station.Connect(port); }, 15000))
        << "the project's TCP server did not open";
    ASSERT_TRUE(station.ClockFrames(1, 5000));

    std::string burst;
    for (int i = 0; i < 100000; ++i)
        burst += "#1F1;";
    std::atomic<bool> sent{false};
    std::thread sender([&] {
        station.Send(burst);
        sent = true;
    });
    // The forwarded frames come back meanwhile; reading them keeps the program's sends going.
    while (!sent)
        station.Next(1000, 50);
    sender.join();

    const std::size_t before = station.clockTimes.size();
    EXPECT_TRUE(station.ClockFrames(before + 3, 2000)) << "the main thread did not go on";
    const auto stop = Clock::now();
    EXPECT_TRUE(program.Terminate(2000));
    EXPECT_LT(Clock::now() - stop, std::chrono::seconds(2));
}

// SIGTERM while a project too large to open loads: the close goes ahead at once, the load stops,
// and the refusal that would follow waits for nobody; the program ends promptly.
TEST(ProgramRun, ASignalWhileAProjectLoadsEndsTheProgramPromptly) {
    std::string project = "OVSHEET\r\nname \"Blatt 1\"\r\n";
    for (int i = 0; i <= 2000; ++i)
        project += "OVLED\r\nsource \"#1\"\r\n";
    Program program(project, {"-runmode"});
    ASSERT_TRUE(program.process.waitForStarted(5000));
    // At once: the signal is taken up by the first pass of the event loop, which the load makes.
    ASSERT_TRUE(testsupport::WaitFor([&] { return program.CatchesTerminate(); }, 10000));
    const auto stop = Clock::now();
    EXPECT_TRUE(program.Terminate(testsupport::ScaledMs(5000))) << "the program did not end";
    EXPECT_LT(Clock::now() - stop, std::chrono::milliseconds(testsupport::ScaledMs(3000)));
}

} // namespace
