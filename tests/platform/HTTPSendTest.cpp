#include "platform/uHTTPSend.h"
#include "platform/uNameLookup.h"
#include "tests/support/LoopbackPeer.h"
#include "tests/support/NameServer.h"
#include "tests/support/ProcessEntries.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <deque>
#include <mutex>
#include <stop_token>
#include <string>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::size_t KeptBytes = 256;
constexpr int TimeoutMs = 4000;

int MsSince(Clock::time_point start) {
    return int(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count());
}

// A station that answers each request with the raw bytes queued for it, one connection at a
// time, and closes the connection after a reply when told to, or at once when none is queued.
class TRawStation {
public:
    struct TReply {
        std::string Bytes;
        bool Close = false;
    };

    TRawStation() {
        do
            port = loopback::FreePort();
        while (!listener.Listen(port));
        thread = std::jthread([this](std::stop_token stop) { Run(stop); });
    }

    void Queue(TReply reply) {
        std::lock_guard guard(lock);
        replies.push_back(std::move(reply));
    }
    std::string Url() const { return "http://127.0.0.1:" + std::to_string(port) + "/io"; }
    int Connections() const { return connections; }
    int Requests() const { return requests; }
    std::string LastRequest() {
        std::lock_guard guard(lock);
        return lastRequest;
    }

private:
    void Run(std::stop_token stop) {
        while (!stop.stop_requested()) {
            loopback::TPeer peer = listener.Accept(50);
            if (!peer.IsOpen()) continue;
            ++connections;
            while (!stop.stop_requested() && Serve(stop, peer)) {
            }
        }
    }

    // False once the connection is over.
    bool Serve(std::stop_token stop, loopback::TPeer& peer) {
        std::size_t headEnd;
        while ((headEnd = peer.received.find("\r\n\r\n")) == std::string::npos)
            if (stop.stop_requested() || !peer.ReadMore(50)) return false;
        std::size_t length = 0;
        const std::size_t field = peer.received.find("Content-Length: ");
        if (field < headEnd) length = std::stoul(peer.received.substr(field + 16));
        while (peer.received.size() < headEnd + 4 + length)
            if (stop.stop_requested() || !peer.ReadMore(50)) return false;
        TReply reply{"", true};
        {
            std::lock_guard guard(lock);
            lastRequest = peer.received.substr(0, headEnd + 4 + length);
            if (!replies.empty()) {
                reply = std::move(replies.front());
                replies.pop_front();
            }
        }
        peer.received.erase(0, headEnd + 4 + length);
        ++requests;
        if (!peer.Send(reply.Bytes) || reply.Close) return false;
        return true;
    }

    loopback::TListener listener;
    int port = 0;
    std::atomic<int> connections{0};
    std::atomic<int> requests{0};
    std::mutex lock;
    std::deque<TReply> replies;
    std::string lastRequest;
    std::jthread thread;
};

std::string Headers(int count) {
    std::string out;
    for (int i = 0; i < count; ++i)
        out += "X-Line-" + std::to_string(i) + ": v\r\n";
    return out;
}

const std::string Ok = "HTTP/1.1 200 OK\r\n";

