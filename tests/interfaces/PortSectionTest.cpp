/*
 * Checks how ports are written to and read from a project file. Each port saves a section headed
 * by its record name, with one key per line ending in CRLF, and loading creates one port per
 * section in file order. SetUp registers the port records with a fresh file loader and points the
 * project file into a temporary directory, and SaveAllPorts and LoadAllPorts wrap the loader's
 * write and read steps. Tests compare saved text exactly, load hand-written files with missing or
 * odd values, and check that loading and then saving reproduces the text.
 */
#include "PortFixture.h"
#include "interfaces/uComPort.h"
#include "interfaces/uTCPConnectionPort.h"
#include "interfaces/uTCPServerPort.h"
#include "interfaces/uUDPPort.h"
#include "interfaces/uURLPort.h"
#include "interfaces/uWebVisuPort.h"
#include "persistence/uFileLoader.h"
#include "platform/uSerialPorts.h"

#include <QTemporaryDir>

#include <fstream>
#include <sstream>

namespace {

class PortSectionTest : public ports::PortTest {
protected:
    void SetUp() override {
        PortTest::SetUp();
        InitFileLoader();
        // Registering the records lets LoadSections turn section names such as OVCOMPORT into
        // ports of the matching kind.
        TOVPort::RegisterPortRecords();
        TFileLoad::ProjectFile = dir.filePath("project.visu").toStdString();
    }
    void TearDown() override {
        TOVPort::FreeAllPorts();
        InitFileLoader();
        PortTest::TearDown();
    }

