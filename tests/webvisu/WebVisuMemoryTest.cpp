#include "LayoutFlood.h"
#include "NonReadingClients.h"
#include "ResettingClients.h"
#include "WatchingPage.h"
#include "tests/support/LoopbackPeer.h"
#include "tests/support/ProgramProcess.h"
#include "tests/support/TestWait.h"

#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <utility>

namespace {

using testsupport::ScaledMs;
using testsupport::WaitFor;

// The picture instrument's picture: noise of 1408 x 1408 pixels, whose PNG takes about 6.9 MB.
constexpr int LargeSide = 1408;
// Served after the sheet (0) and the display (1).
constexpr int LargeIndex = 2;
constexpr int AttackMs = 4000;
// Readings of the program's memory this far apart tell whether it still grows.
constexpr auto SettleMs = std::chrono::milliseconds(500);

// The resident memory of the process, in bytes.
std::int64_t Resident(qint64 pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string word; status >> word;)
        if (word == "VmRSS:") {
            std::int64_t kilobytes = 0;
            status >> kilobytes;
            return kilobytes * 1024;
        }
    return 0;
}

std::string NoisePicture(const QTemporaryDir& folder) {
    QImage noise(LargeSide, LargeSide, QImage::Format_RGB32);
    std::mt19937 random(1);
    for (int row = 0; row < LargeSide; ++row) {
        auto* line = reinterpret_cast<quint32*>(noise.scanLine(row));
        for (int column = 0; column < LargeSide; ++column)
            line[column] = 0xFF000000u | (quint32(random()) & 0xFFFFFFu);
    }
    const QString path = folder.filePath("noise.png");
    noise.save(path, "PNG");
    return path.toStdString();
}

// The program run as a user runs it, serving a display and a large picture instrument to a page
// that watches: after each attack on its web server, its resident memory returns near what it took
// before the first.
TEST(WebVisuMemory, AfterEachAttackTheProgramsMemoryReturnsNearItsStart) {
    QTemporaryDir pictures;
    const int stationPort = loopback::FreePort();
    const int web = loopback::FreePort();
    const std::string project =
        "OVGENERAL\r\nversion \"V1.8\"\r\n"
        "OVTCPSERVER\r\ndisabled false\r\nip \"127.0.0.1\"\r\nport \"" +
        std::to_string(stationPort) + "\"\r\nOVWEBVISU\r\ndisabled false\r\nip \"127.0.0.1\"\r\nport \"" +
        std::to_string(web) +
        "\"\r\nOVSHEET\r\nname \"Blatt 1\"\r\n"
        "OVNUMERICDISP\r\nsource \"#1\"\r\nposition x=10 y=10\r\nsize x=200 y=100\r\n"
        "OVPICTURE\r\nsource \"1\"\r\nviewMode orig\r\nposition x=10 y=120\r\nsize x=" +
        std::to_string(LargeSide) + " y=" + std::to_string(LargeSide) + "\r\npicQty 1\r\npicFile1 \"" +
        NoisePicture(pictures) + "\"\r\n";
    testsupport::TProgram program(project);
    ASSERT_TRUE(program.process.waitForStarted(5000));
    const qint64 pid = program.process.processId();
    loopback::TPeer station;
    ASSERT_TRUE(WaitFor([&] { return station.Connect(stationPort); }, ScaledMs(30000)))
        << "the project's TCP server did not open";

    webtest::WatchingPage page(web, -1);
    ASSERT_TRUE(WaitFor([&] { return page.Fetched(LargeIndex) >= 1; }, ScaledMs(60000)))
        << "the page did not get the large picture";
    // The program as it serves the page, once what starting took has settled: its memory no
    // longer grows.
    std::int64_t start = Resident(pid);
    auto readAt = std::chrono::steady_clock::now();
    ASSERT_TRUE(WaitFor(
        [&] {
            if (std::chrono::steady_clock::now() - readAt < SettleMs) return false;
            const std::int64_t before = std::exchange(start, Resident(pid));
            readAt = std::chrono::steady_clock::now();
            return start <= before;
        },
        ScaledMs(30000)))
        << "the program's memory kept growing";
    RecordProperty("startMiB", int(start >> 20));

    const std::string large = "/img/" + std::to_string(LargeIndex);
    struct TAttack {
        const char* name;
        bool nonReaders, resetting, layouts;
    } attacks[] = {{"non-readers of the large picture", true, false, false},
                   {"resets after their request", false, true, false},
                   {"a flood of layouts", false, false, true},
                   {"all together", true, true, true}};
    for (std::size_t a = 0; a < std::size(attacks); ++a) {
        const TAttack& attack = attacks[a];
        SCOPED_TRACE(attack.name);
        std::int64_t most = 0;
        {
            std::unique_ptr<webtest::NonReadingClients> nonReaders;
            std::unique_ptr<webtest::ResettingClients> resetting;
            std::unique_ptr<webtest::LayoutFlood> layouts;
            if (attack.nonReaders)
                nonReaders = std::make_unique<webtest::NonReadingClients>(web, 32, 2000, large, 4096);
            if (attack.resetting) resetting = std::make_unique<webtest::ResettingClients>(web, 1300, large);
            if (attack.layouts) layouts = std::make_unique<webtest::LayoutFlood>(web, 2, 1500);
            // A server that chokes on the attack keeps it from getting under way.
            EXPECT_TRUE(WaitFor(
                [&] {
                    most = std::max(most, Resident(pid));
                    return (!nonReaders || nonReaders->Connections() >= 32) &&
                           (!resetting || resetting->Connections() >= 1300) &&
                           (!layouts || layouts->Layouts() >= 1500);
                },
                ScaledMs(10000)))
                << "the attack did not get under way";
            const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(AttackMs);
            while (std::chrono::steady_clock::now() < end) {
                most = std::max(most, Resident(pid));
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            }
        }
        // The attackers' connections are closed now; what the program held for them goes.
        const std::int64_t allowed = start + start / 5;
        std::int64_t now = 0;
        EXPECT_TRUE(WaitFor(
            [&] {
                now = Resident(pid);
                return now <= allowed;
            },
            ScaledMs(10000)))
            << "started at " << (start >> 20) << " MiB, at most " << (most >> 20)
            << " MiB in the attack, now " << (now >> 20) << " MiB";
        RecordProperty("duringAttack" + std::to_string(a) + "MiB", int(most >> 20));
        RecordProperty("afterAttack" + std::to_string(a) + "MiB", int(now >> 20));
    }
    EXPECT_TRUE(program.EndsOn(SIGTERM, ScaledMs(10000))) << "the program did not end";
}

} // namespace
