#include "platform/uBlockSocket.h"
#include "platform/uLocalAddresses.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace {

TEST(BlockSocket, UdpDatagramsGoToThePeerAndAreReceivedFromAnySender) {
    TUDPBlockSocket a, b;
    ASSERT_EQ(a.CreateSocket(), 0);
    ASSERT_EQ(b.CreateSocket(), 0);
    ASSERT_EQ(a.Bind("127.0.0.1", "0"), 0);
    ASSERT_EQ(b.Bind("127.0.0.1", "0"), 0);
    ASSERT_EQ(a.SetPeer("127.0.0.1", std::to_string(b.LocalPort())), 0);

    char buffer[64];
    std::size_t received = 0;
    EXPECT_EQ(b.RecvDatagram(buffer, sizeof buffer, 10, received), SockTimeout);
    EXPECT_EQ(a.SendDatagram("#1F1;#2F2;"), 0);
    EXPECT_EQ(a.SendDatagram("#3F3;"), 0);
    ASSERT_EQ(b.RecvDatagram(buffer, sizeof buffer, 1000, received), 0);
    EXPECT_EQ(std::string(buffer, received), "#1F1;#2F2;");
    ASSERT_EQ(b.RecvDatagram(buffer, sizeof buffer, 1000, received), 0);
    EXPECT_EQ(std::string(buffer, received), "#3F3;");
}

TEST(BlockSocket, BadAddressesAndMissingPeersAreReportedNotThrown) {
    TTCPBlockSocket socket;
    EXPECT_EQ(socket.Bind("127.0.0.1", "8008"), SockNoSocket);
    ASSERT_EQ(socket.CreateSocket(), 0);
    for (const char* port : {"", "-1", "65536", "80a", " 80"})
        EXPECT_EQ(socket.Bind("127.0.0.1", port), SockBadAddress) << port;
    EXPECT_NE(socket.Bind("192.0.2.1", "0"), 0); // not an address of this computer

    TTCPBlockSocket listener;
    ASSERT_EQ(listener.CreateSocket(), 0);
    ASSERT_EQ(listener.Bind("127.0.0.1", "0"), 0);
    const std::string freePort = std::to_string(listener.LocalPort());
    listener.Close();
    EXPECT_NE(socket.Connect("127.0.0.1", freePort, 1000), 0);
}

// A peer that reads nothing: a send waits for room until its time-out, or until asked to give up.
TEST(BlockSocket, ASendToAPeerThatReadsNothingTimesOutOrGivesUp) {
    using Clock = std::chrono::steady_clock;
    TTCPBlockSocket listener, sender, peer;
    ASSERT_EQ(listener.CreateSocket(), 0);
    ASSERT_EQ(listener.Bind("127.0.0.1", "0"), 0);
    ASSERT_EQ(listener.Listen(), 0);
    ASSERT_EQ(sender.CreateSocket(), 0);
    ASSERT_EQ(sender.Connect("127.0.0.1", std::to_string(listener.LocalPort()), 1000), 0);
    ASSERT_TRUE(listener.CanRead(1000));
    int handle = -1;
    ASSERT_EQ(listener.Accept(handle), 0);
    peer.Adopt(handle);

    // More than the connection's buffers hold, however they grow meanwhile.
    const std::string block(16 * 1024 * 1024, 'x');
    const auto filling = Clock::now();
    EXPECT_EQ(sender.SendString(block, 200), SockTimeout);
    EXPECT_LT(Clock::now() - filling, std::chrono::seconds(5));

    std::atomic<bool> stop{false};
    std::thread stopper([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        stop = true;
    });
    const auto start = Clock::now();
    EXPECT_EQ(sender.SendString(block, 10000, [&] { return stop.load(); }), SockTimeout);
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(2));
    stopper.join();
}

TEST(BlockSocket, LocalAddressesIncludeLoopback) {
    std::vector<std::string> list{"stale"};
    ListLocalAddresses(list);
    EXPECT_NE(std::find(list.begin(), list.end(), "127.0.0.1"), list.end());
    EXPECT_EQ(std::find(list.begin(), list.end(), "stale"), list.end());
}

} // namespace
