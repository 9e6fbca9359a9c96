#include "MainWindowFixture.h"
#include "channels/uNumConvert.h"
#include "interfaces/uComPort.h"
#include "interfaces/uFramePortSettingsCOMPort.h"
#include "interfaces/uFramePortSettingsTCPConn.h"
#include "interfaces/uFramePortSettingsTCPServ.h"
#include "interfaces/uFramePortSettingsUDPPort.h"
#include "interfaces/uFramePortSettingsURLPort.h"
#include "interfaces/uFramePortSettingsWebVisu.h"
#include "interfaces/uInterfaceSheet.h"
#include "interfaces/uTCPConnectionPort.h"
#include "interfaces/uTCPServerPort.h"
#include "interfaces/uUDPPort.h"
#include "interfaces/uURLPort.h"
#include "interfaces/uWebVisuPort.h"
#include "interfaces/uWebVisuSettings.h"
#include "persistence/uFileHandling.h"
#include "persistence/uFileLoader.h"
#include "platform/uSerialPorts.h"
#include "tests/support/HTTPStation.h"
#include "tests/support/HttpClient.h"
#include "tests/support/LoopbackPeer.h"
#include "tests/workspace/DialogTestTools.h"
#include "webvisu/uLCLGUIServer.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableWidget>

#include <fstream>

namespace {

using mwtest::MainWindowTest;
using testsupport::WaitFor;

class InterfacePageTest : public MainWindowTest {
protected:
    void SetUp() override {
        PressModeTab(miInterface);
        ASSERT_TRUE(InterfaceSheet->isVisible());
    }
    void TearDown() override {
        SetUserDecimalMark(decimalMark);
        TFileLoad::ProjectFile.clear();
        MainWindowTest::TearDown();
        TWebVisuPort::ConsentGiven = false;
    }

    static TPortBox* Tile(int i) { return PortBoxList.at(std::size_t(i)); }
    template <class Page> static Page& PageOf(TPortKind kind) {
        return *static_cast<Page*>(InterfaceSheet->SettingsFrameList[std::size_t(kind)]);
    }
    static bool SettingsShown() { return InterfaceSheet->NotebookPorts->isVisible(); }
    // Clicks the tile and expects its settings on the page.
    static void Open(TPortBox* tile) {
        Click(tile);
        ASSERT_TRUE(SettingsShown());
        ASSERT_EQ(InterfaceSheet->NotebookPorts->currentIndex(), tile->PageIndex);
    }
    // Types the text in place of the field's and finishes with Enter.
    static void Enter(QLineEdit* edit, const QString& text) {
        edit->setFocus();
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Backspace);
        QTest::keyClicks(edit, text);
        QTest::keyClick(edit, Qt::Key_Return);
    }
    static void Enter(QComboBox* combo, const QString& text) { Enter(combo->lineEdit(), text); }
    // Picks the item of a list with the keyboard, as a user does.
    static void Choose(QComboBox* list, int index) {
        list->setFocus();
        QTest::keyClick(list, Qt::Key_Home);
        for (int i = 0; i < index; ++i)
            QTest::keyClick(list, Qt::Key_Down);
        ASSERT_EQ(list->currentIndex(), index);
    }

    // The key lines of the nth section with the tag in the project saved now.
    std::vector<std::string> SavedSection(const std::string& tag, int nth = 0) {
        TFileLoad::ProjectFile = dir.filePath("page.visu").toStdString();
        bool ok = false;
        TFileLoad::SaveProject(ok);
        EXPECT_TRUE(ok);
        std::ifstream file(TFileLoad::ProjectFile, std::ios::binary);
        std::vector<std::string> section;
        bool inside = false;
        for (std::string line; std::getline(file, line);) {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            if (TFLSet::IsTagLine(line)) {
                if (inside) break;
                inside = line == tag && nth-- == 0;
                continue;
            }
            if (inside) section.push_back(line);
        }
        return section;
    }

    QTemporaryDir dir;
    const char decimalMark = UserDecimalMark();
};

