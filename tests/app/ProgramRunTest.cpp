#include "tests/support/ChildProcess.h"
#include "tests/support/HttpClient.h"
#include "tests/support/LoopbackPeer.h"
#include "tests/support/NameServer.h"
#include "tests/support/Prerequisite.h"
#include "tests/support/ProgramProcess.h"
#include "tests/support/TestWait.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <fstream>
#include <random>
#include <regex>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using Frames = std::vector<std::string>;
using testsupport::TProgram;

// The clocked output's channel: its frames come on their own time and are kept apart.
constexpr std::string_view ClockFrame = "#6F42;";
constexpr double ClockInterval = 0.2;

// The remote station: a plain TCP client that cuts what arrives into frames.
class Station {
public:
    bool Connect(int port) { return peer.Connect(port); }
    void Send(std::string_view bytes) { peer.Send(bytes); }

    // The next n frames other than the clock's, waiting at most the time given.
    Frames Next(std::size_t n, int timeoutMs = testsupport::ScaledMs(5000)) {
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

// A station on the project's TCP server port sends frames and gets the forwarded ones back.
TEST(ProgramRun, ProjectRunsConnectedAndForwardsOverTcpUntilTerminated) {
    const int port = loopback::FreePort();
    TProgram program(Project(port));
    ASSERT_TRUE(program.process.waitForStarted(5000));

    Station station;
    ASSERT_TRUE(testsupport::WaitFor([&] { return station.Connect(port); }, testsupport::ScaledMs(15000)))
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
    ASSERT_TRUE(station.ClockFrames(ticks, testsupport::ScaledMs(5000)));
    const auto& t = station.clockTimes;
    const double period = std::chrono::duration<double>(t[ticks - 1] - t[0]).count() / double(ticks - 1);
    EXPECT_GT(period, ClockInterval * 0.8);
    EXPECT_LT(period, ClockInterval * 2.5 * testsupport::TimeScale);
    EXPECT_LT(std::chrono::duration<double>(t[0] - connectedAt).count(),
              ClockInterval * 3 * testsupport::TimeScale);

    ASSERT_TRUE(program.EndsOn(SIGTERM, testsupport::ScaledMs(10000)));
    EXPECT_EQ(station.Next(1, 1000), Frames{}) << "nothing more, and the connection ends";
}

// An unattended start (a project with "-runmode -connect") whose settings file cannot be written,
// a folder lying in its place: nothing waits for a click, the project's port opens and frames flow.
TEST(ProgramRun, AnUnattendedStartConnectsThoughItsSettingsCannotBeSaved) {
    const int port = loopback::FreePort();
    TProgram program(Project(port), {.settingsWritable = false});
    ASSERT_TRUE(program.process.waitForStarted(5000));
    Station station;
    ASSERT_TRUE(testsupport::WaitFor([&] { return station.Connect(port); }, testsupport::ScaledMs(15000)))
        << "the project's TCP server did not open";
    station.Send("#1F10;");
    EXPECT_EQ(station.Next(1), Frames{"#2F10;"});
    EXPECT_TRUE(program.EndsOn(SIGTERM, testsupport::ScaledMs(5000)));
}

std::string ReadAll(const QString& path) {
    std::ifstream in(path.toStdString(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A project whose console record file and file recorder write to existing files outside its
// folder, started unattended: "-connect" counts as consent to empty them, so no question holds
// the start; nor does the box that its tray icon finds no tray. The port listens within 10 s and
// both files take what the station sends.
TEST(ProgramRun, AnUnattendedStartRecordsIntoFilesOutsideTheProjectFolder) {
    for (const QStringList& options :
         {QStringList{"-runmode", "-connect"}, QStringList{"-windowminimized", "-connect"}}) {
        SCOPED_TRACE(options.join(' ').toStdString());
        QTemporaryDir outside;
        const QString console = outside.filePath("console.txt");
        const QString rows = outside.filePath("rows.txt");
        std::ofstream(console.toStdString()) << "old console text\n";
        std::ofstream(rows.toStdString()) << "old rows\n";
        const int port = loopback::FreePort();
        const auto startedAt = Clock::now();
        TProgram program(
            "OVGENERAL\r\nversion \"V1.8\"\r\nconsoleRecActive true\r\nconsoleRecFile \"" +
                console.toStdString() + "\"\r\nOVTCPSERVER\r\ndisabled false\r\nip \"127.0.0.1\"\r\nport \"" +
                std::to_string(port) +
                "\"\r\nOVSHEET\r\nname \"Blatt 1\"\r\n"
                "OVFILEREC\r\nsource \"#1\"\r\nfile \"" +
                rows.toStdString() + "\"\r\nwriteBuffered false\r\nOVTrayIcon\r\ntrayMode true\r\n",
            {.options = options});
        ASSERT_TRUE(program.process.waitForStarted(5000));
        Station station;
        ASSERT_TRUE(testsupport::WaitFor([&] { return station.Connect(port); }, testsupport::ScaledMs(10000)))
            << "the project's TCP server did not open";
        EXPECT_LT(Clock::now() - startedAt, std::chrono::milliseconds(testsupport::ScaledMs(10000)));
        station.Send("#0SEins\\n;#1F5;#1F6;");
        // The start line, in the formats of the system's locale.
        const std::string header = "--- [^\n]+ ---\n";
        const std::regex consoleText(header + "Eins\n");
        const std::regex rowsText(header + "1 5\n2 6\n");
        EXPECT_TRUE(testsupport::WaitFor([&] { return std::regex_match(ReadAll(console), consoleText); }))
            << ReadAll(console);
        EXPECT_TRUE(testsupport::WaitFor([&] { return std::regex_match(ReadAll(rows), rowsText); }))
            << ReadAll(rows);
        EXPECT_TRUE(program.EndsOn(SIGTERM, testsupport::ScaledMs(5000)));
    }
}

// A forwarding element with its animation on, and a peer that streams at it: the window keeps
// one bar for it however fast frames come, so the main thread goes on at once (the clocked
// output, which it drives, keeps its beat) and the program ends promptly on SIGTERM.
TEST(ProgramRun, AFrameBurstAtAnAnimatedForwardLeavesTheProgramResponsive) {
    const int port = loopback::FreePort();
    TProgram program("OVGENERAL\r\nversion \"V1.8\"\r\n"
                     "OVTCPSERVER\r\ndisabled false\r\nip \"127.0.0.1\"\r\nport \"" +
                     std::to_string(port) +
                     "\"\r\nOVSHEET\r\nname \"Blatt 1\"\r\n"
                     "OVINOUT\r\ninSource \"#1\"\r\noutSource \"#2\"\r\nshowAnim true\r\n"
                     "OVCLOCK\r\ninSource \"42\"\r\noutSource \"#6\"\r\ninterval 0,2\r\n");
    ASSERT_TRUE(program.process.waitForStarted(5000));
    Station station;
    ASSERT_TRUE(testsupport::WaitFor([&] { return station.Connect(port); }, testsupport::ScaledMs(15000)))
        << "the project's TCP server did not open";
    ASSERT_TRUE(station.ClockFrames(1, testsupport::ScaledMs(5000)));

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
    EXPECT_TRUE(station.ClockFrames(before + 3, testsupport::ScaledMs(2000)))
        << "the main thread did not go on";
    const auto stop = Clock::now();
    EXPECT_TRUE(program.EndsOn(SIGTERM, testsupport::ScaledMs(2000)));
    EXPECT_LT(Clock::now() - stop, std::chrono::milliseconds(testsupport::ScaledMs(2000)));
}

// SIGTERM while a project too large to open loads: the close goes ahead at once, the load stops,
// and the refusal that would follow waits for nobody; the program ends promptly.
TEST(ProgramRun, ASignalWhileAProjectLoadsEndsTheProgramPromptly) {
    std::string project = "OVSHEET\r\nname \"Blatt 1\"\r\n";
    for (int i = 0; i <= 2000; ++i)
        project += "OVLED\r\nsource \"#1\"\r\n";
    TProgram program(project, {.options = {"-runmode"}});
    ASSERT_TRUE(program.process.waitForStarted(5000));
    // At once: the signal is taken up by the first pass of the event loop, which the load makes.
    ASSERT_TRUE(testsupport::WaitFor([&] { return program.Catches(SIGTERM); }, testsupport::ScaledMs(10000)));
    const auto stop = Clock::now();
    EXPECT_TRUE(program.EndsOn(SIGTERM, testsupport::ScaledMs(5000))) << "the program did not end";
    EXPECT_LT(Clock::now() - stop, std::chrono::milliseconds(testsupport::ScaledMs(3000)));
}

// An HTTP polling port naming a host whose name server never answers, beside a TCP server port:
// the HTTP port's connect gives up after its second, the program runs on the TCP port, and
// neither that lookup nor any other holds the close, so SIGTERM ends the program within 2 s.
// The program sees a resolver file of its own in a private mount namespace, naming a silent
// name server on a loopback address of this test's.
TEST(ProgramRun, ANameServerThatNeverAnswersHoldsNoClose) {
    QProcess probe;
    testsupport::EndWithTest(probe);
    probe.start("unshare", {"-m", "true"});
    if (!probe.waitForFinished(5000) || probe.exitStatus() != QProcess::NormalExit || probe.exitCode() != 0)
        PREREQUISITE_MISSING() << "a private mount namespace needs root";
    std::mt19937 random(std::random_device{}());
    const std::string ip = "127." + std::to_string(1 + random() % 250) + "." +
                           std::to_string(random() % 250) + "." + std::to_string(1 + random() % 250);
    loopback::TNameServer names(ip, 53);
    if (!names.Bound()) PREREQUISITE_MISSING() << "cannot listen on " << ip << ":53";
    QTemporaryDir folder;
    const QString resolver = folder.filePath("resolv.conf");
    std::ofstream(resolver.toStdString()) << "nameserver " << ip << "\n";

    const int port = loopback::FreePort();
    TProgram program("OVGENERAL\r\nversion \"V1.8\"\r\n"
                     "OVURLPORT\r\ndisabled false\r\nurl \"http://station.test/io\"\r\n"
                     "OVTCPSERVER\r\ndisabled false\r\nip \"127.0.0.1\"\r\nport \"" +
                         std::to_string(port) + "\"\r\nOVSHEET\r\nname \"Blatt 1\"\r\n",
                     {.launcher = {"unshare", "-m", "sh", "-c",
                                   "mount --bind \"$0\" /etc/resolv.conf && exec \"$@\"", resolver}});
    ASSERT_TRUE(program.process.waitForStarted(5000));
    ASSERT_TRUE(testsupport::WaitFor([&] { return names.Queries() > 0; }, testsupport::ScaledMs(15000)))
        << "the program asked no name";
    // The TCP port opens after the HTTP port's connect is over.
    Station station;
    ASSERT_TRUE(testsupport::WaitFor([&] { return station.Connect(port); }, testsupport::ScaledMs(5000)));
    const auto stop = Clock::now();
    EXPECT_TRUE(program.EndsOn(SIGTERM, testsupport::ScaledMs(5000))) << "the program did not end";
    EXPECT_LT(Clock::now() - stop, std::chrono::milliseconds(testsupport::ScaledMs(2000)));
}

// Four numeric displays of 9000 x 9000 that a station changes every half second, served to a page
// that polls: SIGTERM ends the program within 2 s, whatever is being drawn or encoded for it.
TEST(ProgramRun, ASignalWhileFourHugeInstrumentsAreServedEndsTheProgramWithinTwoSeconds) {
    const int port = loopback::FreePort();
    const int web = loopback::FreePort();
    std::string project = "OVGENERAL\r\nversion \"V1.8\"\r\n"
                          "OVTCPSERVER\r\ndisabled false\r\nip \"127.0.0.1\"\r\nport \"" +
                          std::to_string(port) +
                          "\"\r\nOVWEBVISU\r\ndisabled false\r\nip \"127.0.0.1\"\r\nport \"" +
                          std::to_string(web) + "\"\r\nrefresh 100\r\nOVSHEET\r\nname \"Blatt 1\"\r\n";
    for (int i = 0; i < 4; ++i)
        project += "OVNUMERICDISP\r\nsource \"#1\"\r\nposition x=" + std::to_string(40 * i) +
                   " y=" + std::to_string(30 * i) + "\r\nsize x=9000 y=9000\r\n";
    TProgram program(project);
    ASSERT_TRUE(program.process.waitForStarted(5000));
    loopback::TPeer station;
    ASSERT_TRUE(testsupport::WaitFor([&] { return station.Connect(port); }, testsupport::ScaledMs(30000)))
        << "the project's TCP server did not open";

    // The page: lays itself out, polls every 100 ms and fetches what the poll names.
    std::atomic<bool> stop{false};
    std::atomic<int> hugeFetched{0};
    std::thread page([&] {
        const auto Json = [&](const std::string& uri) { return httpclient::Json(httpclient::Get(web, uri)); };
        std::string client;
        while (!stop) {
            if (client.empty()) client = std::to_string(qint64(Json("/layout")["c"].toDouble()));
            const QJsonObject poll = Json("/poll?c=" + client);
            if (poll["k"].toInt() == 0 || poll["x"].toInt() == 1) client.clear();
            for (const QJsonValue& index : poll["d"].toArray())
                if (httpclient::Get(web, "/img/" + std::to_string(index.toInt()) + "?c=" + client).Status() ==
                        200 &&
                    index.toInt() >= 1)
                    ++hugeFetched;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    });
    // The station changes the displays every half second until the page has a picture of one,
    // and once more, so that new pictures are under way.
    const auto deadline = Clock::now() + std::chrono::milliseconds(testsupport::ScaledMs(60000));
    for (int value = 1; hugeFetched == 0 && Clock::now() < deadline; ++value) {
        station.Send("#1F" + std::to_string(value) + ";");
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
    }
    const bool served = hugeFetched > 0;
    station.Send("#1F0;");
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    const auto signalled = Clock::now();
    const bool ended = program.EndsOn(SIGTERM, testsupport::ScaledMs(10000));
    const auto took = Clock::now() - signalled;
    stop = true;
    page.join();
    EXPECT_TRUE(served) << "no picture of a large display was served";
    EXPECT_TRUE(ended) << "the program did not end";
    EXPECT_LT(took, std::chrono::milliseconds(testsupport::ScaledMs(2000)));
}

} // namespace
