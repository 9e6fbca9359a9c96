#include "tests/support/SystemSetting.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/Prerequisite.h"
#include "tests/support/TestWait.h"

#include <QProcess>
#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <string>
#include <unistd.h>

// Tests that change a system-wide setting (fs.protected_symlinks, fs.protected_regular) leave it as
// they found it, also beside other runs of themselves and after a run killed while it held the
// setting. The runs are the helper's holds on the setting, each in a process of its own, as test
// programs running side by side are.

namespace {

const std::string Setting = "/proc/sys/fs/protected_symlinks";

std::string Value() {
    std::string value;
    std::ifstream(Setting) >> value;
    return value;
}

void Start(QProcess& run, const std::string& value) {
    testsupport::EndWithTest(run);
    run.start(QStringLiteral(ORVELAN_BINARY_DIR "/orvelan_other_user"),
              {"setting", "fs.protected_symlinks", QString::fromStdString(value)});
}

bool Says(QProcess& run, const char* line) {
    run.waitForReadyRead(10);
    return run.canReadLine() && run.readLine() == line;
}

// Whether the run waits for the lock another run holds on the setting.
bool Waiting(const QProcess& run) {
    std::ifstream locks("/proc/locks");
    const std::string waiter = "-> FLOCK  ADVISORY  WRITE " + std::to_string(run.processId()) + " ";
    for (std::string line; std::getline(locks, line);)
        if (line.find(waiter) != std::string::npos) return true;
    return false;
}

// Ends the run's hold: it sets the setting back and ends.
void End(QProcess& run) {
    run.closeWriteChannel();
    EXPECT_TRUE(run.waitForFinished(60000));
    EXPECT_EQ(run.exitCode(), 0);
}

// Three runs, the second and the third started while the first holds the setting: each finds the
// setting as the system has it, and the last leaves it so. After a run killed while it held the
// setting changed, the next run finds the value the killed one found, and sets that back. Other
// tests holding the setting meanwhile take their turns too.
TEST(SystemSetting, RunsBesideEachOtherAndAfterAKilledOneLeaveTheSettingAsTheyFoundIt) {
    if (::geteuid() != 0) PREREQUISITE_MISSING() << "changing a system setting needs root";
    const std::string before = testsupport::SystemSetting::Settled("fs.protected_symlinks");
    const std::string changed = before == "1" ? "0" : "1";

    QProcess first, second, third;
    Start(first, changed);
    ASSERT_TRUE(testsupport::WaitFor([&] { return Says(first, "held\n"); }, 60000));
    EXPECT_EQ(Value(), changed);
    Start(second, changed);
    Start(third, changed);
    bool secondHeld = false, thirdHeld = false;
    ASSERT_TRUE(testsupport::WaitFor(
        [&] {
            secondHeld = secondHeld || Says(second, "held\n");
            thirdHeld = thirdHeld || Says(third, "held\n");
            return (secondHeld || Waiting(second)) && (thirdHeld || Waiting(third));
        },
        60000));
    End(first);
    for (int ended = 0; ended < 2; ++ended) {
        ASSERT_TRUE(testsupport::WaitFor(
            [&] {
                secondHeld = secondHeld || Says(second, "held\n");
                thirdHeld = thirdHeld || Says(third, "held\n");
                return (secondHeld && second.state() == QProcess::Running) ||
                       (thirdHeld && third.state() == QProcess::Running);
            },
            60000));
        EXPECT_EQ(Value(), changed);
        End(secondHeld && second.state() == QProcess::Running ? second : third);
    }
    EXPECT_EQ(testsupport::SystemSetting::Settled("fs.protected_symlinks"), before);

    QProcess killed;
    Start(killed, changed);
    ASSERT_TRUE(testsupport::WaitFor([&] { return Says(killed, "held\n"); }, 60000));
    ASSERT_EQ(::kill(pid_t(killed.processId()), SIGKILL), 0);
    ASSERT_TRUE(killed.waitForFinished(60000));
    QProcess next;
    Start(next, changed);
    ASSERT_TRUE(testsupport::WaitFor([&] { return Says(next, "held\n"); }, 60000));
    End(next);
    EXPECT_EQ(testsupport::SystemSetting::Settled("fs.protected_symlinks"), before);
}

} // namespace