TEST_F(InterfacePageTest, TilesFormAColumnThatClosesWhenOneIsDeleted) {
    EXPECT_EQ(InterfaceSheet->Frame->height(), 1) << "no port, no band";
    Click(MainForm->BitBtnTCPServ);
    Click(MainForm->BitBtnUDP);
    Click(MainForm->BitBtnCom);
    ASSERT_EQ(PortBoxList.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(Tile(i)->y(), 1 + 56 * i);
        EXPECT_EQ(Tile(i)->height(), 55);
        EXPECT_EQ(Tile(i)->Port, PortList[i]);
    }
    EXPECT_EQ(InterfaceSheet->Frame->height(), 169);
    EXPECT_EQ(Tile(0)->CaptionLabel->text(), "IP/TCP Server");
    EXPECT_EQ(Tile(1)->CaptionLabel->text(), "IP/UDP Socket");
    EXPECT_EQ(Tile(2)->CaptionLabel->text(), "Serielle Schnittstelle");

    // Delete on the middle tile, after the key event is over.
    TOVPort* third = PortList[2];
    Open(Tile(1));
    QTest::keyClick(Tile(1), Qt::Key_Delete);
    ASSERT_TRUE(WaitFor([] { return PortList.Count() == 2; }));
    EXPECT_EQ(PortList[1], third);
    EXPECT_EQ(Tile(1)->y(), 57);
    EXPECT_EQ(InterfaceSheet->Frame->height(), 113);
    EXPECT_FALSE(SettingsShown());
    EXPECT_EQ(SelectedPortBox, nullptr);

    // The ribbon's delete needs a selected tile and a disconnected program.
    Click(MainForm->BitBtnEntf);
    EXPECT_EQ(PortList.Count(), 2);
    static_cast<TTCPServer*>(PortList[0])->ip = "127.0.0.1";
    static_cast<TTCPServer*>(PortList[0])->port = std::to_string(loopback::FreePort());
    PortList[1]->SetDisabled(true);
    Open(Tile(0));
    Terminal->Connect();
    ASSERT_TRUE(Terminal->Connected());
    Click(MainForm->BitBtnEntf);
    EXPECT_EQ(PortList.Count(), 2);
    Terminal->Disconnect();
    Click(MainForm->BitBtnEntf);
    Open(Tile(0));
    Click(MainForm->BitBtnEntf);
    EXPECT_EQ(PortList.Count(), 0);
    EXPECT_EQ(InterfaceSheet->Frame->height(), 1);
}

TEST_F(InterfacePageTest, ClickingTheBackgroundOrATileWhileConnectedShowsNoSettings) {
    Click(MainForm->BitBtnTCPServ);
    Open(Tile(0));
    EXPECT_EQ(Tile(0)->palette().color(QPalette::Window), ToQColor(SettingsPanelColor));
    Click(InterfaceSheet->TileArea);
    EXPECT_FALSE(SettingsShown());
    EXPECT_EQ(SelectedPortBox, nullptr);
    EXPECT_EQ(Tile(0)->palette().color(QPalette::Window), ToQColor(0xDEDEDE));

    static_cast<TTCPServer*>(PortList[0])->ip = "127.0.0.1";
    static_cast<TTCPServer*>(PortList[0])->port = std::to_string(loopback::FreePort());
    Terminal->Connect();
    ASSERT_TRUE(Terminal->Connected());
    Click(Tile(0));
    EXPECT_EQ(SelectedPortBox, Tile(0)) << "marked";
    EXPECT_FALSE(SettingsShown()) << "but no setting changes during a run";
}

TEST_F(InterfacePageTest, FilterBoxShowsTheRangeRowsAndTheTilesRange) {
    Click(MainForm->BitBtnTCPServ);
    Click(MainForm->BitBtnTCPConn);
    struct Case {
        int tile;
        TPortKind kind;
        int shortHeight;
    };
    for (const Case c : {Case{0, TPortKind::TcpServer, 270}, Case{1, TPortKind::TcpConnection, 310}}) {
        SCOPED_TRACE(c.shortHeight);
        TSettingsFrame& page = *InterfaceSheet->SettingsFrameList[std::size_t(c.kind)];
        Open(Tile(c.tile));
        EXPECT_EQ(page.PortPanel->height(), c.shortHeight);
        EXPECT_EQ(page.PanelAddresses->height(), c.shortHeight);
        EXPECT_EQ(Tile(c.tile)->RangeLabel->text(), "");
        Click(page.CheckBoxFilter);
        EXPECT_TRUE(Tile(c.tile)->Port->GetFilterActive());
        EXPECT_EQ(page.PortPanel->height(), c.shortHeight + 74);
        EXPECT_EQ(page.PanelAddresses->height(), c.shortHeight + 74);
        EXPECT_TRUE(page.EditFilterA->isVisible());
        EXPECT_EQ(page.EditFilterA->text(), "#50");
        EXPECT_EQ(page.EditFilterB->text(), "#999");
        EXPECT_EQ(Tile(c.tile)->RangeLabel->text(), "50 - 999");
        Click(page.CheckBoxFilter);
        EXPECT_FALSE(Tile(c.tile)->Port->GetFilterActive());
        EXPECT_EQ(page.PortPanel->height(), c.shortHeight);
        EXPECT_FALSE(page.EditFilterA->isVisible());
        EXPECT_EQ(Tile(c.tile)->RangeLabel->text(), "");
    }
}

