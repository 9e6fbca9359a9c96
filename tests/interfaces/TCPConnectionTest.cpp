#include "PortFixture.h"
#include "interfaces/uTCPConnectionPort.h"
#include "tests/support/LoopbackPeer.h"
#include "tests/support/TestWait.h"

#include <chrono>

namespace {

using loopback::FreePort;
using loopback::TListener;
using loopback::TPeer;
using ports::PortTest;
using testsupport::WaitFor;

class TCPConnectionTest : public PortTest {
protected:
    void SetUp() override {
        PortTest::SetUp();
        peerPort = FreePort();
        do
            ownPort = FreePort();
        while (ownPort == peerPort);
        port = TTCPConnection::PortCreate();
        port->port = std::to_string(ownPort);
        port->clientPort = std::to_string(peerPort);
    }

    int peerPort = 0;
    int ownPort = 0;
    TTCPConnection* port = nullptr;
    TListener station;
};

TEST_F(TCPConnectionTest, ConnectsFromItsOwnPortAndExchangesFrames) {
    ASSERT_TRUE(station.Listen(peerPort));
    terminal->Connect();
    ASSERT_TRUE(terminal->Connected());
    TPeer peer = station.Accept();
    ASSERT_TRUE(peer.IsOpen());
    EXPECT_EQ(peer.PeerPort(), ownPort);

    peer.Send("#3F7;#4SText;");
    EXPECT_TRUE(WaitFor([&] { return Value(3) == 7 && Text(4) == "Text"; }));
    bool ok = false;
    terminal->SendFloat(6, 2, ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(peer.ReadUntil("#6F2;"), "#6F2;");
}

TEST_F(TCPConnectionTest, WithoutAListenerConnectFailsAndShowsRed) {
    ExpectConnectFails(port, "Verbinden mit " + port->clientIp + " /" + port->clientPort + ": ");
}

TEST_F(TCPConnectionTest, WithAutoReconnectItConnectsOnceTheListenerAppears) {
    port->autoReconnect = true;
    terminal->Connect();
    ASSERT_TRUE(terminal->Connected());
    EXPECT_TRUE(port->Connected);
    EXPECT_FALSE(window.connectionLostShown);

    ASSERT_TRUE(station.Listen(peerPort));
    TPeer peer = station.Accept(1000);
    ASSERT_TRUE(peer.IsOpen());
    peer.Send("#8F1;");
    EXPECT_TRUE(WaitFor([&] { return Value(8) == 1; }));
}

TEST_F(TCPConnectionTest, ThePeerClosingDisconnectsTheLastPortAndTheProgram) {
    ASSERT_TRUE(station.Listen(peerPort));
    terminal->Connect();
    ASSERT_TRUE(terminal->Connected());
    TPeer peer = station.Accept();
    peer.Close();
    ASSERT_TRUE(WaitFor([&] { return !terminal->Connected(); }));
    EXPECT_FALSE(port->Connected);
    EXPECT_TRUE(window.connectionLostShown);
}

TEST_F(TCPConnectionTest, WithAutoReconnectThePeerClosingOnlyLeadsToANewConnection) {
    port->autoReconnect = true;
    AddReceiver(2);
    ASSERT_TRUE(station.Listen(peerPort));
    terminal->Connect();
    TPeer first = station.Accept();
    first.Send("#1F1;#2F");
    ASSERT_TRUE(WaitFor([&] { return Value(1) == 1; }));
    first.Close();
    TPeer second = station.Accept();
    ASSERT_TRUE(second.IsOpen());
    EXPECT_EQ(second.PeerPort(), ownPort);
    // The frame open when the connection broke is not continued by the new one.
    second.Send("5;#2F6;");
    EXPECT_TRUE(WaitFor([&] { return Value(2) == 6; }));
    EXPECT_EQ(evaluation.notified, 1);
    EXPECT_TRUE(terminal->Connected());
    EXPECT_FALSE(window.connectionLostShown);
}

TEST_F(TCPConnectionTest, AConnectThatGetsNoAnswerGivesUpAfterThreeSeconds) {
    ASSERT_TRUE(station.Listen(peerPort, 0));
    TPeer waiting;
    ASSERT_TRUE(waiting.Connect(peerPort));
    port->autoReconnect = true;
    const auto start = std::chrono::steady_clock::now();
    port->Connect();
    const auto connectTime = std::chrono::steady_clock::now() - start;
    EXPECT_GE(connectTime, std::chrono::milliseconds(2900));
    EXPECT_LT(connectTime, std::chrono::milliseconds(4000));
    EXPECT_TRUE(port->Connected);
    EXPECT_EQ(TileOf(port).indicator, 0x008000u);

    // The thread's own attempts watch the stop request.
    port->StartReceive();
    const auto stop = std::chrono::steady_clock::now();
    port->Disconnect();
    EXPECT_LT(std::chrono::steady_clock::now() - stop, std::chrono::milliseconds(1000));
}

TEST_F(TCPConnectionTest, DescriptionNamesThePeer) {
    EXPECT_EQ(TTCPConnection::PortCreate()->GetDescription(), "TCP 127.0.0.1 /8008");
}

} // namespace
