#include "PortFixture.h"
#include "interfaces/uTCPConnectionPort.h"
#include "tests/support/LoopbackPeer.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/TestWait.h"

#include <chrono>
#include <vector>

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

    // Queues long frames; true when the queue took at least one.
    bool Flood() {
        const std::string text(240, 'x');
        bool any = false;
        for (int i = 0; i < 20; ++i) {
            bool ok = false;
            terminal->SendString(9, text, ok);
            any = any || ok;
        }
        return any;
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

// A peer that accepts but never reads is dropped once a frame waits out the send time-out,
// instead of holding every later frame for as long: without automatic reconnect that is a lost
// connection, with it the port connects anew.
TEST_F(TCPConnectionTest, APeerThatDoesNotReadIsDropped) {
    for (const bool reconnect : {false, true}) {
        SCOPED_TRACE(reconnect ? "automatic reconnect" : "no automatic reconnect");
        port->autoReconnect = reconnect;
        window.connectionLostShown = false;
        ASSERT_TRUE(station.Listen(peerPort, 8, 4096));
        terminal->Connect();
        ASSERT_TRUE(terminal->Connected());
        TPeer stalled = station.Accept();
        ASSERT_TRUE(stalled.IsOpen());

        if (!reconnect) {
            EXPECT_TRUE(WaitFor(
                [&] {
                    Flood();
                    return !terminal->Connected();
                },
                20000));
            EXPECT_TRUE(window.connectionLostShown);
        } else {
            TPeer again;
            ASSERT_TRUE(WaitFor(
                [&] {
                    Flood();
                    again = station.Accept(0);
                    return again.IsOpen();
                },
                20000));
            EXPECT_EQ(again.PeerPort(), ownPort);
            // This one reads, so it keeps the frames still queued and those sent after (once the
            // queue has room again).
            bool ok = false;
            EXPECT_TRUE(WaitFor([&] {
                terminal->SendString(9, "end", ok);
                return ok;
            }));
            EXPECT_NE(again.ReadUntil("#9Send;", 10000).find("#9Send;"), std::string::npos);
            EXPECT_TRUE(stalled.WaitReset(10000)) << "the old connection is reset";
            EXPECT_TRUE(terminal->Connected());
            EXPECT_FALSE(window.connectionLostShown);
        }
        terminal->Disconnect();
        station.Close();
    }
}

// However the peers behave, the program's sends give way to a disconnect: first a client port
// whose peer takes nothing, then that and five server clients that take nothing, each time with
// frames waiting for all of them.
TEST_F(TCPConnectionTest, DisconnectReturnsPromptlyWhateverThePeersDo) {
    port->autoReconnect = true;
    const int serverPort = FreePort();
    TTCPServer* server = testsupport::LoopbackServer(serverPort);
    ASSERT_TRUE(station.Listen(peerPort, 8, 4096));
    for (const int serverClients : {0, 5}) {
        SCOPED_TRACE(std::to_string(serverClients) + " server clients");
        terminal->Connect();
        ASSERT_TRUE(terminal->Connected());
        TPeer stalled = station.Accept();
        std::vector<TPeer> clients(static_cast<std::size_t>(serverClients));
        for (TPeer& client : clients)
            ASSERT_TRUE(client.Connect(serverPort, 4096));
        ASSERT_TRUE(WaitFor([&] { return server->ClientCount() == serverClients; }));

        // The transmit thread empties the queue every 10 ms; once the queue has refused every
        // frame for a good while, it hangs in a send.
        auto lastTaken = std::chrono::steady_clock::now();
        ASSERT_TRUE(WaitFor(
            [&] {
                const auto now = std::chrono::steady_clock::now();
                if (Flood()) lastTaken = now;
                return now - lastTaken > std::chrono::milliseconds(200);
            },
            20000));
        const auto start = std::chrono::steady_clock::now();
        terminal->Disconnect();
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
        EXPECT_FALSE(port->Connected);
        EXPECT_FALSE(server->Connected);
    }
}

TEST_F(TCPConnectionTest, DescriptionNamesThePeer) {
    EXPECT_EQ(TTCPConnection::PortCreate()->GetDescription(), "TCP 127.0.0.1 /8008");
}

} // namespace