TEST_F(InterfacePageTest, RangeBoundsTakeOnlyNumbersFromOneTo999) {
    Click(MainForm->BitBtnUDP);
    auto& page = PageOf<TframePortSettingsUDPPort>(TPortKind::Udp);
    Open(Tile(0));
    Click(page.CheckBoxFilter);
    TOVPort* port = PortList[0];
    struct Case {
        const char* typed;
        const char* shown;
        int stored;
    };
    // Letters cannot be typed at all; what is left is no number.
    for (const Case c : {Case{"0", "#1", 1}, Case{"abc", "#1", 1}, Case{"5000", "#999", 999},
                         Case{"120", "#120", 120}, Case{"99999999999", "#999", 999}}) {
        SCOPED_TRACE(c.typed);
        Enter(page.EditFilterA, c.typed);
        EXPECT_EQ(page.EditFilterA->text(), c.shown);
        EXPECT_EQ(port->GetFilterLow(), c.stored);
        Enter(page.EditFilterB, c.typed);
        EXPECT_EQ(page.EditFilterB->text(), c.shown);
        EXPECT_EQ(port->GetFilterHigh(), c.stored);
        EXPECT_EQ(Tile(0)->RangeLabel->text(), QString("%1 - %1").arg(c.stored));
    }
    // Entering a bound shows it without its "#" for editing.
    MainForm->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(MainForm));
    page.EditFilterB->setFocus();
    page.EditFilterA->setFocus();
    ASSERT_TRUE(WaitFor([&] { return page.EditFilterA->hasFocus(); }));
    EXPECT_EQ(page.EditFilterA->text(), "999");
}

TEST_F(InterfacePageTest, SerialPageStoresEveryFieldIntoThePortAndItsSection) {
    Click(MainForm->BitBtnCom);
    auto& page = PageOf<TframePortSettingsCOMPort>(TPortKind::Com);
    auto* port = static_cast<TComPort*>(PortList[0]);
    Open(Tile(0));
    // A new port names the first serial port present, which the list offers first.
    std::vector<std::string> present = PresentSerialPorts();
    EXPECT_EQ(port->PortName, present.empty() ? std::string(TComPort::DefaultPortName) : present.front());
    EXPECT_EQ(page.ComboBoxPort->currentText().toStdString(), port->PortName);
    present.push_back("ttyS0");
    EXPECT_EQ(page.ComboBoxPort->itemText(0).toStdString(), present.front());
    EXPECT_EQ(page.ComboBoxBaudrate->currentText(), "115200");
    EXPECT_EQ(page.ComboBoxParity->currentText(), "Keine");

    Enter(page.ComboBoxPort, "ttyUSB3");
    Enter(page.ComboBoxBaudrate, "-9600");
    EXPECT_EQ(page.ComboBoxBaudrate->currentText(), "9600") << "made positive where it was typed";
    Enter(page.ComboBoxBaudrate, "abc");
    EXPECT_EQ(page.ComboBoxBaudrate->currentText(), "9600") << "a word keeps the old number";
    Choose(page.ComboBoxDatenbit, 0);
    Choose(page.ComboBoxParity, 1);
    Choose(page.ComboBoxStoppbit, 1);
    EXPECT_EQ(page.ComboBoxParity->currentText(), "Gerade");
    Click(page.CheckBoxFilter);
    Enter(page.EditFilterA, "100");
    Enter(page.EditFilterB, "200");

    EXPECT_EQ(port->PortName, "ttyUSB3");
    EXPECT_EQ(port->BaudRate, 9600);
    EXPECT_EQ(port->DataBits, 7);
    EXPECT_EQ(port->Parity, 'E');
    EXPECT_EQ(port->StopBits, 2);
    EXPECT_EQ(Tile(0)->SummaryLabel->text(), "ttyUSB3 | 9600 |");
    EXPECT_EQ(Tile(0)->RangeLabel->text(), "100 - 200");
    EXPECT_EQ(SavedSection("OVCOMPORT"),
              (std::vector<std::string>{"disabled false", "port \"ttyUSB3\"", "baudrate 9600", "databit 7",
                                        "parity \"E\"", "stopbit 2", "filterActive true",
                                        "filterBounds x=100 y=200"}));

    // Every parity word stands for its character by its place in the list.
    for (int i = 0; i < 5; ++i) {
        Choose(page.ComboBoxParity, i);
        EXPECT_EQ(port->Parity, "NEOMS"[i]);
    }
    // Loading shows what the port holds again, from another tile's page.
    port->DataBits = 8;
    Click(MainForm->BitBtnCom);
    Open(Tile(1));
    Open(Tile(0));
    EXPECT_EQ(page.ComboBoxDatenbit->currentText(), "8");
    EXPECT_EQ(page.ComboBoxStoppbit->currentText(), "2");
    EXPECT_EQ(page.ComboBoxParity->currentText(), "Leerzeichen");
}

