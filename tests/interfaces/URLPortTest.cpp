#include "PortFixture.h"
#include "interfaces/uURLPort.h"
#include "platform/uNameLookup.h"
#include "tests/support/HTTPStation.h"
#include "tests/support/NameServer.h"
#include "tests/support/ProcessEntries.h"
#include "tests/support/TestWait.h"

#include <cerrno>
#include <chrono>
#include <map>

namespace {

using loopback::THTTPReply;
using loopback::THTTPRequest;
using loopback::THTTPStation;
using ports::PortTest;
using testsupport::WaitFor;
using Clock = std::chrono::steady_clock;

const std::string StationAuthorization = "Basic c3RhdGlvbjpzM2NyZXQ="; // station:s3cret
const THTTPReply Stall{200, "", true};

int MsSince(Clock::time_point start) {
    return int(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count());
}

class URLPortTest : public PortTest {
protected:
    void SetUp() override {
        PortTest::SetUp();
        port = TURLPort::PortCreate();
    }

    void SendFloat(int channel, double value) {
        bool ok = false;
        terminal->SendFloat(channel, value, ok);
        EXPECT_TRUE(ok);
    }
    bool SendLossRaised() { return NotifyFlags.SendLoss || window.sendLossShown; }

    TURLPort* port = nullptr;
};

TEST_F(URLPortTest, ConnectGetsTheTrimmedAddressWithBasicAuthenticationWhenAUserIsSet) {
    struct Case {
        std::string user, password;
        int status;
        std::string authorization; // empty: no header at all
    };
    for (const Case& c : {Case{"", "", 200, ""}, Case{"station", "s3cret", 200, StationAuthorization},
                          Case{"", "ignored", 404, ""}}) {
        SCOPED_TRACE(c.user + " " + std::to_string(c.status));
        THTTPStation station([&](const THTTPRequest&) { return THTTPReply{c.status, "#9F1;"}; });
        port->url = " \t" + station.Url("/io") + " \r\n";
        port->username = c.user;
        port->password = c.password;
        port->Connect();
        EXPECT_TRUE(port->Connected);
        EXPECT_EQ(TileOf(port).indicator, 0x008000u);
        EXPECT_EQ(port->url, station.Url("/io"));
        const auto requests = station.Requests();
        ASSERT_EQ(requests.size(), 1u);
        EXPECT_EQ(requests[0].Method, "GET");
        EXPECT_EQ(requests[0].Target, "/io");
        EXPECT_EQ(requests[0].HasHeader("Authorization"), !c.authorization.empty());
        EXPECT_EQ(requests[0].Header("Authorization"), c.authorization);
        port->Disconnect();
        // The answer to the GET is not taken as received.
        EXPECT_EQ(Value(9), 0);
    }
}

TEST_F(URLPortTest, EachFrameIsOnePostAndFramesInTheFirst256BytesOfTheAnswerAreReceived) {
    const std::string pad(256, 'x');
    // Answer to each posted frame, and the channel and value that answer leads to.
    struct Case {
        std::string posted;
        THTTPReply reply;
        int channel;
        double value;
    };
    const std::vector<Case> cases = {
        {"#1F1;", {200, "#2F5;"}, 2, 5},
        {"#1F2;", {200, pad.substr(0, 251) + "#3F7;" + pad.substr(0, 40)}, 3, 7}, // ends at byte 256
        {"#1F3;", {200, pad.substr(0, 252) + "#4F9;" + pad.substr(0, 40)}, 4, 0}, // ends at byte 257
        {"#1F4;", {200, pad + "#5F9;"}, 5, 0},                                    // starts at byte 257
        {"#1F5;", {404, "#6F1;"}, 6, 1},                                          // any status
    };
    std::map<std::string, THTTPReply> replies;
    for (const Case& c : cases)
        replies[c.posted] = c.reply;
    THTTPStation station([&](const THTTPRequest& r) {
        const auto it = replies.find(r.Body);
        return it == replies.end() ? THTTPReply{} : it->second;
    });
    port->url = station.Url("/io");
    port->username = "station";
    port->password = "s3cret";
    terminal->Connect();
    ASSERT_TRUE(terminal->Connected());
    for (int i = 1; i <= 5; ++i)
        SendFloat(1, i);

    // Requests are made one after another, so the last answer comes after all the others.
    ASSERT_TRUE(WaitFor([&] { return Value(6) == 1; }));
    for (const Case& c : cases)
        EXPECT_EQ(Value(c.channel), c.value) << c.posted;
    const auto requests = station.Requests();
    ASSERT_EQ(requests.size(), 1 + cases.size());
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const THTTPRequest& post = requests[i + 1];
        EXPECT_EQ(post.Method, "POST");
        EXPECT_EQ(post.Target, "/io");
        EXPECT_EQ(post.Body, cases[i].posted);
        EXPECT_EQ(post.Header("Content-Type"), "text/html");
        EXPECT_EQ(post.Header("Authorization"), StationAuthorization);
    }
    EXPECT_FALSE(SendLossRaised());
}

