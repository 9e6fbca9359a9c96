#include "PortFixture.h"
#include "interfaces/uTCPConnectionPort.h"
#include "interfaces/uTCPServerPort.h"
#include "interfaces/uURLPort.h"
#include "persistence/uFileLoader.h"

#include <QTemporaryDir>

#include <fstream>
#include <sstream>

namespace {

class PortSectionTest : public ports::PortTest {
protected:
    void SetUp() override {
        PortTest::SetUp();
        InitFileLoader();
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
            TFileLoad::CurrentObject = port.get();
            port->Section->SaveSet();
        }
        EXPECT_TRUE(TFileLoad::CloseWrite());
        std::ifstream in(TFileLoad::ProjectFile, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    QTemporaryDir dir;
};

const std::string defaults = "OVTCPSERVER\r\n"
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

TEST_F(PortSectionTest, NewPortsSaveTheirDefaults) {
    TTCPServer::PortCreate();
    TTCPConnection::PortCreate();
    EXPECT_EQ(SaveAllPorts(), defaults);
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

    bool ok = false;
    TFileLoad::ReadFile(ok);
    ASSERT_TRUE(ok);
    TFileLoad::LoadSections();
    TFileLoad::ClearLines();
    ASSERT_EQ(PortList.Count(), 2);
    auto* connection = dynamic_cast<TTCPConnection*>(PortList[0]);
    ASSERT_NE(connection, nullptr);
    EXPECT_TRUE(connection->Disabled);
    EXPECT_FALSE(TileOf(connection).controlsEnabled);
    EXPECT_EQ(connection->GetDescription(), "TCP 127.0.0.1 /9000");
    EXPECT_TRUE(connection->Filter.Admits(150));
    EXPECT_FALSE(connection->Filter.Admits(99));
    auto* server = dynamic_cast<TTCPServer*>(PortList[1]);
    ASSERT_NE(server, nullptr);
    EXPECT_EQ(server->GetDescription(), "TCP Server on 0.0.0.0 /8100");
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

    bool ok = false;
    TFileLoad::ReadFile(ok);
    ASSERT_TRUE(ok);
    TFileLoad::LoadSections();
    TFileLoad::ClearLines();
    ASSERT_EQ(PortList.Count(), 1);
    auto* loaded = dynamic_cast<TURLPort*>(PortList[0]);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->url, "http://10.0.0.5/io");
    EXPECT_EQ(loaded->timeout, 2500);
    EXPECT_EQ(loaded->username, "station");
    EXPECT_EQ(loaded->password, "s3cret");
    EXPECT_EQ(SaveAllPorts(), saved);
}

} // namespace