TEST_F(InterfacePageTest, NetworkPagesStoreTheirAddressesAsTyped) {
    Click(MainForm->BitBtnUDP);
    Click(MainForm->BitBtnTCPServ);
    Click(MainForm->BitBtnTCPConn);

    auto& udp = PageOf<TframePortSettingsUDPPort>(TPortKind::Udp);
    Open(Tile(0));
    Enter(udp.ComboBoxLocalIP, "10.0.0.1");
    Enter(udp.EditLocalPort, "4000");
    Enter(udp.ComboBoxClientIP, "station.local");
    Enter(udp.EditClientPort, "4001");
    EXPECT_EQ(Tile(0)->SummaryLabel->text(), "10.0.0.1 /4000 | station.local /4001 |");

    auto& server = PageOf<TframePortSettingsTCPServ>(TPortKind::TcpServer);
    Open(Tile(1));
    Enter(server.ComboBoxLocalIP, "127.0.0.1");
    Enter(server.EditLocalPort, "18008");
    EXPECT_EQ(Tile(1)->SummaryLabel->text(), "127.0.0.1 /18008 | ");

    auto& client = PageOf<TframePortSettingsTCPConn>(TPortKind::TcpConnection);
    Open(Tile(2));
    EXPECT_EQ(client.PortPanel->height(), 310);
    Enter(client.ComboBoxLocalIP, "0.0.0.0");
    Enter(client.EditLocalPort, "0");
    Enter(client.ComboBoxClientIP, "192.168.5.5");
    Enter(client.EditClientPort, "9000");
    Click(client.CheckBoxAutoReconnect);
    EXPECT_EQ(Tile(2)->SummaryLabel->text(), "0.0.0.0 /0 | 192.168.5.5 /9000 |");

    EXPECT_EQ(SavedSection("OVUDPPORT"),
              (std::vector<std::string>{"disabled false", "ip \"10.0.0.1\"", "port \"4000\"",
                                        "clientIp \"station.local\"", "clientPort \"4001\"",
                                        "filterActive false", "filterBounds x=50 y=999"}));
    EXPECT_EQ(SavedSection("OVTCPSERVER"),
              (std::vector<std::string>{"disabled false", "ip \"127.0.0.1\"", "port \"18008\"",
                                        "filterActive false", "filterBounds x=50 y=999"}));
    EXPECT_EQ(
        SavedSection("OVTCPCONNECTION"),
        (std::vector<std::string>{"disabled false", "ip \"0.0.0.0\"", "port \"0\"",
                                  "clientIp \"192.168.5.5\"", "clientPort \"9000\"", "autoReconnect true",
                                  "filterActive false", "filterBounds x=50 y=999"}));
}