TEST_F(URLPortTest, AStalledPostIsAbortedAfterTheTimeOutWithANoticeAndTheNextFrameIsPosted) {
    THTTPStation station([](const THTTPRequest& r) {
        return r.Body == "#1F1;" ? Stall : THTTPReply{200, "#2F3;"};
    });
    port->url = station.Url();
    port->timeout = 300;
    terminal->Connect();
    ASSERT_TRUE(terminal->Connected());
    const auto start = Clock::now();
    SendFloat(1, 1);
    SendFloat(1, 2);
    ASSERT_TRUE(WaitFor([&] { return Value(2) == 3; }));
    const int elapsed = MsSince(start);
    EXPECT_GE(elapsed, 290);
    EXPECT_LT(elapsed, 1000);
    EXPECT_TRUE(SendLossRaised());
    ASSERT_EQ(station.RequestCount(), 3u);
    EXPECT_EQ(station.Requests()[2].Body, "#1F2;");
}

TEST_F(URLPortTest, ATimeOutOfZeroAbortsEveryPostAtOnce) {
    THTTPStation station;
    port->url = station.Url();
    port->timeout = 0;
    terminal->Connect();
    ASSERT_TRUE(terminal->Connected());
    SendFloat(1, 1);
    EXPECT_TRUE(WaitFor([&] { return SendLossRaised(); }));
    EXPECT_EQ(station.RequestCount(), 1u);
}

TEST_F(URLPortTest, DisconnectAbortsARunningPostAtOnceAndAFullQueueRaisesTheNotice) {
    THTTPStation station([](const THTTPRequest& r) { return r.Method == "POST" ? Stall : THTTPReply{}; });
    port->url = station.Url();
    terminal->Connect();
    ASSERT_TRUE(terminal->Connected());
    SendFloat(1, 1);
    ASSERT_TRUE(WaitFor([&] { return station.RequestCount() == 2; }));

    for (int i = 0; i < 99; ++i)
        port->Send("#1F2;");
    EXPECT_FALSE(NotifyFlags.SendLoss);
    port->Send("#1F3;");
    EXPECT_TRUE(NotifyFlags.SendLoss);

    NotifyFlags.SendLoss = false;
    const auto start = Clock::now();
    port->Disconnect();
    EXPECT_LT(MsSince(start), 500);
    // The aborted frame is dropped like the queued ones, without a notice.
    EXPECT_FALSE(NotifyFlags.SendLoss);
    EXPECT_EQ(station.RequestCount(), 2u);
}