    std::string SaveAllPorts() {
        bool ok = false;
        TFileLoad::OpenWrite(ok);
        EXPECT_TRUE(ok);
        for (const auto& port : PortList) {
            // SaveSet takes no port, so each port is made the current object before its section is
            // written.
            TFileLoad::CurrentObject = port.get();
            port->Section->SaveSet();
        }
        EXPECT_TRUE(TFileLoad::CloseWrite());
        // Read back in binary so the CRLF line ends reach the comparison unchanged.
        std::ifstream in(TFileLoad::ProjectFile, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    // Reads the project file and loads its sections; false when it could not be read.
    static bool LoadAllPorts() {
        bool ok = false;
        TFileLoad::ReadFile(ok);
        if (!ok) return false;
        TFileLoad::LoadSections();
        TFileLoad::ClearLines();
        return true;
    }

    QTemporaryDir dir;
};

// A new serial port names the first port present.
std::string NewSerialPortName() {
    const std::vector<std::string> present = PresentSerialPorts();
    // With no serial port present the default name is used, as a new TComPort does.
    return present.empty() ? TComPort::DefaultPortName : present.front();
}

std::string Defaults() {
    // Sections follow the creation order in NewPortsSaveTheirDefaults; filterBounds carries the
    // filter's two default bounds.
    return "OVCOMPORT\r\n"
           "disabled false\r\n"
           "port \"" +
           NewSerialPortName() +
           "\"\r\n"
           "baudrate 115200\r\n"
           "databit 8\r\n"
           "parity \"N\"\r\n"
           "stopbit 0\r\n"
           "filterActive false\r\n"
           "filterBounds x=50 y=999\r\n"
           "OVUDPPORT\r\n"
           "disabled false\r\n"
           "ip \"192.168.2.8\"\r\n"
           "port \"15005\"\r\n"
           "clientIp \"192.168.2.7\"\r\n"
           "clientPort \"15005\"\r\n"
           "filterActive false\r\n"
           "filterBounds x=50 y=999\r\n"
           "OVTCPSERVER\r\n"
           "disabled false\r\n"
           "ip \"0.0.0.0\"\r\n"
           "port \"8008\"\r\n"
           "filterActive false\r\n"
           "filterBounds x=50 y=999\r\n"
           "OVTCPCONNECTION\r\n"
           "disabled false\r\n"
           "ip \"127.0.0.1\"\r\n"
           "port \"15005\"\r\n"
           "clientIp \"127.0.0.1\"\r\n"
           "clientPort \"8008\"\r\n"
           "autoReconnect false\r\n"
           "filterActive false\r\n"
           "filterBounds x=50 y=999\r\n";
}

TEST_F(PortSectionTest, NewPortsSaveTheirDefaults) {
    TComPort::PortCreate();
    // The UDP description names the client address and client port, not the local ip and port.
    EXPECT_EQ(TUDPPort::PortCreate()->GetDescription(), "UDP 192.168.2.7 /15005");
    TTCPServer::PortCreate();
    TTCPConnection::PortCreate();
    EXPECT_EQ(SaveAllPorts(), Defaults());
}

TEST_F(PortSectionTest, SerialAndUdpSectionsLoadTheirKeysAndParityTakesOneCharacter) {
    {
        std::ofstream out(TFileLoad::ProjectFile, std::ios::binary);
        // The first section spells out the parity, the second leaves it empty and the UDP section
        // omits port. Together they test the one-character parity, the fallback to 'N' and
        // defaults kept for missing keys.
        out << "OVCOMPORT\r\nport \"ttyUSB0\"\r\nbaudrate 9600\r\ndatabit 7\r\nparity \"Even\"\r\n"
               "stopbit 2\r\n"
               "OVCOMPORT\r\nport \"COM5\"\r\nparity \"\"\r\n"
               "OVUDPPORT\r\nip \"10.0.0.1\"\r\nclientIp \"10.0.0.2\"\r\nclientPort \"9000\"\r\n"
               "filterActive true\r\n";
    }
    ASSERT_TRUE(LoadAllPorts());
    ASSERT_EQ(PortList.Count(), 3);
    auto* com = dynamic_cast<TComPort*>(PortList[0]);
    ASSERT_NE(com, nullptr);
    EXPECT_EQ(com->GetDescription(), "ttyUSB0 | 9600");
    EXPECT_EQ(com->DataBits, 7);
    // Only the first character of "Even" is kept.
    EXPECT_EQ(com->Parity, 'E');
    EXPECT_EQ(com->StopBits, 2);
    auto* unchanged = dynamic_cast<TComPort*>(PortList[1]);
    ASSERT_NE(unchanged, nullptr);
    // An empty parity string leaves the default 'N'.
    EXPECT_EQ(unchanged->Parity, 'N');
    EXPECT_EQ(unchanged->PortName, "COM5") << "a named device loads as it is";
    auto* udp = dynamic_cast<TUDPPort*>(PortList[2]);
    ASSERT_NE(udp, nullptr);
    EXPECT_EQ(udp->ip, "10.0.0.1");
    // The section had no port key, so the default 15005 stays.
    EXPECT_EQ(udp->port, "15005");
    EXPECT_EQ(udp->GetDescription(), "UDP 10.0.0.2 /9000");
    EXPECT_TRUE(udp->GetFilterActive());
}

TEST_F(PortSectionTest, LoadingCreatesOnePortPerSectionWithItsValues) {
    TTCPConnection* written = TTCPConnection::PortCreate();
    written->SetDisabled(true);
    written->ip = "10.1.2.3";
    written->clientPort = "9000";
    written->autoReconnect = true;
    written->SetFilterActive(true);
    written->SetFilterLow(100);
    written->SetFilterHigh(200);
    TTCPServer::PortCreate()->port = "8100";
    const std::string saved = SaveAllPorts();
    TOVPort::FreeAllPorts();

    ASSERT_TRUE(LoadAllPorts());
    ASSERT_EQ(PortList.Count(), 2);
    auto* connection = dynamic_cast<TTCPConnection*>(PortList[0]);
    ASSERT_NE(connection, nullptr);
    EXPECT_TRUE(connection->Disabled);
    // A port loaded as disabled also has its tile's controls disabled.
    EXPECT_FALSE(TileOf(connection).controlsEnabled);
    EXPECT_EQ(connection->GetDescription(), "TCP 127.0.0.1 /9000");
    // Bounds 100 and 200 survived the round trip: 150 is admitted and 99 is not.
    EXPECT_TRUE(connection->Filter.Admits(150));
    EXPECT_FALSE(connection->Filter.Admits(99));
    auto* server = dynamic_cast<TTCPServer*>(PortList[1]);
    ASSERT_NE(server, nullptr);
    EXPECT_EQ(server->GetDescription(), "TCP Server on 0.0.0.0 /8100");
    // Saving the loaded ports reproduces the first file byte for byte.
    EXPECT_EQ(SaveAllPorts(), saved);
}

TEST_F(PortSectionTest, URLPortSavesItsDefaultsAndLoadsItsSettingsWithThePassword) {
    TURLPort* written = TURLPort::PortCreate();
    EXPECT_EQ(SaveAllPorts(), "OVURLPORT\r\n"
                              "disabled false\r\n"
                              "url \"\"\r\n"
                              "timeout 60000\r\n"
                              "username \"\"\r\n"
                              "passwort \"\"\r\n"
                              "filterActive false\r\n"
                              "filterBounds x=50 y=999\r\n");
    written->url = "http://10.0.0.5/io";
    written->timeout = 2500;
    written->username = "station";
    written->password = "s3cret";
    const std::string saved = SaveAllPorts();
    TOVPort::FreeAllPorts();

    ASSERT_TRUE(LoadAllPorts());
    ASSERT_EQ(PortList.Count(), 1);
    auto* loaded = dynamic_cast<TURLPort*>(PortList[0]);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->url, "http://10.0.0.5/io");
    EXPECT_EQ(loaded->timeout, 2500);
    EXPECT_EQ(loaded->username, "station");
    EXPECT_EQ(loaded->password, "s3cret");
    EXPECT_EQ(SaveAllPorts(), saved);
}

TEST_F(PortSectionTest, WebVisuSectionClampsItsIntervalsAndASecondOneMakesNoSecondPort) {
    TWebVisuPort* first = TWebVisuPort::PortCreate();
    ASSERT_NE(first, nullptr);
    // Only one WebVisu port can exist; a second PortCreate returns nullptr.
    EXPECT_EQ(TWebVisuPort::PortCreate(), nullptr);
    EXPECT_EQ(SaveAllPorts(), "OVWEBVISU\r\n"
                              "disabled false\r\n"
                              "ip \"0.0.0.0\"\r\n"
                              "port \"80\"\r\n"
                              "refresh 500\r\n"
                              "ajaxTimeout 4000\r\n");
    TOVPort::FreeAllPorts();
    // Freeing the ports clears the flag that blocked a second WebVisu port.
    EXPECT_FALSE(WebVisuPortExists);

    {
        std::ofstream out(TFileLoad::ProjectFile, std::ios::binary);
        // The first section has out-of-range intervals, the second WebVisu section must not make a
        // port, and the TCP server section after it must still load.
        out << "OVWEBVISU\r\ndisabled true\r\nip \"10.0.0.9\"\r\nport \"8080\"\r\nrefresh 50\r\n"
               "ajaxTimeout 90000\r\n"
               "OVWEBVISU\r\nport \"9090\"\r\nrefresh 7000\r\n"
               "OVTCPSERVER\r\nport \"8100\"\r\n";
    }
    ASSERT_TRUE(LoadAllPorts());
    ASSERT_EQ(PortList.Count(), 2);
    auto* web = dynamic_cast<TWebVisuPort*>(PortList[0]);
    ASSERT_NE(web, nullptr);
    EXPECT_TRUE(web->Disabled);
    EXPECT_EQ(web->ip, "10.0.0.9");
    EXPECT_EQ(web->GetDescription(), "WebVisu | 8080");
    // refresh 50 is raised to 100 and ajaxTimeout 90000 is lowered to 60000.
    EXPECT_EQ(web->GetRefresh(), 100);
    EXPECT_EQ(web->GetAjaxTimeout(), 60000);
    EXPECT_EQ(PortList[1]->GetDescription(), "TCP Server on 0.0.0.0 /8100");
}

} // namespace