TEST_F(InterfacePageTest, AddressListsOfferThisComputersAddressesAndPickOne) {
    Click(MainForm->BitBtnUDP);
    auto& page = PageOf<TframePortSettingsUDPPort>(TPortKind::Udp);
    Open(Tile(0));
    page.StringGridAddresses->setRowCount(0);
    Click(page.ButtonRefresh);
    QStringList listed;
    for (int row = 0; row < page.StringGridAddresses->rowCount(); ++row)
        listed << page.StringGridAddresses->item(row, 0)->text();
    EXPECT_TRUE(listed.contains("127.0.0.1")) << listed.join(' ').toStdString();

    const int row = int(listed.indexOf("127.0.0.1"));
    const QRect cell = page.StringGridAddresses->visualRect(page.StringGridAddresses->model()->index(row, 0));
    QTest::mouseClick(page.StringGridAddresses->viewport(), Qt::LeftButton, {}, cell.center());
    EXPECT_EQ(page.ComboBoxLocalIP->currentText(), "127.0.0.1");
    EXPECT_EQ(static_cast<TUDPPort*>(PortList[0])->ip, "127.0.0.1");

    // Entering interface mode lists them anew, the serial ports as well.
    page.StringGridAddresses->setRowCount(0);
    PressModeTab(miEdit);
    PressModeTab(miInterface);
    EXPECT_EQ(page.StringGridAddresses->rowCount(), listed.size());
    std::vector<std::string> ports;
    TComPort::ListSerialPorts(ports);
    EXPECT_EQ(PageOf<TframePortSettingsCOMPort>(TPortKind::Com).StringGridAddresses->rowCount(),
              int(ports.size()));
}

TEST_F(InterfacePageTest, HTTPPageKeepsThePasswordAndAnyAddressCredentialsOutOfSight) {
    Click(MainForm->BitBtnURL);
    auto& page = PageOf<TframePortSettingsURLPort>(TPortKind::Url);
    auto* port = static_cast<TURLPort*>(PortList[0]);
    Open(Tile(0));
    EXPECT_EQ(page.EditBoxPasswort->echoMode(), QLineEdit::Password);

    Enter(page.EditBoxURL, "http://station:s3cret@10.0.0.9/io");
    Enter(page.ComboBoxTimeout, "0");
    Enter(page.EditBoxUser, "op");
    Enter(page.EditBoxPasswort, "geheim");
    EXPECT_EQ(port->url, "http://station:s3cret@10.0.0.9/io");
    EXPECT_EQ(port->timeout, 0) << "a time-out of 0 stays 0";
    EXPECT_EQ(port->username, "op");
    EXPECT_EQ(port->password, "geheim");
    EXPECT_EQ(page.EditBoxURL->text(), "http://10.0.0.9/io");
    EXPECT_EQ(Tile(0)->SummaryLabel->text(), "http://10.0.0.9/io");
    EXPECT_FALSE(Tile(0)->toolTip().contains("s3cret"));

    // Other edits keep the hidden part, and so does an address typed without one for the same
    // host; a typed user part replaces it, and another host goes without.
    Enter(page.ComboBoxTimeout, "-5000");
    EXPECT_EQ(page.ComboBoxTimeout->currentText(), "5000");
    EXPECT_EQ(port->timeout, 5000);
    EXPECT_EQ(port->url, "http://station:s3cret@10.0.0.9/io");
    Enter(page.EditBoxURL, "http://10.0.0.9/other");
    EXPECT_EQ(port->url, "http://station:s3cret@10.0.0.9/other");
    EXPECT_EQ(page.EditBoxURL->text(), "http://10.0.0.9/other");
    Enter(page.EditBoxURL, "http://op:neu@10.0.0.7/io");
    EXPECT_EQ(port->url, "http://op:neu@10.0.0.7/io");
    EXPECT_EQ(page.EditBoxURL->text(), "http://10.0.0.7/io");
    Enter(page.EditBoxURL, "http://10.0.0.9/other");
    EXPECT_EQ(SavedSection("OVURLPORT"),
              (std::vector<std::string>{"disabled false", "url \"http://10.0.0.9/other\"", "timeout 5000",
                                        "username \"op\"", "passwort \"geheim\"", "filterActive false",
                                        "filterBounds x=50 y=999"}));
}