// Whatever a station sends, the request ends at once with a response or a reason in the
// program's words, and the client's next request is answered.
TEST(HTTPSend, MalformedResponsesFailCleanlyWithTheProgramsReasonAndTheNextRequestIsAnswered) {
    struct Case {
        const char* name;
        std::string reply;
        std::string kept;  // the kept body when the request succeeds
        std::string error; // the reason when it fails
    };
    const std::string longValue(8192 - 3, 'a'); // "X: " + value is a line of exactly 8 KiB
    const Case cases[] = {
        // The station answer that once made the HTTP library read freed memory.
        {"folded first header", "HTTP/1.0 200 OK\r\n Content-Enchding: gzip=\r\n#0F5;", "",
         "Gefaltete Kopfzeile"},
        {"folded header", Ok + "Content-Length: 5\r\n\tmore\r\n\r\n#1F1;", "", "Gefaltete Kopfzeile"},
        {"header line of 8 KiB", Ok + "X: " + longValue + "\r\nContent-Length: 5\r\n\r\n#1F1;", "#1F1;", ""},
        {"header line beyond 8 KiB", Ok + "X: " + longValue + "b\r\n\r\n#1F1;", "", "Kopfzeile zu lang"},
        {"endless status line", std::string(20000, 'H'), "", "Statuszeile zu lang"},
        {"100 header lines", Ok + Headers(99) + "Content-Length: 5\r\n\r\n#1F1;", "#1F1;", ""},
        {"101 header lines", Ok + Headers(100) + "Content-Length: 5\r\n\r\n#1F1;", "", "Zu viele Kopfzeilen"},
        {"endless interim answers",
         [] {
             std::string s;
             for (int i = 0; i < 200; ++i)
                 s += "HTTP/1.1 100 Continue\r\n\r\n";
             return s;
         }(),
         "", "Zu viele Kopfzeilen"},
        {"chunk size not hex", Ok + "Transfer-Encoding: chunked\r\n\r\nzz\r\n#1F1;\r\n0\r\n\r\n", "",
         "Ungültige Blockgröße der Antwort"},
        {"chunk size overflowing",
         Ok + "Transfer-Encoding: chunked\r\n\r\n10000000000000005\r\n#1F1;\r\n0\r\n\r\n", "",
         "Ungültige Blockgröße der Antwort"},
        {"chunk longer than its size", Ok + "Transfer-Encoding: chunked\r\n\r\n2\r\n#1F1;\r\n0\r\n\r\n", "",
         "Ungültiges Blockende der Antwort"},
        {"chunked cut off", Ok + "Transfer-Encoding: chunked\r\n\r\n5\r\n#1F", "",
         "Verbindung vor dem Ende der Antwort geschlossen"},
        {"length beyond the close", Ok + "Content-Length: 60\r\n\r\n#1F1;", "",
         "Verbindung vor dem Ende der Antwort geschlossen"},
        {"two lengths", Ok + "Content-Length: 5\r\nContent-Length: 6\r\n\r\n#1F1;", "",
         "Ungültige Content-Length"},
        {"no status line", "#1F1;\r\n\r\n", "", "Keine HTTP-Antwort"},
        {"nothing", "", "", "Der Server hat nichts gesendet"},
        {"header without colon", Ok + "Content-Length 5\r\n\r\n#1F1;", "", "Ungültige Kopfzeile"},
        {"head cut off", Ok + "Content-Length: 5\r\n", "", "Verbindung vor dem Ende der Antwort geschlossen"},
        {"chunked with extension and trailer",
         Ok + "Transfer-Encoding: chunked\r\n\r\n3;x=1\r\n#1F\r\n2\r\n1;\r\n0\r\nX-Trailer: t\r\n\r\n",
         "#1F1;", ""},
        {"interim answer first", "HTTP/1.1 100 Continue\r\n\r\n" + Ok + "Content-Length: 5\r\n\r\n#1F1;",
         "#1F1;", ""},
        {"until close, bare LF lines", "HTTP/1.0 404 Not Found\nX: y\n\n#1F1;", "#1F1;", ""},
    };
    TRawStation station;
    THTTPSend client(KeptBytes);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        station.Queue({c.reply, true});
        const auto start = Clock::now();
        const bool answered = client.Post(station.Url(), "#1F1;", TimeoutMs);
        EXPECT_LT(MsSince(start), TimeoutMs / 2);
        EXPECT_EQ(answered, c.error.empty());
        EXPECT_EQ(client.ErrorText().Utf8(), c.error);
        EXPECT_EQ(client.Response(), c.kept);

        station.Queue({Ok + "Content-Length: 6\r\n\r\n#2F22;"});
        EXPECT_TRUE(client.Get(station.Url(), TimeoutMs)) << client.ErrorText().Utf8();
        EXPECT_EQ(client.Response(), "#2F22;");
    }
}

