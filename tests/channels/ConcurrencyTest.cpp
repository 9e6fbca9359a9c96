#include "tests/channels/TerminalFakes.h"
#include "tests/support/TestWait.h"

#include <chrono>
#include <thread>
#include <vector>

namespace {

using fakes::Receiver;
using fakes::TerminalTest;
using testsupport::WaitFor;

constexpr int parserThreads = 4;
constexpr int framesPerThread = 5000;

// A text whose parts must agree: a torn or mixed text shows as parts that differ.
std::string TextOf(int i) {
    const std::string n = std::to_string(i);
    return n + "-" + n + "-" + n + "-" + n;
}

bool IsWholeText(const std::string& t, int& number) {
    const std::size_t dash = t.find('-');
    if (dash == std::string::npos) return false;
    bool ok = false;
    number = TryStrToIntDigits(std::string_view(t).substr(0, dash), ok);
    return ok && t == TextOf(number);
}

bool IsOneToN(const std::vector<double>& values, int n) {
    if (int(values.size()) != n) return false;
    for (int i = 0; i < n; ++i)
        if (values[std::size_t(i)] != i + 1) return false;
    return true;
}

// Receive threads parse number and text frames of their own channels while the main thread
// sends and a receiver forwards from inside its notification. Every value arrives, in order,
// whole, and nothing deadlocks.
TEST_F(TerminalTest, ParsingSendingAndForwardingTogether) {
    ports.keepFrames = false;
    terminal->Connect();
    ASSERT_TRUE(terminal->Connected());

    std::vector<Receiver*> numberReceivers, textReceivers;
    for (int t = 0; t < parserThreads; ++t) {
        numberReceivers.push_back(&AddReceiver(10 + t));
        textReceivers.push_back(&AddReceiver(20 + t));
    }
    Receiver& forwarded = AddReceiver(30);
    Receiver& sentLocally = AddReceiver(40);
    int forwardFailures = 0;
    numberReceivers[0]->onValue = [&](Receiver& r) {
        // Runs under ValuesLock on a parser thread and sends, which takes SendLock and ValuesLock again.
        const int from = terminal->CurrentChannel;
        bool ok = false;
        terminal->SendFloat(30, r.terminal->Kanal[r.channel].Value, ok);
        terminal->CurrentChannel = from;
        if (terminal->Kanal[30].Value != terminal->Kanal[r.channel].Value) ++forwardFailures;
    };

    std::atomic<int> running = parserThreads;
    std::vector<std::thread> threads;
    for (int t = 0; t < parserThreads; ++t)
        threads.emplace_back([&, t] {
            TChannelFilter filter;
            bool ok = false;
            int rejected = 0;
            for (int i = 1; i <= framesPerThread; ++i) {
                const std::string number = "#" + std::to_string(10 + t) + "F" + std::to_string(i) + ";";
                const std::string text = "#" + std::to_string(20 + t) + "S" + TextOf(i) + ";";
                terminal->ParseFrame(number, &filter, true, ok);
                rejected += !ok;
                terminal->ParseFrame(text, &filter, true, ok);
                rejected += !ok;
            }
            EXPECT_EQ(rejected, 0);
            --running;
        });

    // The queue overflows on purpose here, so the senders' results are not looked at.
    int sends = 0;
    while (running > 0 || sends < 1000) {
        bool ok = false;
        terminal->SendFloat(40, ++sends, ok);
    }
    for (auto& t : threads)
        t.join();
    // Frames still queued at the disconnect are dropped; the parsers may finish before the
    // transmit thread's first beat.
    EXPECT_TRUE(WaitFor([&] { return ports.SentCount() > 0; }, 10000));
    terminal->Disconnect();

    for (int t = 0; t < parserThreads; ++t) {
        EXPECT_TRUE(IsOneToN(numberReceivers[std::size_t(t)]->numbers, framesPerThread))
            << "channel " << 10 + t;
        const auto& texts = textReceivers[std::size_t(t)]->texts;
        ASSERT_EQ(int(texts.size()), framesPerThread);
        int previous = 0;
        for (const std::string& text : texts) {
            int n = 0;
            ASSERT_TRUE(IsWholeText(text, n)) << text;
            EXPECT_EQ(n, previous + 1);
            previous = n;
        }
        EXPECT_EQ(terminal->Kanal[10 + t].Value, framesPerThread);
        EXPECT_EQ(terminal->Kanal[20 + t].Text, TextOf(framesPerThread));
    }
    EXPECT_TRUE(IsOneToN(forwarded.numbers, framesPerThread));
    EXPECT_EQ(forwardFailures, 0);
    EXPECT_TRUE(IsOneToN(sentLocally.numbers, sends));
}

// A receive thread holds the values lock across a received block, but lets a waiting thread in
// between two frames: the main thread gets the lock while the block is still being parsed, each
// time it asks.
TEST_F(TerminalTest, ABlockInProgressLetsAWaitingThreadTakeTheValuesLock) {
    constexpr int frames = 4000;
    Receiver& r = AddReceiver(1);
    std::atomic<int> parsed{0};
    r.onValue = [&](Receiver&) {
        parsed.fetch_add(1, std::memory_order_relaxed);
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    };
    std::thread receiving([&] {
        TValuesBatch batch(*terminal);
        for (int i = 1; i <= frames; ++i) {
            bool ok = false;
            batch.ParseFrame("#1F" + std::to_string(i) + ";", nullptr, true, ok);
        }
    });
    std::vector<int> atLock;
    for (int k = 1; k <= 3; ++k) {
        while (parsed.load() < k * 200)
            std::this_thread::yield();
        std::lock_guard guard(terminal->ValuesLock);
        atLock.push_back(parsed.load());
    }
    receiving.join();
    EXPECT_EQ(parsed.load(), frames);
    for (int n : atLock)
        EXPECT_LT(n, frames / 2) << "the lock came only with the end of the block";
}

} // namespace
