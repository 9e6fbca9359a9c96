#include "channels/uNotifyFlags.h"
#include "instruments/uOVFileRec.h"
#include "interfaces/uInterfaceSheet.h"
#include "interfaces/uTCPConnectionPort.h"
#include "interfaces/uWebVisuPort.h"
#include "persistence/uFileHandling.h"
#include "tests/support/LoopbackPeer.h"
#include "tests/support/LoopbackServer.h"
#include "tests/workspace/DialogTestTools.h"
#include "tests/workspace/MainWindowFixture.h"
#include "webvisu/uLCLGUIServer.h"
#include "workspace/uCmdArgs.h"
#include "workspace/uWebvisuWarning.h"

#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <regex>
#include <thread>

namespace {

using mwtest::DuringDialog;
using mwtest::Manager;
using mwtest::Shown;

// While it lives, any dialog that opens fails the test and is ended.
class NoDialog {
public:
    NoDialog() {
        watch.setInterval(1);
        QObject::connect(&watch, &QTimer::timeout, [] {
            if (Manager().ModalDepth() == 0) return;
            ADD_FAILURE() << "a dialog opened";
            Manager().CloseCurrent();
        });
        watch.start();
    }

private:
    QTimer watch;
};

class WebVisuWindowTest : public mwtest::MainWindowTest {
protected:
    void TearDown() override {
        MainWindowTest::TearDown();
        TWebVisuPort::ConsentGiven = false;
    }