// Stored address credentials go only to the host they were given for: after an address typed
// for another host or port the station that the port reaches gets no Authorization, and the
// saved project holds the new address without them.
TEST_F(InterfacePageTest, HTTPPageSendsAndSavesStoredCredentialsOnlyForTheirOwnHost) {
    loopback::THTTPStation first;
    loopback::THTTPStation second;
    const std::string stored = "http://station:s3cret@127.0.0.1:" + std::to_string(first.Port()) + "/io";
    struct Case {
        std::string typed;
        loopback::THTTPStation* reached;
        std::string saved;
    };
    const Case cases[] = {
        {first.Url("/other"), &first,
         "http://station:s3cret@127.0.0.1:" + std::to_string(first.Port()) + "/other"},
        {second.Url("/io"), &second, second.Url("/io")},
        {"localhost:" + std::to_string(first.Port()) + "/io", &first,
         "localhost:" + std::to_string(first.Port()) + "/io"},
    };
    Click(MainForm->BitBtnURL);
    auto& page = PageOf<TframePortSettingsURLPort>(TPortKind::Url);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        PressModeTab(miInterface);
        Open(Tile(0));
        Enter(page.EditBoxURL, QString::fromStdString(stored));
        Enter(page.EditBoxURL, QString::fromStdString(c.typed));
        const std::size_t before = c.reached->RequestCount();
        PressModeTab(miRun);
        Click(MainForm->ButtonConnect);
        ASSERT_TRUE(Terminal->Connected());
        Click(MainForm->ButtonDisconnect);
        const auto requests = c.reached->Requests();
        ASSERT_EQ(requests.size(), before + 1);
        EXPECT_EQ(requests.back().Header("Authorization"),
                  c.saved == c.typed ? "" : "Basic c3RhdGlvbjpzM2NyZXQ="); // station:s3cret
        EXPECT_EQ(SavedSection("OVURLPORT")[1], "url \"" + c.saved + "\"");
    }
}

TEST_F(InterfacePageTest, WebVisualisationPageTakesSecondsWithTheUsersDecimalMark) {
    SetUserDecimalMark(',');
    TWebVisuPort* port = TWebVisuPort::PortCreate();
    ASSERT_EQ(PortBoxList.size(), 1u);
    EXPECT_EQ(Tile(0)->CaptionLabel->text(), "Web-Visualisierung");
    EXPECT_EQ(Tile(0)->SummaryLabel->text(), "0.0.0.0 /80 | ");
    EXPECT_EQ(Tile(0)->RangeLabel->text(), "");
    auto& page = PageOf<TframePortSettingsWebVisu>(TPortKind::WebVisu);
    Open(Tile(0));
    EXPECT_EQ(page.CheckBoxFilter, nullptr);
    EXPECT_EQ(page.PortPanel->height(), 270);
    EXPECT_EQ(page.EditUpdateRate->text(), "0,5");
    EXPECT_EQ(page.EditUpdateTimeout->text(), "4");

    struct Case {
        QLineEdit* edit;
        const char* typed;
        const char* shown;
        std::int32_t (TWebVisuSettings::*stored)() const;
        std::int32_t ms;
    };
    const auto rate = &TWebVisuSettings::GetRefresh;
    const auto timeout = &TWebVisuSettings::GetAjaxTimeout;
    for (const Case& c : {Case{page.EditUpdateRate, "0,05", "0,1", rate, 100},
                          Case{page.EditUpdateRate, "5000", "3600", rate, 3600000},
                          Case{page.EditUpdateRate, "abc", "0,1", rate, 100},
                          Case{page.EditUpdateRate, "4.35", "4,35", rate, 4350},
                          Case{page.EditUpdateRate, "2,5", "2,5", rate, 2500},
                          Case{page.EditUpdateTimeout, "120", "60", timeout, 60000},
                          Case{page.EditUpdateTimeout, "0,25", "0,25", timeout, 250}}) {
        SCOPED_TRACE(c.typed);
        Enter(c.edit, c.typed);
        EXPECT_EQ(c.edit->text(), c.shown);
        EXPECT_EQ((port->*c.stored)(), c.ms);
    }
    Enter(page.EditLocalPort, "8080");
    EXPECT_EQ(port->port, "8080");
    EXPECT_EQ(Tile(0)->SummaryLabel->text(), "0.0.0.0 /8080 | ");
}

