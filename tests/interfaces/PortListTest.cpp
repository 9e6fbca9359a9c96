/*
 * Covers actions over the whole port list: ConnectAll with nothing enabled, with every port
 * failing and with only some failing, choosing the monitored port by position, and the connection
 * test that opens and closes each port once. Bind failures are produced by a listener that already
 * holds the chosen TCP port.
 */
#include "PortFixture.h"
#include "tests/support/LoopbackPeer.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/TestWait.h"

namespace {

using loopback::FreePort;
using loopback::TPeer;
using ports::PortTest;
using testsupport::LoopbackServer;
using testsupport::WaitFor;

using PortListTest = PortTest;

TEST_F(PortListTest, WithNoEnabledPortConnectAllSucceedsWithoutOpeningAnything) {
    EXPECT_TRUE(TOVPort::ConnectAll());
    TTCPServer* disabled = LoopbackServer(FreePort());
    disabled->SetDisabled(true);
    EXPECT_TRUE(TOVPort::ConnectAll());
    EXPECT_FALSE(disabled->Connected);
    // A disabled port is skipped entirely: its tile never shows an indicator and no
    // connection-lost notice is raised.
    EXPECT_FALSE(TileOf(disabled).shown);
    EXPECT_FALSE(NotifyFlags.ConnLost);
}

TEST_F(PortListTest, WhenEveryEnabledPortFailsAllAreDisconnected) {
    const int port = FreePort();
    loopback::TListener occupied;
    ASSERT_TRUE(occupied.Listen(port));
    TTCPServer* failing = LoopbackServer(port);
    EXPECT_FALSE(TOVPort::ConnectAll());
    EXPECT_FALSE(PortsConnected);
    EXPECT_FALSE(failing->Connected);
    EXPECT_EQ(TileOf(failing).indicator, 0x0000FFu);
}

TEST_F(PortListTest, OnlyTheOpenPortIsStartedAndAcceptsClients) {
    const int openPort = FreePort();
    TTCPServer* open = LoopbackServer(openPort);
    const int busyPort = FreePort();
    loopback::TListener occupied;
    ASSERT_TRUE(occupied.Listen(busyPort));
    LoopbackServer(busyPort);
    terminal->Connect();
    ASSERT_TRUE(terminal->Connected());
    // The failing port raises the connection-lost notice, yet the program still connects through
    // the other port.
    EXPECT_TRUE(NotifyFlags.ConnLost);
    TPeer peer;
    ASSERT_TRUE(peer.Connect(openPort));
    EXPECT_TRUE(WaitFor([&] { return open->ClientCount() == 1; }));
}

TEST_F(PortListTest, SetMonitoredPortMonitorsTheNthPortOnly) {
    TTCPServer* ports[3] = {LoopbackServer(1), LoopbackServer(2), LoopbackServer(3)};
    // Positions count from 1, and 0 monitors no port.
    TOVPort::SetMonitoredPort(2);
    EXPECT_FALSE(ports[0]->Monitored);
    EXPECT_TRUE(ports[1]->Monitored);
    EXPECT_FALSE(ports[2]->Monitored);
    TOVPort::SetMonitoredPort(0);
    EXPECT_FALSE(ports[1]->Monitored);
}

TEST_F(PortListTest, ConnectionTestOpensAndClosesEachPortAndLeavesItsResult) {
    const int port = FreePort();
    TTCPServer* good = LoopbackServer(port);
    // Both servers use the same TCP port, so only good binds and clash shows the failure color.
    TTCPServer* clash = LoopbackServer(port);
    TOVPort::ConnectionTest();
    EXPECT_FALSE(good->Connected);
    EXPECT_FALSE(clash->Connected);
    EXPECT_TRUE(TileOf(good).shown);
    EXPECT_EQ(TileOf(good).indicator, 0x008000u);
    EXPECT_EQ(TileOf(clash).indicator, 0x0000FFu);
    // Closed again: the port binds at once.
    EXPECT_TRUE(TOVPort::ConnectAll());
    EXPECT_TRUE(good->Connected);

    TOVPort::DisconnectAll();
    terminal->Connect();
    TileOf(good).shown = false;
    // While the program is connected, ConnectionTest leaves the tiles as they are.
    TOVPort::ConnectionTest();
    EXPECT_FALSE(TileOf(good).shown);
}

} // namespace