    // A web port as a loaded project makes it: without the notice.
    static TWebVisuPort* LoadedWebPort() {
        TWebVisuPort* web = TWebVisuPort::PortCreate();
        web->ip = "127.0.0.1";
        web->port = std::to_string(loopback::FreePort());
        return web;
    }
    static bool ConnLostShown() { return MainForm->LabelNotifyConnLost->isEnabled(); }
};

// The ribbon's button beside the other interface buttons: the notice each time, a port after OK,
// never a second one, and nothing at all while connected.
TEST_F(WebVisuWindowTest, AddingTheInterfaceShowsTheNoticeEachTimeAndMakesOnlyOne) {
    PressModeTab(miInterface);
    ASSERT_TRUE(MainForm->BitBtnWebVisu->isVisible());
    EXPECT_EQ(MainForm->BitBtnWebVisu->parentWidget(), MainForm->BitBtnURL->parentWidget());
    EXPECT_EQ(MainForm->BitBtnWebVisu->x(), MainForm->BitBtnURL->geometry().right() + 5);
    struct Case {
        const char* way;
        std::function<void()> end;
        int ports;
    } cases[] = {
        {"Escape", [] { QTest::keyClick(Manager().OKButton, Qt::Key_Escape); }, 0},
        {"OK", [] { Click(Manager().OKButton); }, 1},
        {"OK again", [] { Click(Manager().OKButton); }, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.way);
        bool shown = false;
        DuringDialog during([&] {
            shown = Shown(*DlgWebvisuWarning->Item);
            EXPECT_EQ(Manager().TitleLabel->text(), "Netzwerksicherheit");
            EXPECT_FALSE(Manager().CancelButton->isVisible());
            c.end();
        });
        Click(MainForm->BitBtnWebVisu);
        EXPECT_TRUE(shown);
        EXPECT_EQ(PortList.Count(), c.ports);
        EXPECT_EQ(PortBoxList.size(), std::size_t(c.ports));
        EXPECT_EQ(TWebVisuPort::ConsentGiven, c.ports == 1);
    }
    ASSERT_NE(dynamic_cast<TWebVisuPort*>(PortList[0]), nullptr);

    // Deleted, it can be added again; while connected the button does nothing.
    PortBoxList[0]->Select();
    DeleteSelectedPort();
    ASSERT_EQ(PortList.Count(), 0);
    Terminal->Connect();
    ASSERT_TRUE(Terminal->Connected());
    {
        NoDialog none;
        Click(MainForm->BitBtnWebVisu);
    }
    EXPECT_EQ(PortList.Count(), 0);
    Terminal->Disconnect();
    DuringDialog ok([] { Click(Manager().OKButton); });
    Click(MainForm->BitBtnWebVisu);
    EXPECT_EQ(PortList.Count(), 1);
}

// Cancel keeps the web port closed, which is a failed port: alone it fails the connect, beside a
// port that opens the program connects without it; either way the loss notice says so.
TEST_F(WebVisuWindowTest, CancelOnTheNoticeCountsAsAFailedPort) {
    for (const bool withServer : {false, true}) {
        SCOPED_TRACE(withServer ? "beside a TCP server" : "alone");
        TWebVisuPort* web = LoadedWebPort();
        if (withServer) testsupport::LoopbackServer(loopback::FreePort());
        DuringDialog cancel([] {
            EXPECT_TRUE(Shown(*DlgWebvisuWarning->Item));
            EXPECT_EQ(Manager().CancelButton->text(), "Abbrechen");
            Click(Manager().CancelButton);
        });
        Click(MainForm->ButtonConnect);
        EXPECT_FALSE(DlgWebvisuWarning->Item->ShowCancel) << "adding shows OK only again";
        EXPECT_FALSE(web->Connected);
        EXPECT_EQ(Terminal->Connected(), withServer);
        EXPECT_EQ(MainForm->StatusLabel->text(), withServer ? "Verbunden" : "Getrennt");
        EXPECT_EQ(MainForm->TabBar->Tab(miEdit)->isEnabled(), !withServer);
        if (!withServer) {
            EXPECT_EQ(MainForm->TabBar->Selected(), miInterface);
        }
        // Connected, the notice shows at the next heartbeat.
        EXPECT_TRUE(testsupport::WaitFor([] { return ConnLostShown(); }));
        EXPECT_FALSE(MainForm->LabelWebVisu->isVisible());
        Terminal->Disconnect();
        TFileHandling::New();
    }
}

// OK serves the web port; while it serves, the marker beside the connection status names its
// address.
TEST_F(WebVisuWindowTest, ALoadedInterfaceAsksAtItsFirstServingAndTheStatusShowsItsAddress) {
    TWebVisuPort* web = LoadedWebPort();
    EXPECT_FALSE(MainForm->LabelWebVisu->isVisible());

    DuringDialog ok([] {
        EXPECT_TRUE(Shown(*DlgWebvisuWarning->Item));
        EXPECT_TRUE(Manager().CancelButton->isVisible());
        Click(Manager().OKButton);
    });
    Click(MainForm->ButtonConnect);
    ASSERT_TRUE(web->Connected);
    const QLabel* marker = MainForm->LabelWebVisu;
    EXPECT_TRUE(marker->isVisible());
    EXPECT_EQ(marker->text().toStdString(), "WebVisu 127.0.0.1:" + web->port);
    const QWidget* lastTab = MainForm->TabBar->Tab(miInterface);
    EXPECT_LT(marker->geometry().right(), MainForm->StatusLabel->x());
    EXPECT_GT(marker->x(), lastTab->mapTo(MainForm->Menue, QPoint(lastTab->width(), 0)).x())
        << "the marker lies over the free end of the mode tab strip";

    Click(MainForm->ButtonDisconnect);
    EXPECT_FALSE(marker->isVisible());
    NoDialog none;
    Click(MainForm->ButtonConnect);
    EXPECT_TRUE(web->Connected) << "the notice is asked once a run";
}

// A TCP client port before a web visualisation port, and a recorder: the notice at connect comes
// before any port opens, so nothing piles up while it waits. The station, which sends as soon as
// it is connected, is let in only after OK; the recorder then has every row, timed from its start.
TEST_F(WebVisuWindowTest, TheNoticeComesBeforeAnyPortOpensAndTheRecorderMissesNothing) {
    constexpr int Rows = 100;
    QTemporaryDir dir;
    const std::string file = dir.filePath("rec.txt").toStdString();
    const int port = loopback::FreePort();
    loopback::TListener listener;
    ASSERT_TRUE(listener.Listen(port));
    TTCPConnection* client = TTCPConnection::PortCreate();
    client->port = std::to_string(loopback::FreePort());
    client->clientPort = std::to_string(port);
    LoadedWebPort();
    TOVFileRec* recorder = TOVFileRec::ElemCreate();
    recorder->SetSource("#1");
    recorder->SetTimestamp(true);
    recorder->SetFile(file);

    std::atomic<bool> stationIn{false};
    std::atomic<bool> allButLastRecorded{false};
    loopback::TPeer station;
    std::jthread stationThread([&](std::stop_token stop) {
        loopback::TPeer peer = listener.Accept(10000);
        if (!peer.IsOpen()) return;
        stationIn = true;
        for (int v = 1; v < Rows; ++v) {
            peer.Send("#1F" + std::to_string(v) + ";");
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        // The last row a second after the others are recorded, however slowly they came in.
        while (!allButLastRecorded && !stop.stop_requested())
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        std::this_thread::sleep_for(std::chrono::seconds(1));
        peer.Send("#1F" + std::to_string(Rows) + ";");
        station = std::move(peer);
    });
    DuringDialog ok([&] {
        EXPECT_TRUE(Shown(*DlgWebvisuWarning->Item));
        // The user reads the notice a while.
        QTest::qWait(500);
        EXPECT_FALSE(stationIn) << "a port opened before the notice was answered";
        Click(Manager().OKButton);
    });
    MainForm->TabBar->SelectTab(miRun);
    const auto connectedAt = std::chrono::steady_clock::now();
    Click(MainForm->ButtonConnect);
    ASSERT_TRUE(Terminal->Connected());
    EXPECT_TRUE(testsupport::WaitFor(
        [&] {
            if (recorder->Value() == Rows - 1) allButLastRecorded = true;
            return recorder->Value() == Rows;
        },
        10000));
    stationThread.request_stop();
    stationThread.join();
    Click(MainForm->ButtonDisconnect);
    const double sinceConnect =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - connectedAt).count();
    EXPECT_FALSE(MainForm->LabelNotifyRecvLoss->isEnabled());

    std::ifstream in(file);
    std::string line;
    std::getline(in, line);
    EXPECT_TRUE(line.starts_with("--- ")) << line;
    std::vector<double> times;
    for (int n = 1; std::getline(in, line); ++n) {
        std::smatch m;
        ASSERT_TRUE(std::regex_match(line, m, std::regex(R"((\d+) (\d+)[.,](\d\d) (\d+))"))) << line;
        EXPECT_EQ(m[1].str(), std::to_string(n));
        EXPECT_EQ(m[4].str(), std::to_string(n)) << "a row lost";
        times.push_back(std::stod(m[2].str() + "." + m[3].str()));
    }
    ASSERT_EQ(times.size(), std::size_t(Rows));
    EXPECT_TRUE(std::is_sorted(times.begin(), times.end()));
    EXPECT_LT(times.front(), 1) << "the first value came at the recorder's start";
    EXPECT_GE(times.back() - times.front(), 0.99) << "the station's last row came a second later";
    EXPECT_LE(times.back(), sinceConnect);
    TFileHandling::New();
}

TEST_F(WebVisuWindowTest, StartingWithConnectCountsAsConsent) {
    QTemporaryDir dir;
    const int port = loopback::FreePort();
    const std::string project = dir.filePath("web.visu").toStdString();
    std::ofstream(project, std::ios::binary)
        << "OVWEBVISU\r\nip \"127.0.0.1\"\r\nport \"" << port << "\"\r\nOVSHEET\r\nname \"Halle\"\r\n";
    NoDialog none;
    TCmdArgs::Proceed({project, "-connect"});
    EXPECT_TRUE(Terminal->Connected());
    ASSERT_EQ(PortList.Count(), 1);
    EXPECT_TRUE(PortList[0]->Connected);
    EXPECT_EQ(GUIServer->ListeningPort(), port);
    EXPECT_TRUE(MainForm->LabelWebVisu->isVisible());
    Terminal->Disconnect();
    TFileHandling::New();
}

} // namespace