// The web visualisation added by its command after the notice and set up on the page alone: on a
// port in use its tile shows red with the reason, on the port typed next it serves browsers.
TEST_F(InterfacePageTest, WebVisualisationAddedAndSetUpOnThePageServesOnThePortTyped) {
    ASSERT_TRUE(MainForm->BitBtnWebVisu->isEnabled());
    mwtest::DuringDialog notice([] { Click(mwtest::Manager().OKButton); });
    emit MainForm->BitBtnWebVisu->OnClick();
    ASSERT_EQ(PortBoxList.size(), 1u);
    auto* web = dynamic_cast<TWebVisuPort*>(PortList[0]);
    ASSERT_NE(web, nullptr);
    EXPECT_EQ(Tile(0)->Port, web);

    const int busy = loopback::FreePort();
    loopback::TListener occupied;
    ASSERT_TRUE(occupied.Listen(busy));
    auto& page = PageOf<TframePortSettingsWebVisu>(TPortKind::WebVisu);
    Open(Tile(0));
    Enter(page.ComboBoxLocalIP, "127.0.0.1");
    Enter(page.EditLocalPort, QString::number(busy));
    PressModeTab(miRun);
    Click(MainForm->ButtonConnect);
    EXPECT_FALSE(Terminal->Connected());
    EXPECT_FALSE(web->Connected);
    EXPECT_EQ(Tile(0)->Indicator->palette().color(QPalette::Window), ToQColor(0x0000FF));
    const QString reason = "Binden an 127.0.0.1 /" + QString::number(busy) + ": ";
    EXPECT_TRUE(Tile(0)->SummaryLabel->text().startsWith(reason))
        << Tile(0)->SummaryLabel->text().toStdString();

    PressModeTab(miInterface);
    Open(Tile(0));
    const int free = loopback::FreePort();
    Enter(page.EditLocalPort, QString::number(free));
    Enter(page.EditUpdateRate, "0.25");
    PressModeTab(miRun);
    Click(MainForm->ButtonConnect);
    ASSERT_TRUE(web->Connected);
    EXPECT_EQ(GUIServer->ListeningPort(), free);
    EXPECT_EQ(httpclient::Get(free, "/").Status(), 200);
    const httpclient::HttpReply layout = httpclient::Get(free, "/layout");
    EXPECT_NE(layout.body.find("\"r\":250,"), std::string::npos) << layout.body;
    Click(MainForm->ButtonDisconnect);
}

TEST_F(InterfacePageTest, DisabledPortIsSkippedAndAFailedOneShowsRedWithItsReason) {
    const int busy = loopback::FreePort();
    loopback::TListener occupied;
    ASSERT_TRUE(occupied.Listen(busy));
    Click(MainForm->BitBtnTCPServ);
    Click(MainForm->BitBtnTCPServ);
    auto& page = PageOf<TframePortSettingsTCPServ>(TPortKind::TcpServer);
    Open(Tile(0));
    Enter(page.ComboBoxLocalIP, "127.0.0.1");
    Enter(page.EditLocalPort, QString::number(busy));
    // How dark the tile draws a label's text.
    const auto drawn = [](const QLabel* label) {
        return testsupport::DarkestIn(testsupport::Shot(*Tile(0)), label->geometry());
    };
    ASSERT_LT(drawn(Tile(0)->SummaryLabel), 80);
    Click(page.CheckBoxEnabled);
    EXPECT_TRUE(PortList[0]->Disabled);
    EXPECT_GT(drawn(Tile(0)->SummaryLabel), 120) << "the summary greys with the other texts";
    EXPECT_NEAR(drawn(Tile(0)->SummaryLabel), drawn(Tile(0)->CaptionLabel), 30);
    EXPECT_FALSE(page.EditLocalPort->isEnabled());
    EXPECT_FALSE(page.TitleLabel->isEnabled());
    EXPECT_TRUE(page.CheckBoxEnabled->isEnabled());
    EXPECT_FALSE(Tile(0)->CaptionLabel->isEnabled());
    EXPECT_FALSE(Tile(0)->SummaryLabel->isEnabled());
    Open(Tile(1));
    Enter(page.ComboBoxLocalIP, "127.0.0.1");
    Enter(page.EditLocalPort, QString::number(loopback::FreePort()));
    EXPECT_TRUE(page.EditLocalPort->isEnabled()) << "each port's page follows its own box";

    PressModeTab(miRun);
    Click(MainForm->ButtonConnect);
    ASSERT_TRUE(Terminal->Connected());
    EXPECT_FALSE(PortList[0]->Connected);
    EXPECT_FALSE(Tile(0)->Indicator->isVisibleTo(Tile(0)));
    EXPECT_TRUE(PortList[1]->Connected);
    Click(MainForm->ButtonDisconnect);

    // Enabled again, it fails: the program shows the interface page with the reason on the tile.
    PressModeTab(miInterface);
    Open(Tile(0));
    Click(page.CheckBoxEnabled);
    EXPECT_TRUE(Tile(0)->CaptionLabel->isEnabled());
    PortList[1]->SetDisabled(true);
    PressModeTab(miRun);
    Click(MainForm->ButtonConnect);
    EXPECT_FALSE(Terminal->Connected());
    EXPECT_EQ(MainForm->TabBar->Selected(), miInterface);
    TPortBox* failed = Tile(0);
    EXPECT_TRUE(failed->Indicator->isVisible());
    EXPECT_EQ(failed->Indicator->palette().color(QPalette::Window), ToQColor(0x0000FF));
    const QString reason = "Binden an 127.0.0.1 /" + QString::number(busy) + ": ";
    EXPECT_TRUE(failed->SummaryLabel->text().startsWith(reason))
        << failed->SummaryLabel->text().toStdString();
    EXPECT_TRUE(failed->toolTip().contains(reason));

    // An edit makes the shown result stale: gone, and the addresses are back.
    Open(failed);
    Enter(page.EditLocalPort, QString::number(loopback::FreePort()));
    EXPECT_FALSE(failed->Indicator->isVisible());
    EXPECT_EQ(failed->SummaryLabel->text(), "127.0.0.1 /" + page.EditLocalPort->text() + " | ");
}

