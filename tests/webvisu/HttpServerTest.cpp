#include "NonReadingClients.h"
#include "SlowHeaderClients.h"
#include "tests/support/HttpClient.h"
#include "tests/support/LoopbackPeer.h"
#include "tests/support/TestWait.h"
#include "webvisu/uHTTPServer.h"
#include "webvisu/uServerDataHandling.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using httpclient::HttpReply;
using httpclient::ReadReply;
using httpclient::ReadToEnd;
using loopback::TPeer;
using Clock = std::chrono::steady_clock;

long long MsSince(Clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

// This process's threads.
int ThreadCount() {
    int count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/task"))
        ++count;
    return count;
}

// This process's descriptors of TCP sockets whose own port is the port: a server's listener and
// the connections it accepted, not the clients that connect to it.
int ServerDescriptors(int port) {
    std::set<std::string> inodes;
    std::ifstream table("/proc/net/tcp");
    std::string line;
    std::getline(table, line);
    char wanted[8];
    std::snprintf(wanted, sizeof wanted, ":%04X", port);
    while (std::getline(table, line)) {
        std::istringstream fields(line);
        std::string slot, local, remote, state, queues, timer, retransmits, uid, timeout, inode;
        fields >> slot >> local >> remote >> state >> queues >> timer >> retransmits >> uid >> timeout >>
            inode;
        if (local.ends_with(wanted) && inode != "0") inodes.insert("socket:[" + inode + "]");
    }
    int count = 0;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        std::error_code error;
        const std::filesystem::path target = std::filesystem::read_symlink(entry.path(), error);
        if (!error && inodes.contains(target.string())) ++count;
    }
    return count;
}

// The server bare, on 127.0.0.1 at a port of its own choice, with no request routine: every
// request gets the default page. Reads time out after ReadTimeoutMs.
class HttpServerTest : public testing::Test {
protected:
    static constexpr int ReadTimeoutMs = 400;

    void SetUp() override {
        server = std::make_unique<THttpServerThread>();
        server->ip = "127.0.0.1";
        server->port = "0";
        server->ClientTimeoutMs = ReadTimeoutMs;
    }
    void TearDown() override { THttpServerThread::StopAndFree(server); }