TEST_F(URLPortTest, ConnectFailsWithoutAnHTTPStationThatAnswersWithinOneSecond) {
    THTTPStation silent([](const THTTPRequest&) { return Stall; });
    THTTPStation station;
    struct Case {
        std::string url;
        int minMs;
    };
    const std::string nobody = "http://127.0.0.1:" + std::to_string(loopback::FreePort()) + "/";
    const std::string secure = "https://127.0.0.1:" + std::to_string(station.Port()) + "/";
    for (const Case& c : {Case{nobody, 0}, Case{silent.Url(), 900}, Case{secure, 0},
                          Case{"file:///etc/hostname", 0}, Case{" \t ", 0}}) {
        SCOPED_TRACE(c.url);
        TOVPort::FreeAllPorts();
        port = TURLPort::PortCreate();
        port->url = c.url;
        window.connectionLostShown = false;
        const auto start = Clock::now();
        terminal->Connect();
        const int elapsed = MsSince(start);
        EXPECT_GE(elapsed, c.minMs);
        EXPECT_LT(elapsed, 1500);
        EXPECT_FALSE(terminal->Connected());
        EXPECT_FALSE(port->Connected);
        EXPECT_TRUE(window.connectionLostShown);
        // An empty address fails too, and says so.
        EXPECT_TRUE(TileOf(port).shown);
        EXPECT_EQ(TileOf(port).indicator, 0x0000FFu);
        EXPECT_FALSE(port->FailReason.IsEmpty());
    }
    EXPECT_EQ(station.RequestCount(), 0u);
}

// A failed connect says why in the program's words, or the system's where the system refused: a
// port nobody listens on as the TCP ports say it, a silent name server as a time-out, and one
// that answers only garbage as a name that could not be resolved.
TEST_F(URLPortTest, AFailedConnectSaysWhyInTheProgramsWords) {
    loopback::TNameServer names;
    ASSERT_TRUE(names.Bound());
    TNameLookup::SetServers(names.Address());
    const std::string nobody = "http://127.0.0.1:" + std::to_string(loopback::FreePort()) + "/";
    const struct {
        std::string url;
        bool garbage;
        std::string reason;
    } cases[] = {
        {nobody, false, TLangText::SystemError(ECONNREFUSED).Utf8()},
        {"http://station.test/", false, "Zeitüberschreitung"},
        {"http://station.test/", true, "Der Hostname konnte nicht aufgelöst werden"},
        {"https://127.0.0.1/", false, "Nur http-Adressen werden unterstützt"},
        {"http://[::1]/", false, "IPv6-Adressen werden nicht unterstützt"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url + (c.garbage ? " garbage" : ""));
        names.Garbage = c.garbage;
        port->url = c.url;
        port->Connect();
        EXPECT_FALSE(port->Connected);
        EXPECT_EQ(port->FailReason.Utf8(), "Keine Antwort: " + c.reason);
        port->Disconnect();
    }
    TNameLookup::SetServers("");
}

// A station named by a host name whose name server stops answering. "Trennen" while the POST
// thread waits for the lookup returns at once, a connect gives up after its second, and over
// many such rounds no lookup, socket or thread is left behind.
TEST_F(URLPortTest, ASilentNameServerHoldsNeitherDisconnectNorConnectAndLeavesNothingBehind) {
    loopback::TNameServer names;
    ASSERT_TRUE(names.Bound());
    TNameLookup::SetServers(names.Address());
    // Each answer ends its connection, so every request looks the name up anew.
    THTTPStation station([](const THTTPRequest&) { return THTTPReply{200, "", false, true}; });
    port->url = "http://station.test:" + std::to_string(station.Port()) + "/io";
    const int descriptors = testsupport::OpenDescriptors();
    const int threads = testsupport::RunningThreads();
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        names.Answering = true;
        terminal->Connect();
        ASSERT_TRUE(terminal->Connected());
        names.Answering = false;
        const int asked = names.Queries();
        SendFloat(1, round);
        ASSERT_TRUE(WaitFor([&] { return names.Queries() > asked; }));
        auto start = Clock::now();
        terminal->Disconnect();
        EXPECT_LT(MsSince(start), 300);

        start = Clock::now();
        terminal->Connect();
        EXPECT_FALSE(port->Connected);
        EXPECT_LT(MsSince(start), 1300);
        terminal->Disconnect();
    }
    EXPECT_TRUE(WaitFor([&] { return testsupport::OpenDescriptors() <= descriptors; }));
    EXPECT_TRUE(WaitFor([&] { return testsupport::RunningThreads() <= threads; }));
    TNameLookup::SetServers("");
}