// A TCP client added and set up on the page alone, against a station listening on loopback.
TEST_F(InterfacePageTest, PortSetUpOnThePageCarriesFramesBothWaysAndIsSavedAsSet) {
    loopback::TListener station;
    const int stationPort = loopback::FreePort();
    ASSERT_TRUE(station.Listen(stationPort));
    const QString ownPort = QString::number(loopback::FreePort());

    Click(MainForm->BitBtnTCPConn);
    auto& page = PageOf<TframePortSettingsTCPConn>(TPortKind::TcpConnection);
    Open(Tile(0));
    Enter(page.ComboBoxLocalIP, "127.0.0.1");
    Enter(page.EditLocalPort, ownPort);
    Enter(page.ComboBoxClientIP, "127.0.0.1");
    Enter(page.EditClientPort, QString::number(stationPort));
    Click(page.CheckBoxFilter);
    Enter(page.EditFilterA, "100");
    Enter(page.EditFilterB, "199");

    PressModeTab(miRun);
    Click(MainForm->ButtonConnect);
    ASSERT_TRUE(Terminal->Connected());
    loopback::TPeer peer = station.Accept();
    ASSERT_TRUE(peer.IsOpen());
    const auto value = [](int channel) {
        std::lock_guard guard(Terminal->ValuesLock);
        return Terminal->Kanal[channel].Value;
    };
    // Channels 50..99 lie outside the filter both ways.
    peer.Send("#60F1;#120F7;#2F5;");
    ASSERT_TRUE(WaitFor([&] { return value(2) == 5; }));
    EXPECT_EQ(value(120), 7);
    EXPECT_EQ(value(60), 0);
    bool ok = true;
    Terminal->SendFloat(60, 3, ok);
    EXPECT_FALSE(ok);
    Terminal->SendFloat(150, 4, ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(peer.ReadUntil("#150F4;"), "#150F4;");
    Click(MainForm->ButtonDisconnect);

    const std::vector<std::string> expected{"disabled false",
                                            "ip \"127.0.0.1\"",
                                            "port \"" + ownPort.toStdString() + "\"",
                                            "clientIp \"127.0.0.1\"",
                                            "clientPort \"" + std::to_string(stationPort) + "\"",
                                            "autoReconnect false",
                                            "filterActive true",
                                            "filterBounds x=100 y=199"};
    EXPECT_EQ(SavedSection("OVTCPCONNECTION"), expected);
    TFileHandling::New();
    ASSERT_EQ(PortList.Count(), 0);
    TFileLoad::ProjectFile = dir.filePath("page.visu").toStdString();
    TFileLoad::LoadProject(ok);
    ASSERT_TRUE(ok);
    ASSERT_EQ(PortBoxList.size(), 1u);
    PressModeTab(miInterface);
    EXPECT_EQ(Tile(0)->SummaryLabel->text(),
              "127.0.0.1 /" + ownPort + " | 127.0.0.1 /" + QString::number(stationPort) + " |");
    EXPECT_EQ(Tile(0)->RangeLabel->text(), "100 - 199");
}

} // namespace
