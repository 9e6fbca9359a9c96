#include "PortFixture.h"
#include "tests/support/LoopbackPeer.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/TestWait.h"

#include <chrono>
#include <thread>
#include <vector>

namespace {

using loopback::FreePort;
using loopback::TPeer;
using ports::PortTest;
using testsupport::LoopbackServer;
using testsupport::WaitFor;

class TCPServerTest : public PortTest {
protected:
    // Connects the program with the server as its interface.
    TTCPServer* Run() {
        listenPort = FreePort();
        TTCPServer* server = LoopbackServer(listenPort);
        terminal->Connect();
        EXPECT_TRUE(terminal->Connected());
        return server;
    }
    TPeer Client(TTCPServer* server, int expectedClients) {
        TPeer peer;
        EXPECT_TRUE(peer.Connect(listenPort));
        EXPECT_TRUE(WaitFor([&] { return server->ClientCount() == expectedClients; }));
        return peer;
    }

    int listenPort = 0;
};

TEST_F(TCPServerTest, EveryClientGetsEverySentFrameAndFramesFromEachAreParsed) {
    TTCPServer* server = Run();
    TPeer a = Client(server, 1);
    TPeer b = Client(server, 2);

    bool ok = false;
    terminal->SendFloat(5, 1.5, ok);
    EXPECT_TRUE(ok);
    terminal->SendString(7, "Test", ok);
    EXPECT_EQ(a.ReadUntil("#7STest;"), "#5F1.5;#7STest;");
    EXPECT_EQ(b.ReadUntil("#7STest;"), "#5F1.5;#7STest;");

    a.Send("noise#1F10;");
    b.Send("#2SHallo;");
    EXPECT_TRUE(WaitFor([&] { return Value(1) == 10 && Text(2) == "Hallo"; }));
}

TEST_F(TCPServerTest, AFrameSplitAcrossTwoSegmentsArrivesWhole) {
    TTCPServer* server = Run();
    TOVPort::SetMonitoredPort(1);
    AddReceiver(12);
    TPeer peer = Client(server, 1);

    peer.Send("#12F");
    ASSERT_TRUE(WaitFor([&] { return monitor.Raw() == "#12F"; }));
    EXPECT_TRUE(monitor.Received().empty());
    peer.Send("3;");
    // The block's end is shown after its frames and bytes.
    ASSERT_TRUE(WaitFor([&] { return monitor.BlockEnds() == 2; }));
    EXPECT_EQ(Value(12), 3);
    EXPECT_EQ(evaluation.notified, 1);
    EXPECT_EQ(monitor.Received(), std::vector<std::string>{"'#12F3;' x"});
    EXPECT_EQ(monitor.Raw(), "#12F3;");
    EXPECT_EQ(monitor.BlockEnds(), 2);

    bool ok = false;
    terminal->SendFloat(3, 4, ok);
    EXPECT_EQ(peer.ReadUntil("#3F4;"), "#3F4;");
    EXPECT_TRUE(WaitFor([&] { return monitor.Sent() == std::vector<std::string>{"'#3F4;'"}; }));
}

TEST_F(TCPServerTest, AClientThatClosesIsDroppedAndTheOthersGoOn) {
    TTCPServer* server = Run();
    TPeer a = Client(server, 1);
    TPeer b = Client(server, 2);
    a.Close();
    ASSERT_TRUE(WaitFor([&] { return server->ClientCount() == 1; }));

    bool ok = false;
    terminal->SendFloat(5, 2, ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(b.ReadUntil("#5F2;"), "#5F2;");
    EXPECT_TRUE(server->Connected);
    EXPECT_FALSE(TOVPort::CheckConnections());
}

TEST_F(TCPServerTest, AClientThatDoesNotReadIsDroppedWithoutStallingTheOthers) {
    TTCPServer* server = Run();
    TPeer stalled;
    ASSERT_TRUE(stalled.Connect(listenPort, 4096));
    ASSERT_TRUE(WaitFor([&] { return server->ClientCount() == 1; }));
    TPeer reader = Client(server, 2);

    std::atomic<bool> done{false};
    std::thread drain([&] {
        while (!done)
            reader.Skip(20);
    });
    const std::string frame = "#9S" + std::string(240, 'x') + ";";
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (server->ClientCount() == 2 && std::chrono::steady_clock::now() < deadline)
        TOVPort::SendToAll(9, frame);
    done = true;
    drain.join();
    EXPECT_EQ(server->ClientCount(), 1);
    TOVPort::SendToAll(9, "#9Send;");
    EXPECT_NE(reader.ReadUntil("#9Send;").find("#9Send;"), std::string::npos);
}

// Each client is a thread of the program: beyond the cap a connection is reset at once, while
// the clients being served go on; once one of them leaves, a new one is taken again.
TEST_F(TCPServerTest, ClientsBeyondTheCapAreTurnedAway) {
    TTCPServer* server = Run();
    std::vector<TPeer> clients(TTCPServer::MaxClients);
    for (TPeer& client : clients)
        ASSERT_TRUE(client.Connect(listenPort));
    ASSERT_TRUE(WaitFor([&] { return server->ClientCount() == TTCPServer::MaxClients; },
                        testsupport::ScaledMs(5000)));

    TPeer beyond;
    ASSERT_TRUE(beyond.Connect(listenPort));
    EXPECT_TRUE(beyond.WaitReset());
    clients.back().Send("#4F8;");
    EXPECT_TRUE(WaitFor([&] { return Value(4) == 8; }));

    clients.front().Close();
    ASSERT_TRUE(WaitFor([&] { return server->ClientCount() == TTCPServer::MaxClients - 1; }));
    TPeer next = Client(server, TTCPServer::MaxClients);
    bool ok = false;
    terminal->SendFloat(5, 1, ok);
    EXPECT_EQ(next.ReadUntil("#5F1;"), "#5F1;");
}

// Stations that connect and go at a high rate, some after a frame, some with a reset, leave
// nothing behind: the server still takes a new client and serves it.
TEST_F(TCPServerTest, AfterTenThousandConnectCloseCyclesTheServerStillAccepts) {
    TTCPServer* server = Run();
    for (int i = 0; i < 10000; ++i) {
        TPeer peer;
        ASSERT_TRUE(peer.Connect(listenPort)) << "cycle " << i;
        if (i % 7 == 0) peer.Send("#4F" + std::to_string(i) + ";");
        // A plain close leaves the station's side waiting (TIME_WAIT); only a few do it.
        if (i % 100 == 0)
            peer.Close();
        else
            peer.Reset();
    }
    // The connections still waiting to be accepted come first; while their threads are many,
    // a new one may be turned away by the cap, and then the station tries again. Its channel is
    // one the others did not use, as their frames may still be parsed after its own.
    TPeer last;
    ASSERT_TRUE(WaitFor(
        [&] {
            if (Value(6) == 1) return true;
            if (!last.IsOpen() || !last.ReadMore(0)) {
                last.Connect(listenPort);
                last.Send("#6F1;");
            }
            return false;
        },
        testsupport::ScaledMs(30000)));
    EXPECT_TRUE(WaitFor([&] { return server->ClientCount() == 1; }));
    bool ok = false;
    terminal->SendFloat(5, 2, ok);
    EXPECT_EQ(last.ReadUntil("#5F2;"), "#5F2;");
}

TEST_F(TCPServerTest, ASecondServerOnTheSamePortFailsAndShowsRed) {
    const int port = FreePort();
    TTCPServer* first = LoopbackServer(port);
    TTCPServer* second = LoopbackServer(port);
    EXPECT_TRUE(TOVPort::ConnectAll());
    EXPECT_TRUE(first->Connected);
    EXPECT_FALSE(second->Connected);
    EXPECT_EQ(TileOf(first).indicator, 0x008000u);
    EXPECT_EQ(TileOf(second).indicator, 0x0000FFu);
    EXPECT_TRUE(NotifyFlags.ConnLost);
}

TEST_F(TCPServerTest, AfterDisconnectClientsAreResetAndTheSamePortBindsAtOnce) {
    TTCPServer* server = Run();
    TPeer peer = Client(server, 1);
    terminal->Disconnect();
    EXPECT_FALSE(server->Connected);
    EXPECT_TRUE(peer.WaitReset());

    server->Connect();
    EXPECT_TRUE(server->Connected);
    server->StartReceive();
    TPeer again = Client(server, 1);
    again.Send("#4F8;");
    EXPECT_TRUE(WaitFor([&] { return Value(4) == 8; }));
}

// Client threads wait on their sockets without a time-out: an idle client's frames still go
// both ways at once, and a disconnect wakes and ends every one of them promptly.
TEST_F(TCPServerTest, IdleClientsWakeForTheirDataAndForTheStop) {
    TTCPServer* server = Run();
    std::vector<TPeer> clients(32);
    for (TPeer& client : clients)
        ASSERT_TRUE(client.Connect(listenPort));
    ASSERT_TRUE(WaitFor([&] { return server->ClientCount() == 32; }));
    EXPECT_EQ(clients.front().ReadFor(200), "");

    clients.back().Send("#4F8;");
    EXPECT_TRUE(WaitFor([&] { return Value(4) == 8; }));
    bool ok = false;
    terminal->SendFloat(5, 3, ok);
    for (TPeer& client : clients)
        EXPECT_EQ(client.ReadUntil("#5F3;"), "#5F3;");

    const auto stop = std::chrono::steady_clock::now();
    terminal->Disconnect();
    EXPECT_LT(std::chrono::steady_clock::now() - stop, std::chrono::seconds(2));
    EXPECT_EQ(server->ClientCount(), 0);
    for (TPeer& client : clients)
        EXPECT_TRUE(client.WaitReset());
}

TEST_F(TCPServerTest, DescriptionNamesAddressAndPort) {
    EXPECT_EQ(TTCPServer::PortCreate()->GetDescription(), "TCP Server on 0.0.0.0 /8008");
}

} // namespace
