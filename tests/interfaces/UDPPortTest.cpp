#include "PortFixture.h"
#include "interfaces/uUDPPort.h"
#include "tests/support/LoopbackPeer.h"
#include "tests/support/TestWait.h"

namespace {

using loopback::TDatagram;
using loopback::TDatagramPeer;
using ports::PortTest;
using testsupport::WaitFor;

class UDPPortTest : public PortTest {
protected:
    void SetUp() override {
        PortTest::SetUp();
        peerPort = station.Bind();
        ASSERT_NE(peerPort, 0);
        do
            ownPort = loopback::FreeUdpPort();
        while (ownPort == peerPort);
        port = TUDPPort::PortCreate();
        port->ip = "127.0.0.1";
        port->port = std::to_string(ownPort);
        port->clientIp = "127.0.0.1";
        port->clientPort = std::to_string(peerPort);
    }

    TDatagramPeer station;
    int peerPort = 0;
    int ownPort = 0;
    TUDPPort* port = nullptr;
};

TEST_F(UDPPortTest, ADatagramMayHoldSeveralFramesButAFrameDoesNotSpanTwo) {
    TOVPort::SetMonitoredPort(1);
    terminal->Connect();
    ASSERT_TRUE(terminal->Connected());

    station.SendTo(ownPort, "#1F1;#2F2;");
    ASSERT_TRUE(WaitFor([&] { return Value(1) == 1 && Value(2) == 2; }));
    station.SendTo(ownPort, "#3F");
    station.SendTo(ownPort, "3;");
    ASSERT_TRUE(WaitFor([&] { return monitor.BlockEnds() == 3; }));
    EXPECT_EQ(Value(3), 0);
    EXPECT_EQ(monitor.Received(), (std::vector<std::string>{"'#1F1;'", "'#2F2;'"}));
    EXPECT_EQ(monitor.Raw(), "#1F1;#2F2;#3F3;");
}

TEST_F(UDPPortTest, AnySenderIsHeardWhileEveryFrameGoesToThePeerAsOneDatagramFromTheOwnPort) {
    TDatagramPeer stranger;
    ASSERT_NE(stranger.Bind("127.0.0.2"), 0);
    terminal->Connect();
    ASSERT_TRUE(terminal->Connected());

    stranger.SendTo(ownPort, "#4F4;");
    ASSERT_TRUE(WaitFor([&] { return Value(4) == 4; }));
    bool ok = false;
    terminal->SendFloat(6, 2, ok);
    EXPECT_TRUE(ok);
    terminal->SendString(7, "Test", ok);
    EXPECT_TRUE(ok);

    for (const char* frame : {"#6F2;", "#7STest;"}) {
        TDatagram datagram;
        ASSERT_TRUE(station.Receive(datagram)) << frame;
        EXPECT_EQ(datagram.text, frame);
        EXPECT_EQ(datagram.fromIp, "127.0.0.1");
        EXPECT_EQ(datagram.fromPort, ownPort);
    }
    TDatagram stray;
    EXPECT_FALSE(stranger.Receive(stray, 100));
}

TEST_F(UDPPortTest, AnOwnAddressThatIsNotLocalOrAPortInUseFailsAndShowsRed) {
    for (const auto& [ip, ownPortText] : {std::pair<std::string, std::string>{"192.0.2.1", port->port},
                                          {"127.0.0.1", std::to_string(peerPort)}}) {
        SCOPED_TRACE(ip + " /" + ownPortText);
        port->ip = ip;
        port->port = ownPortText;
        ExpectConnectFails(port, "Binden an " + ip + " /" + ownPortText + ": ");
    }
}

} // namespace
