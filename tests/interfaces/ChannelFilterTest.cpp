/*
 * Checks that a TCP server port's channel filter, here admitting 100 through 200, decides which
 * channels go out to a connected client and which received frames reach the channel store. The
 * expectations also show channels 0, 1 and 49 passing in spite of the low bound.
 */
#include "PortFixture.h"
#include "tests/support/LoopbackPeer.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/TestWait.h"

namespace {

using loopback::FreePort;
using loopback::TPeer;
using ports::PortTest;
using testsupport::WaitFor;

class ChannelFilterTest : public PortTest {
protected:
    void SetUp() override {
        PortTest::SetUp();
        const int port = FreePort();
        server = testsupport::LoopbackServer(port);
        server->SetFilterActive(true);
        server->SetFilterLow(100);
        server->SetFilterHigh(200);
        terminal->Connect();
        ASSERT_TRUE(terminal->Connected());
        ASSERT_TRUE(peer.Connect(port));
        // Waiting until the client is counted makes sure the server sends to it before the test
        // starts sending.
        ASSERT_TRUE(WaitFor([&] { return server->ClientCount() == 1; }));
    }

    TTCPServer* server = nullptr;
    TPeer peer;
};

TEST_F(ChannelFilterTest, OnlyAdmittedChannelsAreSent) {
    for (int channel : {60, 49, 100, 250, 150, 99, 200, 201})
        TOVPort::SendToAll(channel, "#" + std::to_string(channel) + "F1;");
    TOVPort::SendToAll(0, "#0Send;");
    // Channel 0's frame marks the end, so everything sent before it has arrived: 60, 99, 201 and
    // 250 are held back, while 100 and 200 show the bounds are inclusive.
    EXPECT_EQ(peer.ReadUntil("#0Send;"), "#49F1;#100F1;#150F1;#200F1;#0Send;");

    EXPECT_FALSE(TOVPort::HasPortForChannel(60));
    EXPECT_TRUE(TOVPort::HasPortForChannel(49));
    EXPECT_TRUE(TOVPort::HasPortForChannel(150));
    bool ok = true;
    terminal->SendFloat(60, 1, ok);
    EXPECT_FALSE(ok);

    server->SetFilterLow(300);
    EXPECT_FALSE(TOVPort::HasPortForChannel(250));
    EXPECT_TRUE(TOVPort::HasPortForChannel(49));
    server->SetFilterActive(false);
    EXPECT_TRUE(TOVPort::HasPortForChannel(60));
}

TEST_F(ChannelFilterTest, OnlyAdmittedChannelsAreReceived) {
    peer.Send("#60F1;#49F2;#99F3;#201F4;#100F5;#200F6;#1F9;");
    // Channel 1 comes last, so once it holds 9 every earlier frame has been handled.
    ASSERT_TRUE(WaitFor([&] { return Value(1) == 9; }));
    EXPECT_EQ(Value(60), 0);
    EXPECT_EQ(Value(49), 2);
    EXPECT_EQ(Value(99), 0);
    EXPECT_EQ(Value(201), 0);
    EXPECT_EQ(Value(100), 5);
    EXPECT_EQ(Value(200), 6);
}

} // namespace