TEST_F(URLPortTest, ThePasswordIsNeitherDescribedNorShownInTheTerminal) {
    EXPECT_EQ(port->GetDescription(), "URL ");
    THTTPStation station([](const THTTPRequest&) { return THTTPReply{200, "#2F5;"}; });
    const std::string address = "127.0.0.1:" + std::to_string(station.Port()) + "/io";
    port->url = "http://station:s3cret@" + address;
    port->password = "s3cret";
    EXPECT_EQ(port->GetDescription(), "URL http://" + address);

    TOVPort::SetMonitoredPort(1);
    terminal->Connect();
    ASSERT_TRUE(terminal->Connected());
    SendFloat(1, 1);
    ASSERT_TRUE(WaitFor([&] { return Value(2) == 5 && monitor.BlockEnds() > 0; }));
    EXPECT_EQ(station.Requests()[1].Header("Authorization"), StationAuthorization);
    std::string shown = monitor.Raw();
    for (const auto& text : monitor.Sent())
        shown += text;
    for (const auto& text : monitor.Received())
        shown += text;
    EXPECT_NE(shown.find("#2F5;"), std::string::npos);
    EXPECT_EQ(shown.find("s3cret"), std::string::npos);
}

TEST(URLAddressTest, HidingCredentialsDropsOnlyTheUserPart) {
    const std::pair<std::string, std::string> cases[] = {
        {"http://u:p@host:8080/a@b?c", "http://host:8080/a@b?c"},
        {"u:p@host/x", "host/x"},
        {"http://a@b@host/", "http://host/"},
        {"http://host/x?mail=a@b#c@d", "http://host/x?mail=a@b#c@d"},
        {"host/next?to=http://u:p@other", "host/next?to=http://u:p@other"},
        {"", ""},
    };
    for (const auto& [address, shown] : cases)
        EXPECT_EQ(TURLPort::HideCredentials(address), shown) << address;
}

// An address typed where the field showed it without its user part keeps the stored one while
// it names the same scheme, host and port; another one goes without.
TEST(URLAddressTest, ATypedAddressKeepsTheStoredUserPartOnlyForTheSameHost) {
    const struct {
        const char* typed;
        const char* stored;
        const char* kept;
    } cases[] = {
        {"http://host/b", "http://u:p@host/a", "http://u:p@host/b"},
        {"host:80/b?c", "http://u:p@HOST/a", "u:p@host:80/b?c"},
        {"HTTP://Host:0080/", "http://u:p@host/a", "HTTP://u:p@Host:0080/"},
        {"http://v:q@host/a", "http://u:p@host/a", "http://v:q@host/a"},
        {"http://@host/a", "http://u:p@host/a", "http://@host/a"},
        {"http://host/a", "http://host/x?mail=a@b", "http://host/a"},
        {"", "http://u:p@host/a", ""},
        // Another host, port or scheme.
        {"other/a", "http://u:p@host/a", "other/a"},
        {"http://host.evil/a", "http://u:p@host/a", "http://host.evil/a"},
        {"http://host:8080/a", "http://u:p@host/a", "http://host:8080/a"},
        {"http://host/a", "http://u:p@host:8080/a", "http://host/a"},
        {"https://host/a", "http://u:p@host/a", "https://host/a"},
        {"http://host/?to=x@y", "https://a@b@host/", "http://host/?to=x@y"},
        {"http://evil/?@host", "http://u:p@host/", "http://evil/?@host"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TURLPort::KeepCredentials(c.typed, c.stored), c.kept) << c.typed << " over " << c.stored;
}

} // namespace