    void Listen() {
        ASSERT_EQ(server->Listen(), 0);
        port = server->LocalPort();
    }
    TPeer Connect() {
        TPeer peer;
        EXPECT_TRUE(peer.Connect(port));
        return peer;
    }
    // Every request is answered with a body of that many bytes, which runs onCut when it does not
    // reach its peer whole.
    void AnswerEveryRequestWith(std::size_t bytes, std::function<void()> onCut = {}) {
        AnswerRequestsWith([bytes](const std::string&) { return bytes; }, std::move(onCut));
    }
    // Every request is answered with a body of as many bytes as the size names for its URI.
    void AnswerRequestsWith(std::function<std::size_t(const std::string& uri)> size,
                            std::function<void()> onCut = {}) {
        server->OnNewClient = [this](THttpConnection& connection) {
            connection.Client = std::make_unique<TClientThreadData>(store);
        };
        server->OnRequest = [size, onCut](const std::string&, const std::string& uri,
                                          std::vector<std::string>& headers, TClientThreadData*,
                                          const std::string&, THttpReplyBody& body, int& status) {
            headers.clear();
            body = std::string(size(uri), 'x');
            body.OnCut = onCut;
            status = 200;
        };
    }
    // Of clients that each send a request 50 ms after their connect, as from a browser behind a
    // proxy, one after another: how many are answered within 2 s of their request.
    int LateRequestsServed(int attempts) {
        int served = 0;
        for (int attempt = 0; attempt < attempts; ++attempt) {
            TPeer client = Connect();
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            const Clock::time_point asked = Clock::now();
            client.Send("GET /?late HTTP/1.1\r\nHost: x\r\n\r\n");
            if (ReadReply(client, 2000).Status() == 200 && MsSince(asked) < 2000) ++served;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return served;
    }

    TElementStore store;
    std::unique_ptr<THttpServerThread> server;
    int port = 0;
};

TEST_F(HttpServerTest, Http11GetIsAnsweredWithoutReasonPhraseAndTheConnectionStaysOpen) {
    Listen();
    TPeer peer = Connect();
    peer.Send("GET /a?<b>&c HTTP/1.1\r\nHost: x\r\nUser-Agent: test\r\n\r\n");
    const HttpReply reply = ReadReply(peer);
    ASSERT_TRUE(reply.complete);
    EXPECT_EQ(reply.statusLine, "HTTP/1.1 200");
    ASSERT_EQ(reply.headers.size(), 4u);
    EXPECT_EQ(reply.headers[0], "Content-type: Text/Html");
    EXPECT_EQ(reply.headers[1], "Content-length: " + std::to_string(reply.body.size()));
    EXPECT_TRUE(std::regex_match(reply.headers[2],
                                 std::regex(R"(Date: (Mon|Tue|Wed|Thu|Fri|Sat|Sun), \d\d )"
                                            R"((Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec) \d{4} )"
                                            R"(\d\d:\d\d:\d\d [+-]\d{4})")))
        << reply.headers[2];
    EXPECT_EQ(reply.headers[3], "Server: Orvelan Web Visualisation HTTP Server");
    EXPECT_EQ(reply.body, "<html>\r\n<head></head>\r\n<body>\r\nRequest Uri: /a?&lt;b&gt;&amp;c\r\n<br>\r\n"
                          "HTTP server not fully configured!\r\n</body>\r\n</html>\r\n");

    peer.Send("GET /next HTTP/1.1\r\n\r\n");
    EXPECT_EQ(ReadReply(peer).statusLine, "HTTP/1.1 200");
}

TEST_F(HttpServerTest, Http10AndConnectionCloseAreAnsweredThenClosed) {
    Listen();
    for (const char* request : {"GET / HTTP/1.0\r\n\r\n", "GET / HTTP/1.1\r\nConnection: close\r\n\r\n"}) {
        SCOPED_TRACE(request);
        TPeer peer = Connect();
        peer.Send(request);
        const HttpReply reply = ReadReply(peer);
        ASSERT_TRUE(reply.complete);
        EXPECT_EQ(reply.Status(), 200);
        EXPECT_EQ(reply.Header("Connection"), "close");
        EXPECT_TRUE(ReadToEnd(peer));
        EXPECT_TRUE(peer.received.empty());
    }
}

TEST_F(HttpServerTest, PostOnTheDefaultPageGets504WithoutBodyAndTheBodyIsConsumed) {
    Listen();
    TPeer peer = Connect();
    peer.Send("POST /x HTTP/1.1\r\nContent-Length: 5\r\n\r\nhello");
    const HttpReply reply = ReadReply(peer);
    EXPECT_EQ(reply.statusLine, "HTTP/1.1 504");
    ASSERT_EQ(reply.headers.size(), 3u);
    EXPECT_EQ(reply.headers[0], "Content-length: 0");
    EXPECT_TRUE(reply.headers[1].starts_with("Date: "));
    EXPECT_TRUE(reply.headers[2].starts_with("Server: "));
    EXPECT_EQ(reply.body, "");
    // The five bytes were the body, not the start of another request.
    peer.Send("GET / HTTP/1.1\r\n\r\n");
    EXPECT_EQ(ReadReply(peer).statusLine, "HTTP/1.1 200");
}

TEST_F(HttpServerTest, ARequestLineWithoutProtocolGetsOnlyTheStatusLineAndTheBody) {
    Listen();
    TPeer peer = Connect();
    peer.Send("GET /\r\n");
    EXPECT_EQ(peer.ReadUntil("</html>\r\n"),
              " 200\r\n<html>\r\n<head></head>\r\n<body>\r\nRequest Uri: /\r\n"
              "<br>\r\nHTTP server not fully configured!\r\n</body>\r\n</html>\r\n");
}

TEST_F(HttpServerTest, BadRequestsAreClosedWithoutReply) {
    Listen();
    const char* const requests[] = {
        "\r\n",                                               // empty request line
        "GET\r\n",                                            // no URI
        "GET    \r\n",                                        // blanks only after the method
        "GET / FTP/1.0\r\n\r\n",                              // not HTTP
        "GET / http/1.1\r\n\r\n",                             // protocol is case-sensitive
        "POST / HTTP/1.1\r\nContent-Length: 10\r\n\r\nshort", // the body does not come in time
        "GET / HTTP/1.1\r\nHost: x\r\n",                      // the header part does not end in time
    };
    for (const char* request : requests) {
        SCOPED_TRACE(request);
        TPeer peer = Connect();
        peer.Send(request);
        EXPECT_TRUE(ReadToEnd(peer));
        EXPECT_EQ(peer.received, "");
    }
}

TEST_F(HttpServerTest, EachLimitClosesTheConnectionJustBeyondIt) {
    Listen();
    const auto headers = [](int n) {
        std::string text;
        for (int i = 0; i < n; ++i)
            text += "X-H" + std::to_string(i) + ": v\r\n";
        return text;
    };
    const std::string requestLine8k = "GET /" + std::string(8192 - 14, 'a') + " HTTP/1.1";
    ASSERT_EQ(requestLine8k.size(), 8192u);
    const std::string header8k = "X-Long: " + std::string(8192 - 8, 'b');
    // With the request line GET / HTTP/1.1, a head of 32 KiB without its line ends.
    const std::string head32k = header8k + "\r\n" + header8k + "\r\n" + header8k + "\r\n" +
                                "X-Long: " + std::string(32768 - 14 - 3 * 8192 - 8, 'b');
    struct Case {
        const char* what;
        std::string request;
        bool answered;
    } cases[] = {
        {"request line of 8 KiB", requestLine8k + "\r\n\r\n", true},
        {"request line of 8 KiB + 1", "GET /a" + requestLine8k.substr(5) + "\r\n\r\n", false},
        {"header line of 8 KiB", "GET / HTTP/1.1\r\n" + header8k + "\r\n\r\n", true},
        {"header line of 8 KiB + 1", "GET / HTTP/1.1\r\n" + header8k + "b\r\n\r\n", false},
        {"100 header lines", "GET / HTTP/1.1\r\n" + headers(100) + "\r\n", true},
        {"101 header lines", "GET / HTTP/1.1\r\n" + headers(101) + "\r\n", false},
        {"head of 32 KiB", "GET / HTTP/1.1\r\n" + head32k + "\r\n\r\n", true},
        {"head of 32 KiB + 1", "GET / HTTP/1.1\r\n" + head32k + "b\r\n\r\n", false},
        {"body of 64 KiB", "POST / HTTP/1.1\r\nContent-Length: 65536\r\n\r\n" + std::string(65536, 'c'),
         true},
        {"body of 64 KiB + 1", "POST / HTTP/1.1\r\nContent-Length: 65537\r\n\r\n" + std::string(65537, 'c'),
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TPeer peer = Connect();
        peer.Send(c.request);
        if (c.answered) {
            const HttpReply reply = ReadReply(peer);
            EXPECT_TRUE(reply.complete);
            EXPECT_TRUE(reply.statusLine == "HTTP/1.1 200" || reply.statusLine == "HTTP/1.1 504");
        } else {
            EXPECT_TRUE(ReadToEnd(peer));
            EXPECT_EQ(peer.received, "");
        }
    }
}

// A request that finds every answering thread busy waits for one and is answered, rather than
// being refused.
TEST_F(HttpServerTest, ARequestThatFindsEveryAnsweringThreadBusyWaitsForOne) {
    server->ClientTimeoutMs = 10000;
    std::atomic<int> answering{0};
    std::atomic<bool> release{false};
    server->OnNewClient = [&](THttpConnection& connection) {
        connection.Client = std::make_unique<TClientThreadData>(store);
    };
    server->OnRequest = [&](const std::string&, const std::string& uri, std::vector<std::string>& headers,
                            TClientThreadData*, const std::string&, THttpReplyBody& body, int& status) {
        headers.clear();
        if (uri == "/hold") {
            ++answering;
            for (const auto start = Clock::now(); !release && MsSince(start) < 10000;)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        body = uri;
        status = 200;
    };
    Listen();
    std::vector<TPeer> held;
    for (int i = 0; i < HttpAnsweringThreads; ++i) {
        held.push_back(Connect());
        held.back().Send("GET /hold HTTP/1.1\r\n\r\n");
    }
    ASSERT_TRUE(testsupport::WaitFor([&] { return answering == HttpAnsweringThreads; }));
    TPeer late = Connect();
    late.Send("GET /late HTTP/1.1\r\n\r\n");
    EXPECT_EQ(late.ReadFor(300), "");
    release = true;
    EXPECT_EQ(ReadReply(late).body, "/late");
    for (TPeer& peer : held)
        EXPECT_EQ(ReadReply(peer).body, "/hold");
}

// With every connection the server holds taken, the one that has waited longest for a whole
// request makes room for a newcomer, whether it is idle after an answer or in the middle of its
// head.
TEST_F(HttpServerTest, AtTheConnectionLimitTheLongestWaitingMakesRoomForANewcomer) {
    constexpr int Limit = 8;
    server->ClientTimeoutMs = 10000;
    server->MaxConnections = Limit;
    Listen();
    // In the order of their waiting: the even ones idle after an answer, the odd ones in the
    // middle of their head.
    std::vector<TPeer> waiting;
    for (int i = 0; i < Limit; ++i) {
        waiting.push_back(Connect());
        if (i % 2 == 0)
            ASSERT_EQ(httpclient::Request(waiting.back(), "GET", "/").Status(), 200);
        else
            waiting.back().Send("GET / HTTP/1.1\r\nHost: x\r\n");
        ASSERT_TRUE(testsupport::WaitFor([&] { return server->ConnectionCount() == i + 1; }));
    }
    std::vector<TPeer> newcomers;
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        newcomers.push_back(Connect());
        EXPECT_EQ(httpclient::Request(newcomers.back(), "GET", "/").Status(), 200);
        EXPECT_TRUE(ReadToEnd(waiting[std::size_t(i)], 1000)) << "the longest waiting one makes room";
        EXPECT_EQ(waiting[std::size_t(i)].received, "");
    }
    EXPECT_EQ(server->ConnectionCount(), Limit);
    // The next one still holds its place and gets its answer once its head is whole.
    waiting[3].Send("\r\n");
    EXPECT_EQ(ReadReply(waiting[3]).Status(), 200);
}

// Stations that send their request head a line at a time, each line well within the time-out,
// are closed unanswered once the time-out has passed since their first byte; a browser that
// tries meanwhile gets served although they took every slot.
TEST_F(HttpServerTest, SlowRequestHeadsAreClosedInTimeAndABrowserIsServedMeanwhile) {
    server->ClientTimeoutMs = 2000;
    constexpr int LinePauseMs = 500;
    Listen();
    struct TSlow {
        TPeer peer;
        Clock::time_point started;
        std::atomic<long long> closedAfterMs{-1};
    };
    std::vector<TSlow> slow(40);
    for (TSlow& s : slow) {
        ASSERT_TRUE(s.peer.Connect(port));
        s.started = Clock::now();
        s.peer.Send("GET / HTTP/1.1\r\n");
    }
    std::atomic<bool> done{false};
    std::thread trickle([&] {
        for (int line = 0; !done; ++line) {
            for (TSlow& s : slow) {
                if (s.closedAfterMs >= 0) continue;
                if (!s.peer.ReadMore(0))
                    s.closedAfterMs = MsSince(s.started);
                else
                    s.peer.Send("X-Line-" + std::to_string(line) + ": v\r\n");
            }
            for (int waited = 0; waited < LinePauseMs && !done; waited += 20)
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    });

    bool served = false;
    const Clock::time_point start = Clock::now();
    while (!served && MsSince(start) < 10000) {
        TPeer browser;
        if (!browser.Connect(port)) continue;
        browser.Send("GET / HTTP/1.1\r\nHost: x\r\n\r\n");
        served = ReadReply(browser, 500).complete;
        if (!served) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_TRUE(served);
    EXPECT_TRUE(testsupport::WaitFor(
        [&] {
            return std::all_of(slow.begin(), slow.end(), [](const TSlow& s) { return s.closedAfterMs >= 0; });
        },
        10000));
    done = true;
    trickle.join();
    for (const TSlow& s : slow) {
        EXPECT_GE(s.closedAfterMs, 0);
        EXPECT_LT(s.closedAfterMs, server->ClientTimeoutMs + LinePauseMs + testsupport::ScaledMs(1000));
        EXPECT_EQ(s.peer.received, "");
    }
}

// Forty clients that send their heads a byte a second, are closed when their head is not whole
// in time and connect again at once: a browser that asks meanwhile is served within two seconds
// every time.
TEST_F(HttpServerTest, SlowHeadsClosedInTimeAndBackAtOnceCannotKeepABrowserOut) {
    server->ClientTimeoutMs = 2000;
    Listen();
    webtest::SlowHeaderClients slow(port, 40);
    ASSERT_TRUE(
        testsupport::WaitFor([&] { return slow.Connections() >= 40 && server->ConnectionCount() >= 40; }));
    for (int poll = 0; poll < 6; ++poll) {
        SCOPED_TRACE(poll);
        const Clock::time_point asked = Clock::now();
        TPeer browser = Connect();
        browser.Send("GET /?poll HTTP/1.1\r\nHost: x\r\n\r\n");
        EXPECT_EQ(ReadReply(browser, 2000).Status(), 200);
        EXPECT_LT(MsSince(asked), 2000);
        // The browser's next poll comes half a second later.
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
    }
    EXPECT_GT(slow.Connections(), 40) << "the slow clients did come back";
}

// Thirty-two clients that send whole requests and never read their answers, and forty that send
// their heads a byte a second, all connecting again whenever closed: a client whose request
// follows its connect by 50 ms, as from a browser behind a proxy, is served within 2 s every time.
TEST_F(HttpServerTest, ARequestSentLateAfterItsConnectIsServedWhileNonReadersAndSlowHeadsAttack) {
    server->ClientTimeoutMs = HttpClientTimeoutMs;
    Listen();
    webtest::NonReadingClients nonReaders(port, 32);
    webtest::SlowHeaderClients slow(port, 40);
    ASSERT_TRUE(
        testsupport::WaitFor([&] { return nonReaders.Connections() >= 32 && slow.Connections() >= 40; }));
    EXPECT_EQ(LateRequestsServed(20), 20);
}

// Thirty-three browser pages, each polling every 100 ms on its own keep-alive connection: none
// finds its connection closed under it.
TEST_F(HttpServerTest, ThirtyThreeKeepAliveBrowsersKeepTheirConnections) {
    server->ClientTimeoutMs = HttpClientTimeoutMs;
    Listen();
    constexpr int Browsers = 33;
    constexpr int PollsEach = 20;
    std::atomic<int> polls{0};
    std::atomic<int> closed{0};
    std::atomic<bool> stop{false};
    std::vector<std::thread> browsers;
    for (int i = 0; i < Browsers; ++i)
        browsers.emplace_back([&] {
            TPeer peer;
            if (!peer.Connect(port)) return void(++closed);
            while (!stop) {
                peer.Send("GET /poll HTTP/1.1\r\nHost: x\r\n\r\n");
                if (!ReadReply(peer, 2000).complete) {
                    ++closed;
                    if (!peer.Connect(port)) return;
                    continue;
                }
                ++polls;
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            }
        });
    const bool polled = testsupport::WaitFor([&] { return polls >= Browsers * PollsEach; }, 20000);
    stop = true;
    for (std::thread& browser : browsers)
        browser.join();
    EXPECT_TRUE(polled);
    EXPECT_EQ(closed, 0);
}

// A few hundred clients, slow heads and non-readers, all connecting again whenever closed: a
// client whose request follows its connect by 50 ms is served within 2 s every time, and the
// server starts no thread for them.
TEST_F(HttpServerTest, AFewHundredSlowHeadsAndNonReadersDoNotKeepALateClientOut) {
    server->ClientTimeoutMs = HttpClientTimeoutMs;
    Listen();
    webtest::SlowHeaderClients slow(port, 200);
    webtest::NonReadingClients nonReaders(port, 100);
    const int threads = ThreadCount();
    ASSERT_TRUE(
        testsupport::WaitFor([&] { return slow.Connections() >= 200 && nonReaders.Connections() >= 100; }));
    ASSERT_TRUE(testsupport::WaitFor([&] { return server->ConnectionCount() >= 300; }));
    EXPECT_EQ(LateRequestsServed(10), 10);
    EXPECT_LE(ThreadCount(), threads);
}

// Far more clients than the server holds connections, slow heads and non-readers, all connecting
// again whenever closed: the server keeps to its limit of connections and descriptors and starts
// no thread.
TEST_F(HttpServerTest, AFloodBeyondTheConnectionLimitHoldsBoundedDescriptorsAndThreads) {
    constexpr int Limit = 64;
    server->ClientTimeoutMs = HttpClientTimeoutMs;
    server->MaxConnections = Limit;
    Listen();
    webtest::SlowHeaderClients slow(port, 150);
    webtest::NonReadingClients nonReaders(port, 50);
    const int threads = ThreadCount();
    int mostConnections = 0, mostDescriptors = 0, mostThreads = 0;
    const Clock::time_point start = Clock::now();
    while (MsSince(start) < 2000 || slow.Connections() + nonReaders.Connections() < 400) {
        if (MsSince(start) > 10000) break;
        mostConnections = std::max(mostConnections, server->ConnectionCount());
        mostDescriptors = std::max(mostDescriptors, ServerDescriptors(port));
        mostThreads = std::max(mostThreads, ThreadCount());
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_GE(slow.Connections() + nonReaders.Connections(), 400) << "the clients came back";
    EXPECT_LE(mostConnections, Limit);
    // The listener, the connections, and a newcomer while it takes another's place.
    EXPECT_LE(mostDescriptors, Limit + 2);
    EXPECT_GT(mostDescriptors, Limit / 2) << "the count sees the server's connections";
    EXPECT_LE(mostThreads, threads);
}

// Clients that never read large answers: while the answers waiting for them go beyond the
// budget, the oldest gives way once it has waited a second, and a browser that reads is served
// in time, its own large answer whole.
TEST_F(HttpServerTest, AnswersWaitingBeyondTheBudgetGiveWayToABrowser) {
    // Far beyond what the sockets themselves take.
    constexpr std::size_t AnswerSize = std::size_t(4) << 20;
    server->ClientTimeoutMs = HttpClientTimeoutMs;
    server->PendingAnswerBytes = AnswerSize / 2;
    AnswerEveryRequestWith(AnswerSize);
    Listen();
    webtest::NonReadingClients nonReaders(port, 4, 1);
    ASSERT_TRUE(testsupport::WaitFor([&] { return nonReaders.Connections() >= 4; }));
    for (int poll = 0; poll < 3; ++poll) {
        SCOPED_TRACE(poll);
        const Clock::time_point asked = Clock::now();
        TPeer browser = Connect();
        browser.Send("GET / HTTP/1.1\r\nHost: x\r\n\r\n");
        const HttpReply reply = ReadReply(browser, 3000);
        EXPECT_TRUE(reply.complete);
        EXPECT_EQ(reply.body.size(), AnswerSize);
        // A second until the oldest answers give way, then the making and reading of answers of
        // 4 MiB on a busy machine.
        EXPECT_LT(MsSince(asked), testsupport::ScaledMs(3000));
    }
    EXPECT_GT(nonReaders.Connections(), 4) << "the non-readers' answers gave way";
}

// A peer that takes its large answer slowly but steadily keeps it while the answers waiting for
// their peers are beyond the budget: the answers of peers that take nothing give way to a browser,
// however much older the moving one is.
TEST_F(HttpServerTest, AMovingAnswerKeepsItsPlaceWhileStalledOnesGiveWayToABrowser) {
    // Far beyond what the sockets themselves take; two of them are beyond the budget.
    constexpr std::size_t AnswerSize = std::size_t(16) << 20;
    constexpr std::size_t BrowserAnswerSize = std::size_t(1) << 20;
    // How long the scenario may take to get under way: a busy machine makes and sends the first
    // answers of 16 MiB slowly.
    const int StartMs = testsupport::ScaledMs(30000);
    constexpr std::size_t BytesPerStep = 40000;
    constexpr auto Step = std::chrono::milliseconds(10);
    server->ClientTimeoutMs = HttpClientTimeoutMs;
    server->PendingAnswerBytes = AnswerSize;
    // The browser's answer is beyond what goes at once, so it waits until stalled ones give way;
    // yet small beside 16 MiB, whose making and reading on a busy machine is no part of its wait.
    AnswerRequestsWith(
        [&](const std::string& uri) { return uri == "/browser" ? BrowserAnswerSize : AnswerSize; });
    Listen();
    // The slow reader, 4 MB a second, on a thread of its own.
    std::atomic<std::size_t> slowReceived{0};
    std::atomic<bool> slowClosed{false};
    std::jthread slow([&](std::stop_token stop) {
        TPeer peer;
        if (!peer.Connect(port, 65536)) return;
        peer.Send("GET /slow HTTP/1.1\r\nHost: x\r\n\r\n");
        std::vector<char> block(BytesPerStep);
        const Clock::time_point start = Clock::now();
        for (long n = 1; !stop.stop_requested() && MsSince(start) < 20000; ++n) {
            std::this_thread::sleep_until(start + n * Step);
            const ssize_t got = ::recv(peer.Handle(), block.data(), block.size(), MSG_DONTWAIT);
            if (got == 0 || (got < 0 && errno != EAGAIN && errno != EWOULDBLOCK)) {
                slowClosed = true;
                return;
            }
            if (got > 0 && (slowReceived += std::size_t(got)) > AnswerSize) return;
        }
    });
    ASSERT_TRUE(testsupport::WaitFor([&] { return slowReceived > 0; }, StartMs))
        << "the slow reader got nothing";
    // Four peers that take nothing of their answers: once the first bytes of each have come, the
    // answers waiting are beyond the budget. The later ones' first bytes wait for earlier ones to
    // give way.
    std::vector<TPeer> stalled(4);
    for (TPeer& peer : stalled) {
        ASSERT_TRUE(peer.Connect(port, 2048));
        peer.Send("GET /stalled HTTP/1.1\r\nHost: x\r\n\r\n");
    }
    const auto count = [&](short events) {
        return std::count_if(stalled.begin(), stalled.end(), [&](const TPeer& peer) {
            pollfd p{peer.Handle(), events, 0};
            return ::poll(&p, 1, 0) > 0;
        });
    };
    ASSERT_TRUE(testsupport::WaitFor([&] { return count(POLLIN) == 4; }, StartMs))
        << "the stalled peers got nothing";
    const Clock::time_point asked = Clock::now();
    TPeer browser = Connect();
    browser.Send("GET /browser HTTP/1.1\r\nHost: x\r\n\r\n");
    const HttpReply reply = ReadReply(browser, testsupport::ScaledMs(5000));
    EXPECT_TRUE(reply.complete);
    // A second until the stalled answers may give way, on a busy machine.
    EXPECT_LT(MsSince(asked), testsupport::ScaledMs(4000));
    // Seen without reading: the ends of those that gave way. Those that fit into the budget may stay.
    EXPECT_TRUE(testsupport::WaitFor([&] { return count(POLLRDHUP) >= 1; }, testsupport::ScaledMs(3000)))
        << "the stalled answers did not give way";
    slow.join();
    EXPECT_FALSE(slowClosed) << "the moving answer was given up after " << slowReceived << " bytes";
    EXPECT_GT(slowReceived, AnswerSize);
}

// Answers of bytes their owner keeps anyway add nothing to the budget: beside peers that take
// nothing of four such bodies, four times the budget together, a browser's large answer goes and
// nothing gives way. Once the owner lets them go they count again: the browser's next large answer,
// though of bytes kept, makes the stalled ones give way until the rest fit.
TEST_F(HttpServerTest, BytesTheirOwnerKeepsAddNothingToTheBudgetUntilItLetsThemGo) {
    // Far beyond what the sockets themselves take.
    constexpr std::size_t AnswerSize = std::size_t(4) << 20;
    constexpr int Stalled = 4;
    server->ClientTimeoutMs = HttpClientTimeoutMs;
    server->PendingAnswerBytes = AnswerSize;
    // One body for each stalled peer (/0 to /3), kept while keep is set; the browser's (/4) always.
    std::vector<std::shared_ptr<const std::string>> bodies;
    for (int i = 0; i <= Stalled; ++i)
        bodies.push_back(std::make_shared<const std::string>(AnswerSize, char('a' + i)));
    std::atomic<bool> keep{true};
    server->OnNewClient = [this](THttpConnection& connection) {
        connection.Client = std::make_unique<TClientThreadData>(store);
    };
    server->OnRequest = [&](const std::string&, const std::string& uri, std::vector<std::string>& headers,
                            TClientThreadData*, const std::string&, THttpReplyBody& body, int& status) {
        headers.clear();
        const std::size_t i = std::stoul(uri.substr(1));
        body.Share(bodies[i], *bodies[i], [&keep, i] { return i == Stalled || keep; });
        status = 200;
    };
    Listen();
    std::vector<TPeer> stalled(Stalled);
    for (int i = 0; i < Stalled; ++i) {
        ASSERT_TRUE(stalled[std::size_t(i)].Connect(port, 2048));
        stalled[std::size_t(i)].Send("GET /" + std::to_string(i) + " HTTP/1.1\r\nHost: x\r\n\r\n");
    }
    const auto count = [&](short events) {
        return std::count_if(stalled.begin(), stalled.end(), [&](const TPeer& peer) {
            pollfd p{peer.Handle(), events, 0};
            return ::poll(&p, 1, 0) > 0 && (p.revents & events) != 0;
        });
    };
    ASSERT_TRUE(testsupport::WaitFor([&] { return count(POLLIN) == Stalled; }))
        << "the stalled peers got nothing";
    TPeer browser = Connect();
    const auto ask = [&] {
        browser.Send("GET /" + std::to_string(Stalled) + " HTTP/1.1\r\nHost: x\r\n\r\n");
        return ReadReply(browser, 5000).body.size() == AnswerSize;
    };
    ASSERT_TRUE(ask());
    // Seen without reading: the ends of those that gave way.
    EXPECT_EQ(count(POLLRDHUP), 0) << "answers of bytes kept anyway gave way";

    keep = false;
    // Each large answer lets the answers stalled for a second give way while they do not fit.
    EXPECT_TRUE(testsupport::WaitFor([&] { return ask() && count(POLLRDHUP) >= Stalled - 1; }))
        << count(POLLRDHUP) << " of the stalled answers gave way";
}

// An answer's body of bytes of its own followed by several shared parts reaches its peer whole and
// in order. Parts their owners keep add nothing to the budget: beside peers that take nothing of
// such answers, each beyond the budget, nothing gives way; once the owners let them go, they do.
TEST_F(HttpServerTest, AnAnswerOfItsOwnBytesAndSharedPartsArrivesInOrderAndKeptPartsAddNothing) {
    constexpr std::size_t PartSize = std::size_t(1) << 20;
    constexpr int Stalled = 3;
    server->ClientTimeoutMs = HttpClientTimeoutMs;
    server->PendingAnswerBytes = 2 * PartSize;
    std::vector<std::shared_ptr<const std::string>> parts;
    for (const std::size_t size : {PartSize, PartSize, std::size_t(100), PartSize})
        parts.push_back(std::make_shared<const std::string>(size, char('a' + parts.size())));
    std::atomic<bool> keep{true};
    server->OnNewClient = [this](THttpConnection& connection) {
        connection.Client = std::make_unique<TClientThreadData>(store);
    };
    server->OnRequest = [&](const std::string&, const std::string& uri, std::vector<std::string>& headers,
                            TClientThreadData*, const std::string&, THttpReplyBody& body, int& status) {
        headers.clear();
        body = "own " + uri;
        for (const auto& part : parts)
            body.AddShared(part, *part, [&keep] { return keep.load(); });
        status = 200;
    };
    Listen();
    TPeer reader = Connect();
    reader.Send("GET /read HTTP/1.1\r\nHost: x\r\n\r\n");
    const HttpReply reply = ReadReply(reader, 5000);
    std::string expected = "own /read";
    for (const auto& part : parts)
        expected += *part;
    EXPECT_EQ(reply.body.size(), expected.size());
    EXPECT_TRUE(reply.body == expected) << "the parts came out of order";

    std::vector<TPeer> stalled(Stalled);
    for (TPeer& peer : stalled) {
        ASSERT_TRUE(peer.Connect(port, 2048));
        peer.Send("GET /stalled HTTP/1.1\r\nHost: x\r\n\r\n");
    }
    const auto count = [&](short events) {
        return std::count_if(stalled.begin(), stalled.end(), [&](const TPeer& peer) {
            pollfd p{peer.Handle(), events, 0};
            return ::poll(&p, 1, 0) > 0 && (p.revents & events) != 0;
        });
    };
    ASSERT_TRUE(testsupport::WaitFor([&] { return count(POLLIN) == Stalled; }))
        << "the stalled peers got nothing";
    // Seen without reading: the ends of those that gave way, once stalled for a second.
    EXPECT_FALSE(testsupport::WaitFor([&] { return count(POLLRDHUP) > 0; }, 2 * HttpStalledAnswerMs))
        << "answers of parts kept anyway gave way";
    keep = false;
    EXPECT_TRUE(testsupport::WaitFor([&] { return count(POLLRDHUP) == Stalled; })) << "none gave way";
}

// Peers that take answers of bytes their owners have let go slowly but steadily, each answer of its
// own bytes: while those bytes do not fit into the budget, answers give way however steadily their
// peers take them, until they fit; but the last one holding such bytes never does, so a single
// slow peer gets its answer whole even when it is larger than the budget.
TEST_F(HttpServerTest, MovingAnswersOfBytesLetGoGiveWayBeyondTheBudgetButNeverTheLast) {
    constexpr std::size_t Budget = std::size_t(4) << 20;
    // 1 MB/s.
    constexpr std::size_t BytesPerStep = 10000;
    constexpr auto Step = std::chrono::milliseconds(10);
    const struct {
        const char* what;
        int readers;
        std::size_t size;
        int whole;
    } cases[] = {
        {"one larger than the budget", 1, Budget * 3 / 2, 1},
        {"five, each three quarters of the budget", 5, Budget * 3 / 4, 1},
        {"five, each three tenths of the budget", 5, Budget * 3 / 10, 3},
    };
    server->ClientTimeoutMs = HttpClientTimeoutMs;
    server->PendingAnswerBytes = Budget;
    std::vector<std::shared_ptr<const std::string>> bodies;
    std::atomic<bool> keep{true};
    server->OnNewClient = [this](THttpConnection& connection) {
        connection.Client = std::make_unique<TClientThreadData>(store);
    };
    server->OnRequest = [&](const std::string&, const std::string& uri, std::vector<std::string>& headers,
                            TClientThreadData*, const std::string&, THttpReplyBody& body, int& status) {
        headers.clear();
        const std::size_t i = std::stoul(uri.substr(1));
        body.Share(bodies[i], *bodies[i], [&keep] { return keep.load(); });
        status = 200;
    };
    Listen();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        bodies.clear();
        for (int i = 0; i < c.readers; ++i)
            bodies.push_back(std::make_shared<const std::string>(c.size, char('a' + i)));
        keep = true;
        std::vector<std::atomic<std::size_t>> received(std::size_t(c.readers));
        std::vector<std::atomic<bool>> whole(std::size_t(c.readers));
        {
            std::vector<std::jthread> readers;
            for (int i = 0; i < c.readers; ++i)
                readers.emplace_back([&, i] {
                    TPeer peer;
                    if (!peer.Connect(port, 65536)) return;
                    peer.Send("GET /" + std::to_string(i) + " HTTP/1.1\r\nHost: x\r\n\r\n");
                    // The answer's size with its head, which comes with the first bytes.
                    std::size_t answer = 0;
                    std::vector<char> block(BytesPerStep);
                    const Clock::time_point start = Clock::now();
                    for (long n = 1; MsSince(start) < testsupport::ScaledMs(30000); ++n) {
                        std::this_thread::sleep_until(start + n * Step);
                        const ssize_t got = ::recv(peer.Handle(), block.data(), block.size(), MSG_DONTWAIT);
                        if (got == 0 || (got < 0 && errno != EAGAIN && errno != EWOULDBLOCK)) return;
                        if (got <= 0) continue;
                        if (answer == 0)
                            answer = std::string_view(block.data(), std::size_t(got)).find("\r\n\r\n") + 4 +
                                     c.size;
                        if ((received[std::size_t(i)] += std::size_t(got)) >= answer) break;
                    }
                    whole[std::size_t(i)] = received[std::size_t(i)] == answer;
                });
            ASSERT_TRUE(testsupport::WaitFor([&] {
                return std::all_of(received.begin(), received.end(),
                                   [](const auto& bytes) { return bytes > 0; });
            })) << "the readers got nothing";
            keep = false;
        }
        EXPECT_EQ(std::count(whole.begin(), whole.end(), true), c.whole);
    }
}

// An answer that its peer does not take within the client time-out ends the connection.
TEST_F(HttpServerTest, AnAnswerNotTakenInTimeEndsTheConnection) {
    AnswerEveryRequestWith(std::size_t(4) << 20);
    Listen();
    TPeer peer;
    ASSERT_TRUE(peer.Connect(port, 2048));
    peer.Send("GET / HTTP/1.1\r\n\r\n");
    ASSERT_TRUE(testsupport::WaitFor([&] { return server->ConnectionCount() == 1; }));
    const Clock::time_point sent = Clock::now();
    EXPECT_TRUE(testsupport::WaitFor([&] { return server->ConnectionCount() == 0; }, 5000));
    EXPECT_GE(MsSince(sent), ReadTimeoutMs - 100);
    EXPECT_LT(MsSince(sent), ReadTimeoutMs + testsupport::ScaledMs(1500));
}

// Pages that read half of a 6.8 MB picture through a default receive buffer and then take nothing
// more, every other one also ending its sending: each answer is cut within the client time-out and
// a little, 11 s after the page stopped. Five pages at a time until twenty answers were cut; a page
// whose system took the rest whole is no such case, and its connection ends without a cut.
TEST_F(HttpServerTest, AnAnswerWhosePeerStopsTakingBytesIsCutWithinElevenSeconds) {
    constexpr std::size_t PictureSize = 6800000;
    constexpr int Cuts = 20;
    constexpr int AtOnce = 5;
    constexpr int CutWithinMs = 11000;
    server->ClientTimeoutMs = HttpClientTimeoutMs;
    // Shared by the answers, as a stored picture is.
    const auto picture = std::make_shared<const std::string>(PictureSize, 'p');
    server->OnNewClient = [this](THttpConnection& connection) {
        connection.Client = std::make_unique<TClientThreadData>(store);
    };
    server->OnRequest = [picture](const std::string&, const std::string&, std::vector<std::string>& headers,
                                  TClientThreadData*, const std::string&, THttpReplyBody& body, int& status) {
        headers.clear();
        body.Share(picture, *picture);
        status = 200;
    };
    Listen();
    struct TStop {
        // The server reset the connection, rather than closed it after the page's system took all.
        bool cut = false;
        long long endedAfterMs = -1;
    };
    const auto stopHalfway = [&](bool endSending) {
        TStop stop;
        TPeer page = Connect();
        page.Send("GET /picture HTTP/1.1\r\nHost: x\r\n\r\n");
        for (const Clock::time_point asked = Clock::now();
             page.received.size() < PictureSize / 2 && MsSince(asked) < 10000 && page.ReadMore(1000);) {
        }
        if (page.received.size() < PictureSize / 2) return stop;
        if (endSending) ::shutdown(page.Handle(), SHUT_WR);
        const Clock::time_point stopped = Clock::now();
        pollfd p{page.Handle(), POLLRDHUP, 0};
        while (::poll(&p, 1, 100) == 0 && MsSince(stopped) < 2 * CutWithinMs) {
        }
        if (p.revents == 0) return stop;
        stop.cut = (p.revents & POLLERR) != 0;
        stop.endedAfterMs = MsSince(stopped);
        return stop;
    };
    int cuts = 0;
    long long latest = 0;
    for (int round = 0; cuts < Cuts && round < 3 * Cuts / AtOnce; ++round) {
        std::vector<TStop> stops(AtOnce);
        std::vector<std::thread> pages;
        for (int i = 0; i < AtOnce; ++i)
            pages.emplace_back([&, i] { stops[std::size_t(i)] = stopHalfway(i % 2 == 1); });
        for (std::thread& page : pages)
            page.join();
        for (const TStop& stop : stops) {
            SCOPED_TRACE(stop.cut ? "cut" : "ended whole");
            ASSERT_GE(stop.endedAfterMs, 0) << "not ended";
            EXPECT_LT(stop.endedAfterMs, CutWithinMs);
            if (!stop.cut) continue;
            ++cuts;
            latest = std::max(latest, stop.endedAfterMs);
            EXPECT_GE(stop.endedAfterMs, HttpClientTimeoutMs - 1000) << "cut before the time-out";
        }
    }
    EXPECT_GE(cuts, Cuts);
    RecordProperty("latestCutMs", int(latest));
}

// An answer is cut when its peer resets the connection after its system took the answer whole but
// before it asked again, and not when the peer read it whole and then closes, sends its next
// request, or stays idle until the server closes the connection.
TEST_F(HttpServerTest, AnAnswerTakenByThePeersSystemIsCutOnlyByAResetBeforeTheNextRequest) {
    // Within what a peer's system takes without its reading.
    constexpr std::size_t AnswerSize = 32 * 1024;
    std::atomic<int> cuts{0};
    AnswerEveryRequestWith(AnswerSize, [&] { ++cuts; });
    Listen();
    enum class TThen { Reset, Close, AskAgain, StayIdle };
    const struct {
        const char* what;
        bool read;
        TThen then;
        int cuts;
    } cases[] = {
        {"taken by the system, then reset", false, TThen::Reset, 1},
        {"read whole, then closed", true, TThen::Close, 0},
        {"read whole, asked again, then reset", true, TThen::AskAgain, 1},
        {"read whole, idle until the server closes", true, TThen::StayIdle, 0},
    };
    // A cut that comes late shows in the count of a later case, or at the end.
    int expected = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        expected += c.cuts;
        TPeer peer = Connect();
        peer.Send("GET / HTTP/1.1\r\n\r\n");
        if (c.read) {
            ASSERT_EQ(ReadReply(peer).body.size(), AnswerSize);
        } else {
            ASSERT_TRUE(testsupport::WaitFor([&] {
                int queued = 0;
                return ::ioctl(peer.Handle(), FIONREAD, &queued) == 0 && std::size_t(queued) > AnswerSize;
            }));
        }
        // The second answer is not read: only the first is taken whole.
        if (c.then == TThen::AskAgain) peer.Send("GET / HTTP/1.1\r\n\r\n");
        if (c.then == TThen::Reset || c.then == TThen::AskAgain) peer.Reset();
        if (c.then == TThen::Close) peer.Close();
        EXPECT_TRUE(testsupport::WaitFor([&] { return server->ConnectionCount() == 0 && cuts == expected; }))
            << cuts << " cuts";
    }
    // Every thread that ends a connection has ended.
    THttpServerThread::StopAndFree(server);
    EXPECT_EQ(cuts, expected);
}

TEST_F(HttpServerTest, AnIdleKeepAliveConnectionClosesAfterTheClientTimeout) {
    Listen();
    TPeer peer = Connect();
    peer.Send("GET / HTTP/1.1\r\n\r\n");
    ASSERT_TRUE(ReadReply(peer).complete);
    const Clock::time_point answered = Clock::now();
    EXPECT_TRUE(ReadToEnd(peer, 5000));
    const long long idle = MsSince(answered);
    EXPECT_GE(idle, ReadTimeoutMs - 50);
    EXPECT_LT(idle, ReadTimeoutMs + 1500);
}

TEST_F(HttpServerTest, AcceptedConnectionsDoNotLingerLikeTheListener) {
    std::atomic<int> lingering{-1};
    server->OnNewClient = [&](THttpConnection& connection) {
        linger value{};
        socklen_t size = sizeof value;
        getsockopt(connection.Socket.Handle(), SOL_SOCKET, SO_LINGER, &value, &size);
        lingering = value.l_onoff;
    };
    Listen();
    TPeer peer = Connect();
    ASSERT_TRUE(testsupport::WaitFor([&] { return lingering >= 0; }));
    EXPECT_EQ(lingering, 0);
}

TEST_F(HttpServerTest, StoppingEndsEveryConnectionWithinASecond) {
    server->ClientTimeoutMs = 10000;
    Listen();
    std::vector<TPeer> peers;
    for (int i = 0; i < 5; ++i)
        peers.push_back(Connect());
    // One in the middle of its header part.
    peers.back().Send("GET / HTTP/1.1\r\nHost: x\r\n");
    ASSERT_TRUE(testsupport::WaitFor([&] { return server->ConnectionCount() == 5; }));

    const Clock::time_point stop = Clock::now();
    THttpServerThread::StopAndFree(server);
    EXPECT_LT(MsSince(stop), 1000);
    for (TPeer& peer : peers)
        EXPECT_TRUE(ReadToEnd(peer, 500));
    TPeer late;
    EXPECT_FALSE(late.Connect(port));
}

} // namespace