TEST(HTTPSend, TheConnectionIsKeptOnlyWhenTheServerAllowsAndLongBodiesAreReadWhole) {
    const std::string body(1000, 'b');
    char size[16];
    std::snprintf(size, sizeof size, "%zx", body.size());
    struct Case {
        const char* name;
        std::string reply;
        bool kept;
    };
    const Case cases[] = {
        {"length", Ok + "Content-Length: 1000\r\n\r\n" + body, true},
        {"chunked", Ok + "Transfer-Encoding: chunked\r\n\r\n" + size + "\r\n" + body + "\r\n0\r\n\r\n", true},
        {"connection close", Ok + "Connection: close\r\nContent-Length: 1000\r\n\r\n" + body, false},
        {"HTTP/1.0", "HTTP/1.0 200 OK\r\nContent-Length: 1000\r\n\r\n" + body, false},
        {"HTTP/1.0 keep-alive",
         "HTTP/1.0 200 OK\r\nConnection: Keep-Alive\r\nContent-Length: 1000\r\n\r\n" + body, true},
        {"stray bytes after the body", Ok + "Content-Length: 1000\r\n\r\n" + body + "HTTP/1.1 200 OK\r\n\r\n",
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TRawStation station;
        THTTPSend client(KeptBytes);
        station.Queue({c.reply});
        ASSERT_TRUE(client.Post(station.Url(), "#1F1;", TimeoutMs)) << client.ErrorText().Utf8();
        EXPECT_EQ(client.Response(), body.substr(0, KeptBytes));
        station.Queue({Ok + "Content-Length: 5\r\n\r\n#2F2;"});
        ASSERT_TRUE(client.Post(station.Url(), "#1F2;", TimeoutMs)) << client.ErrorText().Utf8();
        EXPECT_EQ(client.Response(), "#2F2;");
        EXPECT_EQ(station.Connections(), c.kept ? 1 : 2);
    }
}

// A kept connection the station closed while idle: the next request goes out on a new one.
TEST(HTTPSend, AKeptConnectionTheStationClosedIsReplaced) {
    TRawStation station;
    THTTPSend client(KeptBytes);
    for (int i = 0; i < 5; ++i) {
        station.Queue({Ok + "Content-Length: 5\r\n\r\n#1F1;", true});
        ASSERT_TRUE(client.Get(station.Url(), TimeoutMs)) << i << " " << client.ErrorText().Utf8();
        EXPECT_EQ(client.Response(), "#1F1;");
    }
    EXPECT_EQ(station.Connections(), 5);
}

TEST(HTTPSend, TheRequestCarriesHostBodyAndBasicAuthenticationFromTheSettingsOrTheAddress) {
    TRawStation station;
    const std::string address = station.Url().substr(7); // without "http://"
    struct Case {
        std::string url, user, password, authorization;
    };
    const Case cases[] = {
        {"http://" + address + "?a=1#frag", "", "", ""},
        {"HTTP://st%41:p%3Aw@" + address, "", "", "Authorization: Basic c3RBOnA6dw==\r\n"}, // stA:p:w
        {"http://x:y@" + address, "station", "s3cret", "Authorization: Basic c3RhdGlvbjpzM2NyZXQ=\r\n"},
        {address, "a", "", "Authorization: Basic YTo=\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        THTTPSend client(KeptBytes);
        client.SetCredentials(c.user, c.password);
        station.Queue({Ok + "Content-Length: 0\r\n\r\n"});
        ASSERT_TRUE(client.Post(c.url, "#1F1;", TimeoutMs)) << client.ErrorText().Utf8();
        const std::string request = station.LastRequest();
        const std::string target = c.url.find('?') != std::string::npos ? "/io?a=1" : "/io";
        EXPECT_EQ(request.substr(0, request.find("\r\n")), "POST " + target + " HTTP/1.1");
        EXPECT_NE(request.find("\r\nHost: 127.0.0.1:" + address.substr(10, address.find('/') - 10) + "\r\n"),
                  std::string::npos);
        EXPECT_NE(request.find("\r\nContent-Type: text/html\r\nContent-Length: 5\r\n\r\n#1F1;"),
                  std::string::npos);
        EXPECT_EQ(request.find("Authorization") != std::string::npos, !c.authorization.empty());
        if (!c.authorization.empty()) {
            EXPECT_NE(request.find(c.authorization), std::string::npos);
        }
    }
}

// The reasons are the program's words, or the system's where it refused: a port nobody listens on
// is "connection refused", as for the TCP ports.
TEST(HTTPSend,
     BadOrUnreachableAddressesFailWithTheProgramsOrTheSystemsReasonNamingNeitherAddressNorCredentials) {
    const std::string nobody = "127.0.0.1:" + std::to_string(loopback::FreePort());
    const std::pair<std::string, std::string> cases[] = {
        {"https://u:s3cret@" + nobody + "/", "Nur http-Adressen werden unterstützt"},
        {"ftp://" + nobody + "/", "Nur http-Adressen werden unterstützt"},
        {"http://u:s3cret@" + nobody + "/", TLangText::SystemError(ECONNREFUSED).Utf8()},
        {"http://127.0.0.1:99999/", "Ungültige URL"},
        {"http://:80/", "Ungültige URL"},
        {"http://127.0.0.1/a b", "Ungültige URL"},
        {"http://127.0.0.1/a\r\nX-Injected: 1", "Ungültige URL"},
        {"http://[::1]:80/", "IPv6-Adressen werden nicht unterstützt"},
        {"http://s3cret.invalid/", "Der Hostname konnte nicht aufgelöst werden"},
    };
    THTTPSend client(KeptBytes);
    for (const auto& [url, error] : cases) {
        SCOPED_TRACE(url);
        EXPECT_FALSE(client.Get(url, TimeoutMs));
        EXPECT_EQ(client.ErrorText().Utf8(), error);
    }
    EXPECT_FALSE(client.Get("http://" + nobody + "/", 0));
    EXPECT_EQ(client.ErrorText().Utf8(), "Zeitüberschreitung");
}

TEST(HTTPSend, AbortFromAnotherThreadEndsAWaitingRequestAtOnceSayingSoAndEveryLaterOne) {
    TRawStation station;
    loopback::TListener silent;
    int port;
    do
        port = loopback::FreePort();
    while (!silent.Listen(port));
    THTTPSend client(KeptBytes);
    std::thread aborter([&] {
        loopback::TPeer peer = silent.Accept(3000);
        peer.ReadUntil("\r\n\r\n");
        client.Abort();
        peer.ReadFor(200);
    });
    const auto start = Clock::now();
    EXPECT_FALSE(client.Get("http://127.0.0.1:" + std::to_string(port) + "/", TimeoutMs));
    EXPECT_LT(MsSince(start), 1000);
    EXPECT_EQ(client.ErrorText().Utf8(), "Anfrage abgebrochen");
    aborter.join();
    EXPECT_FALSE(client.Get(station.Url(), TimeoutMs));
    EXPECT_EQ(station.Requests(), 0);
}

// A name server that stops answering: a request gives up at its time-out, saying so, or at once on
// an abort from another thread, and leaves no lookup, socket or thread behind. The hosts file
// still answers first, and so does the name server again once it answers.
TEST(HTTPSend, ASilentNameServerHoldsARequestNeitherPastItsTimeOutNorPastAnAbortAndEachSaysSo) {
    loopback::TNameServer names;
    ASSERT_TRUE(names.Bound());
    TNameLookup::SetServers(names.Address());
    TRawStation station;
    const std::string port = station.Url().substr(16); // ":port/io"
    const std::string url = "http://station.test" + port;
    THTTPSend client(KeptBytes);
    const int descriptors = testsupport::OpenDescriptors();
    const int threads = testsupport::RunningThreads();

    names.Answering = true;
    station.Queue({Ok + "Content-Length: 5\r\n\r\n#2F2;", true});
    ASSERT_TRUE(client.Post(url, "#1F1;", TimeoutMs)) << client.ErrorText().Utf8();
    EXPECT_EQ(client.Response(), "#2F2;");
    EXPECT_EQ(names.Queries(), 1);

    names.Answering = false;
    station.Queue({Ok + "Content-Length: 5\r\n\r\n#2F3;", true});
    ASSERT_TRUE(client.Post("http://localhost" + port, "#1F1;", TimeoutMs)) << client.ErrorText().Utf8();
    EXPECT_EQ(names.Queries(), 1) << "localhost comes from the hosts file";

    auto start = Clock::now();
    EXPECT_FALSE(client.Post(url, "#1F1;", 300));
    EXPECT_EQ(client.ErrorText().Utf8(), "Zeitüberschreitung");
    EXPECT_GE(MsSince(start), 290);
    EXPECT_LT(MsSince(start), 800);
    EXPECT_GE(names.Queries(), 2);

    const int asked = names.Queries();
    std::thread aborter([&] {
        const auto waiting = Clock::now();
        while (names.Queries() == asked && MsSince(waiting) < TimeoutMs)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        client.Abort();
    });
    start = Clock::now();
    EXPECT_FALSE(client.Post(url, "#1F1;", 30000));
    const int abortedAfter = MsSince(start);
    aborter.join();
    EXPECT_EQ(client.ErrorText().Utf8(), "Anfrage abgebrochen");
    EXPECT_LT(abortedAfter, 500);
    EXPECT_EQ(testsupport::OpenDescriptors(), descriptors);
    EXPECT_EQ(testsupport::RunningThreads(), threads);

    THTTPSend next(KeptBytes);
    names.Answering = true;
    station.Queue({Ok + "Content-Length: 5\r\n\r\n#2F4;", true});
    ASSERT_TRUE(next.Post(url, "#1F1;", TimeoutMs)) << next.ErrorText().Utf8();
    EXPECT_EQ(next.Response(), "#2F4;");
    TNameLookup::SetServers("");
}

// A name server that answers every query with garbage: c-ares drops what it cannot read and waits
// on, so the request ends at its time-out, but the name server did answer: the name could not be
// resolved, not a time-out.
TEST(HTTPSend, ANameServerAnsweringGarbageMeansTheNameCouldNotBeResolved) {
    loopback::TNameServer names;
    ASSERT_TRUE(names.Bound());
    TNameLookup::SetServers(names.Address());
    names.Garbage = true;
    THTTPSend client(KeptBytes);
    const auto start = Clock::now();
    EXPECT_FALSE(client.Get("http://station.test/", 300));
    EXPECT_LT(MsSince(start), 800);
    EXPECT_GE(names.Queries(), 1);
    EXPECT_EQ(client.ErrorText().Utf8(), "Der Hostname konnte nicht aufgelöst werden");
    TNameLookup::SetServers("");
}

} // namespace
