/*
 * Drives the terminal's connect and disconnect through fakes that record each call into a shared
 * log, and checks the exact order of those steps, the window state the timers leave behind, and
 * that transmitting ends before the ports close. Expected logs are built with Concat from shared
 * step lists, so the success, failure and repeated-call paths reuse their common runs. Several
 * tests poll with WaitFor because the timer, monitor and transmit threads run on their own.
 */
#include "tests/channels/TerminalFakes.h"
#include "tests/support/TestWait.h"

#include <thread>

namespace {

using fakes::Log;
using fakes::TerminalTest;
using testsupport::WaitFor;

// The shutdown sequence recorded by both Disconnect and a failed Connect; the failure test splices
// the connection-loss notice in at index 3, after the first three steps.
const Log stopRunSteps = {"TermUpdateIndicator",      "ConsoleStop",      "RefreshAll",   "TermActive",
                          "ConsoleActiveOrRecording", "CheckConnections", "StreamStopAll"};

// Flattens step lists into one in argument order, so {A,B} and {C} give {A,B,C}; an empty part
// adds nothing.
Log Concat(std::initializer_list<Log> parts) {
    Log all;
    for (const Log& p : parts)
        all.insert(all.end(), p.begin(), p.end());
    return all;
}

// Steps every Connect records up to asking the ports to connect, whether that connect then
// succeeds or fails.
const Log connectingSteps = {"SendLoss off",
                             "RecvLoss off",
                             "ConnLost off",
                             "HideCompileStateAll",
                             "StatusColor $0000FFFF",
                             "StatusCaption Verbinden...",
                             "AliveHidden",
                             "ProcessPendingEvents",
                             "ConsoleAskBeforeStart",
                             "AskBeforeStreamStartAll",
                             "ConnectAll"};
// Status shown by every path in these tests that ends disconnected.
const Log disconnectedStatus = {"StatusColor $00C0C0C0", "StatusCaption Getrennt", "AliveHidden"};

TEST_F(TerminalTest, ConnectAndDisconnectRunTheirStepsInOrder) {
    terminal->Connect();
    EXPECT_TRUE(terminal->Connected());
    EXPECT_EQ(log,
              Concat({connectingSteps,
                      {"HideIndicators", "TermUpdateIndicator", "ConsoleStart", "StreamStartAll", "StartAll",
                       "StatusColor $0000FF00", "StatusCaption Verbunden", "AliveShown", "EditTab off"}}));
    log.clear();
    terminal->Disconnect();
    EXPECT_FALSE(terminal->Connected());
    // A real disconnect first re-enables the edit tab and closes the ports, then runs the shared
    // stop sequence, and then shows the disconnected status.
    EXPECT_EQ(log, Concat({{"EditTab on", "DisconnectAll"}, stopRunSteps, disconnectedStatus}));
    log.clear();
    terminal->Disconnect(); // already disconnected: only the edit tab
    EXPECT_EQ(log, Log{"EditTab on"});
}

TEST_F(TerminalTest, FailedConnectShowsTheInterfacePageAndTheConnectionLoss) {
    ports.connectResult = false;
    terminal->Connect();
    EXPECT_FALSE(terminal->Connected());
    Log stopRunWithNotice = stopRunSteps;
    stopRunWithNotice.insert(stopRunWithNotice.begin() + 3, "ConnLost on");
    // A failed connect records the connecting steps, the stop sequence with the notice, the
    // disconnected status, and finally switches the mode tab to page 4.
    EXPECT_EQ(log, Concat({connectingSteps, stopRunWithNotice, disconnectedStatus, {"ModeTab 4"}}));
    EXPECT_TRUE(window.notices[int(TNotice::ConnLost)]);
    EXPECT_TRUE(window.editTabEnabled);
    bool ok = true;
    // With no connection, a send reports failure through ok.
    terminal->SendFloat(5, 1, ok);
    EXPECT_FALSE(ok);

    ports.connectResult = true;
    terminal->Connect();
    EXPECT_TRUE(terminal->Connected());
    EXPECT_EQ(ports.connectCalls, 2);
    // A later successful connect clears the loss notice that the failed one set.
    EXPECT_FALSE(window.notices[int(TNotice::ConnLost)]);
}

TEST_F(TerminalTest, WhileConnectedTheTimersBlinkAliveAndDrainTheViews) {
    termView.active = true;
    console.active = true;
    terminal->Connect();
    EXPECT_EQ(window.statusCaption, "Verbunden");
    EXPECT_EQ(window.statusColor, clLime);
    EXPECT_TRUE(window.aliveVisible);
    EXPECT_FALSE(window.editTabEnabled);

    // Each timer is waited for: a busy machine may skip beats of one more than of the other.
    ASSERT_TRUE(WaitFor(
        [&] { return window.aliveColors.size() >= 3 && termView.flushes >= 5 && console.flushes >= 5; },
        10000));
    // The alive indicator alternates, starting from white.
    EXPECT_EQ(window.aliveColors[0], clWhite);
    EXPECT_EQ(window.aliveColors[1], clBlack);
    EXPECT_EQ(window.aliveColors[2], clWhite);

    terminal->Disconnect();
    EXPECT_EQ(window.statusCaption, "Getrennt");
    EXPECT_EQ(window.statusColor, clSilver);
    EXPECT_FALSE(window.aliveVisible);
    EXPECT_TRUE(window.editTabEnabled);
    // Counts are taken after Disconnect; if no toggle or flush follows within 600 ms, the timers
    // count as stopped.
    const std::size_t toggles = window.aliveColors.size();
    const int flushes = termView.flushes;
    EXPECT_FALSE(
        WaitFor([&] { return window.aliveColors.size() > toggles || termView.flushes > flushes; }, 600));
}

TEST_F(TerminalTest, ConnectWhileConnectedDoesNothing) {
    terminal->Connect();
    log.clear();
    terminal->Connect();
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(ports.connectCalls, 1);
}

TEST_F(TerminalTest, MonitorDisconnectsWhenTheLastPortIsLost) {
    terminal->Connect();
    ports.anyConnected = true; // another port is still open
    ports.lostOnce = true;
    const int checks = ports.checkCalls;
    // Three more monitor checks show that the monitor looked again after the loss and still kept
    // the connection.
    ASSERT_TRUE(WaitFor([&] { return ports.checkCalls > checks + 2; }));
    EXPECT_TRUE(terminal->Connected());

    ports.anyConnected = false;
    ports.lostOnce = true;
    // Once no port remains, the monitor disconnects by itself within the second allowed.
    EXPECT_TRUE(WaitFor([&] { return !terminal->Connected(); }, 1000));
    EXPECT_EQ(window.statusCaption, "Getrennt");
    EXPECT_TRUE(window.editTabEnabled);
}

// A receive thread keeps sending (as a forwarding element does) while the main thread
// disconnects: no frame may reach a port after the ports were closed.
TEST_F(TerminalTest, DisconnectEndsTransmittingBeforeThePortsClose) {
    terminal->Connect();
    std::atomic<bool> stop = false;
    std::thread sender([&] {
        bool ok = false;
        for (int i = 0; !stop; ++i) {
            terminal->SendFloat(3, i, ok);
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    });
    // Waits until the sender is clearly running, so that Disconnect races real traffic.
    ASSERT_TRUE(WaitFor([&] { return ports.SentCount() > 20; }));
    terminal->Disconnect();
    // Any frame counted after this point would be a send that got through after Disconnect
    // returned.
    const int sent = ports.SentCount();
    stop = true;
    sender.join();
    EXPECT_EQ(ports.sentAfterClose, 0);
    EXPECT_EQ(ports.SentCount(), sent);
    bool ok = true;
    terminal->SendFloat(3, 1, ok);
    EXPECT_FALSE(ok);
}

// A port that takes long over every frame (a peer that reads nothing) cannot hold up a
// disconnect: the transmit thread stops between two frames and drops the rest of the queue.
TEST_F(TerminalTest, DisconnectStopsTransmittingBetweenTwoFrames) {
    std::atomic<bool> inside{false};
    ports.onSend = [&] {
        inside = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
    };
    terminal->Connect();
    bool ok = false;
    for (int i = 0; i < 20; ++i)
        terminal->SendFloat(3, i, ok);
    // Disconnect starts only once the port is inside its first slow send, so the measured time
    // includes waiting for that frame.
    ASSERT_TRUE(WaitFor([&] { return inside.load(); }));
    const auto start = std::chrono::steady_clock::now();
    terminal->Disconnect();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1000));
    // At most two of the twenty queued frames may reach the port, so the rest must have been
    // dropped.
    EXPECT_LE(ports.SentCount(), 2);
}

} // namespace
