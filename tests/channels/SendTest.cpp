/*
 * Tests how TTerminal's senders turn values into frames, echo them into the local channel store,
 * and hand them to a transmit thread through a bounded queue. The Sending fixture connects before
 * each test. SentUpToMarker then queues one last raw frame and waits for it, so every frame queued
 * earlier has reached the fake ports in order. The cases cover the decimal mark and the refusal of
 * bad values, texts and channels. They also cover the idle thread sleeping, frames leaving at the
 * next 10 ms beat, and a full queue dropping a frame and raising SendLoss.
 */
#include "tests/channels/TerminalFakes.h"
#include "tests/support/TestWait.h"

#include <algorithm>
#include <condition_variable>
#include <fstream>
#include <limits>
#include <mutex>
#include <random>
#include <thread>

#include <sys/syscall.h>
#include <unistd.h>

namespace {

using fakes::TerminalTest;
using testsupport::WaitFor;
using Frames = std::vector<std::pair<int, std::string>>;

class Sending : public TerminalTest {
protected:
    void SetUp() override {
        TerminalTest::SetUp();
        // Senders refuse while disconnected, so every Sending test needs the connection first.
        terminal->Connect();
        ASSERT_TRUE(terminal->Connected());
    }
    // Sends a last frame and waits for it, so everything queued before has gone out too.
    Frames SentUpToMarker() {
        bool ok = false;
        // This relies on frames leaving in queue order: once the marker is last in Sent, nothing
        // queued before it is still waiting.
        terminal->SendRaw(1, "#1Send;", ok);
        EXPECT_TRUE(ok);
        EXPECT_TRUE(
            WaitFor([&] { return !ports.Sent().empty() && ports.Sent().back().second == "#1Send;"; }));
        Frames sent = ports.Sent();
        // Drops the marker so that callers compare only their own frames.
        sent.pop_back();
        return sent;
    }
};

TEST_F(Sending, FloatGoesOutWithTheUsersDecimalMarkAndIsEchoedLocally) {
    // With ',' as the user's mark, 1.5 goes out as "#5F1,5;", while the stored value stays the
    // double 1.5.
    SetUserDecimalMark(',');
    fakes::Receiver& r = AddReceiver(5);
    bool ok = false;
    terminal->SendFloat(5, 1.5, ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(terminal->Kanal[5].Value, 1.5);
    EXPECT_EQ(r.numbers, std::vector<double>{1.5});
    EXPECT_EQ(SentUpToMarker(), (Frames{{5, "#5F1,5;"}}));
}

// The times a thread of this process has gone to sleep of its own accord.
long VoluntarySwitches(long tid) {
    std::ifstream status("/proc/self/task/" + std::to_string(tid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("voluntary_ctxt_switches:", 0) == 0) return std::stol(line.substr(24));
    return -1;
}

// With nothing queued the transmit thread sleeps instead of looking at the queue every period;
// a frame queued later wakes it and goes out, and a stop wakes it too.
TEST_F(Sending, IdleTransmitThreadSleepsUntilAFrameIsQueued) {
    std::atomic<long> tid{0};
    // Learns the transmit thread's kernel id from inside its first send, which is the marker
    // frame.
    ports.onSend = [&] { tid = long(syscall(SYS_gettid)); };
    EXPECT_EQ(SentUpToMarker(), Frames{});
    ASSERT_NE(tid.load(), 0);
    // Waits until the status file of that thread can be read.
    ASSERT_TRUE(WaitFor([&] { return VoluntarySwitches(tid) >= 0; }));
    const long before = VoluntarySwitches(tid);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    // A thread that slept once per 10 ms period would count about 30 switches in 300 ms. At most 2
    // leaves room only for stray wakeups.
    EXPECT_LE(VoluntarySwitches(tid) - before, 2);

    bool ok = false;
    terminal->SendString(3, "wach", ok);
    EXPECT_TRUE(ok);
    // The frame queued while the thread sleeps still goes out, as the last one sent.
    EXPECT_TRUE(WaitFor([&] { return ports.Sent().back().second == "#3Swach;"; }));
    const auto start = std::chrono::steady_clock::now();
    terminal->Disconnect();
    // Disconnect returns within 2 s only if the stop wakes the sleeping thread.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    EXPECT_FALSE(terminal->Connected());
}

// A frame queued while the thread sleeps goes out at the next beat of its 10 ms clock, not a
// whole period after it was queued: at random moments that is half a period on average. Frames
// queued before a beat still go out together at it, not one by one.
TEST_F(Sending, IdleFrameGoesOutAtTheNextBeatTogetherWithTheFramesQueuedBeforeIt) {
    using Clock = std::chrono::steady_clock;
    constexpr auto Period = std::chrono::milliseconds(10);
    std::mutex lock;
    std::vector<Clock::time_point> leftAt;
    std::atomic<int> queued{0};
    std::vector<int> queuedAtSend;
    ports.onSend = [&] {
        std::lock_guard guard(lock);
        leftAt.push_back(Clock::now());
        // Records how many frames had been queued when each frame left, which tells a batch apart
        // from single sends.
        queuedAtSend.push_back(queued);
    };
    auto send = [&](int n) {
        bool ok = false;
        terminal->SendRaw(1, "#1F" + std::to_string(n) + ";", ok);
        ++queued;
        EXPECT_TRUE(ok);
    };

    std::mt19937 random(7);
    std::uniform_int_distribution<int> phaseUs(0, 9999);
    std::vector<Clock::duration> waits;
    for (int n = 0; n < 21; ++n) {
        // A delay of 0 to 9999 µs puts each queueing at a random point within the 10 ms beat.
        std::this_thread::sleep_for(std::chrono::microseconds(phaseUs(random)));
        const Clock::time_point queuedAt = Clock::now();
        send(n);
        // Waiting for each frame before queueing the next keeps the thread idle, so each wait
        // measures one wakeup.
        ASSERT_TRUE(WaitFor([&] { return ports.SentCount() == n + 1; }));
        std::lock_guard guard(lock);
        waits.push_back(leftAt.back() - queuedAt);
    }
    // nth_element places the median of the 21 waits at index 10. Unlike a mean, the median is not
    // moved by a few late wakeups.
    std::nth_element(waits.begin(), waits.begin() + 10, waits.end());
    // A thread that waited a full period after each queueing would give a median of at least 10
    // ms.
    EXPECT_LT(waits[10], Period) << "median wait "
                                 << std::chrono::duration<double, std::milli>(waits[10]).count() << " ms";

    // Just after a beat: three frames queued over a millisecond leave together at the next one.
    for (int n = 21; n < 24; ++n) {
        send(n);
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    ASSERT_TRUE(WaitFor([&] { return ports.SentCount() == 24; }));
    std::lock_guard guard(lock);
    // Frames 21 to 23 each saw a count of 24 when they left, so all three were queued before the
    // first of them went out.
    EXPECT_EQ(std::vector<int>(queuedAtSend.begin() + 21, queuedAtSend.end()),
              (std::vector<int>{24, 24, 24}));
    Frames expected;
    for (int n = 0; n < 24; ++n)
        expected.emplace_back(1, "#1F" + std::to_string(n) + ";");
    // All 24 frames left in the order they were queued.
    EXPECT_EQ(ports.Sent(), expected);
}

enum class Sender { Raw, Float, FloatText, String };

// One row of the sender table. portCarries sets Ports::hasPort for the send only, and ok is the
// result the sender must report. echoed says whether the value must reach the channel store and
// its receiver.
struct SendCase {
    const char* name;
    Sender sender;
    int channel;
    std::string text; // the frame for Raw, the value text otherwise
    double number;
    bool portCarries;
    bool ok;
    std::string frame; // empty: nothing goes out
    bool echoed;
};

// Lets gtest name a case by its name in failure output.
std::ostream& operator<<(std::ostream& os, const SendCase& c) {
    return os << c.name;
}

std::string Repeat(char c, int n) {
    return std::string(std::size_t(n), c);
}

// FloatNoPortCarries reports failure, yet its frame still goes out and is echoed. StringLongest
// gives "#7S", 251 characters and ";", which is 255 in all; 252 characters are refused.
// RawTooLong, at 256 characters, is refused as well.
const SendCase sendCases[] = {
    {"FloatTextExactlyAsTyped", Sender::FloatText, 5, "2.50", 0, true, true, "#5F2.50;", true},
    {"FloatTextWithComma", Sender::FloatText, 5, "-1,25e1", 0, true, true, "#5F-1,25e1;", true},
    {"FloatTextNotANumber", Sender::FloatText, 5, "abc", 0, true, false, "", false},
    {"FloatTextEmpty", Sender::FloatText, 5, "", 0, true, false, "", false},
    {"Float", Sender::Float, 12, "", -3.25, true, true, "#12F-3.25;", true},
    {"FloatNoPortCarries", Sender::Float, 60, "", 2, false, false, "#60F2;", true},
    // No receiver takes "Nan" or "+Inf" for a number: such a value is refused outright.
    {"FloatNaN", Sender::Float, 5, "", std::numeric_limits<double>::quiet_NaN(), true, false, "", false},
    {"FloatInfinity", Sender::Float, 5, "", std::numeric_limits<double>::infinity(), true, false, "", false},
    {"FloatMinusInfinity", Sender::Float, 5, "", -std::numeric_limits<double>::infinity(), true, false, "",
     false},
    {"String", Sender::String, 7, "Hallo Welt", 0, true, true, "#7SHallo Welt;", true},
    {"StringEmpty", Sender::String, 7, "", 0, true, true, "#7S;", true},
    {"StringLongest", Sender::String, 7, Repeat('x', 251), 0, true, true, "#7S" + Repeat('x', 251) + ";",
     true},
    {"StringTooLong", Sender::String, 7, Repeat('x', 252), 0, true, false, "", false},
    {"StringWithSemicolon", Sender::String, 7, "a;#8F1", 0, true, false, "", false},
    {"StringWithHash", Sender::String, 7, "a#8F1;", 0, true, false, "", false},
    {"StringNoSuchChannel", Sender::String, 1000, "x", 0, true, false, "", false},
    {"RawUnchanged", Sender::Raw, 1, "#9F3;#10Sx;", 0, true, true, "#9F3;#10Sx;", false},
    {"RawTooLong", Sender::Raw, 1, "#1S" + Repeat('y', 252) + ";", 0, true, false, "", false},
};

class SendCases : public Sending, public ::testing::WithParamInterface<SendCase> {};

TEST_P(SendCases, QueuesTheFrameAndEchoesTheValue) {
    const SendCase& c = GetParam();
    // The case's hasPort applies to the send alone and is restored afterwards for the marker.
    ports.hasPort = c.portCarries;
    // Filling every channel with -1 and "old" makes any echo into a wrong channel show up.
    for (TKanal& k : terminal->Kanal) {
        k.Value = -1;
        k.Text = "old";
    }
    // A channel at or past ChannelCount, such as 1000 in StringNoSuchChannel, gets no receiver.
    fakes::Receiver* r = c.channel < ChannelCount ? &AddReceiver(c.channel) : nullptr;
    // Starting from the opposite of the expected result proves the sender sets ok either way.
    bool ok = !c.ok;
    switch (c.sender) {
    case Sender::Raw:
        terminal->SendRaw(c.channel, c.text, ok);
        break;
    case Sender::Float:
        terminal->SendFloat(c.channel, c.number, ok);
        break;
    case Sender::FloatText:
        terminal->SendFloatText(c.channel, c.text, ok);
        break;
    case Sender::String:
        terminal->SendString(c.channel, c.text, ok);
        break;
    }
    EXPECT_EQ(ok, c.ok);
    // Restored so that the marker frame's own send reports ok.
    ports.hasPort = true;
    const Frames expected = c.frame.empty() ? Frames{} : Frames{{c.channel, c.frame}};
    EXPECT_EQ(SentUpToMarker(), expected);

    bool converted = false;
    // For FloatText, the expected stored value is the text as TryStrToFloatAnySep converts it.
    const double number = c.sender == Sender::FloatText ? TryStrToFloatAnySep(c.text, converted) : c.number;
    const bool isText = c.sender == Sender::String;
    for (int ch = 0; ch < ChannelCount; ++ch) {
        const bool here = c.echoed && ch == c.channel;
        EXPECT_EQ(terminal->Kanal[ch].Value, here && !isText ? number : -1) << ch;
        EXPECT_EQ(terminal->Kanal[ch].Text, here && isText ? c.text : "old") << ch;
    }
    if (r) {
        // An echo delivers exactly one number or text to the receiver; no echo delivers none.
        EXPECT_EQ(r->numbers.size() + r->texts.size(), c.echoed ? 1u : 0u);
    }
}

INSTANTIATE_TEST_SUITE_P(Senders, SendCases, ::testing::ValuesIn(sendCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TerminalTest, SendersRefuseWhileDisconnected) {
    // Setting ok to true before each call shows that each sender clears it while disconnected.
    fakes::Receiver& r = AddReceiver(5);
    bool ok = true;
    terminal->SendRaw(5, "#5F1;", ok);
    EXPECT_FALSE(ok);
    ok = true;
    terminal->SendFloat(5, 1, ok);
    EXPECT_FALSE(ok);
    ok = true;
    terminal->SendFloatText(5, "1", ok);
    EXPECT_FALSE(ok);
    ok = true;
    terminal->SendString(5, "x", ok);
    EXPECT_FALSE(ok);
    // 0 and an empty text are a new store's values, so nothing was echoed.
    EXPECT_EQ(terminal->Kanal[5].Value, 0);
    EXPECT_EQ(terminal->Kanal[5].Text, "");
    EXPECT_TRUE(r.numbers.empty() && r.texts.empty());
    // BeginRead finding nothing shows that no frame was queued.
    EXPECT_FALSE(terminal->SendQueue.BeginRead());
}

// The transmit thread is held inside the first frame's hand-over, so the next 102 frames all
// wait within one period: 101 go out after it, the last is dropped and reported.
TEST_F(Sending, FullQueueDropsTheFrameAndRaisesTheSendLossNotice) {
    std::mutex gateLock;
    std::condition_variable gateChanged;
    bool inside = false;
    bool open = false;
    // The gate holds the transmit thread inside SendToAll during the first frame until open is
    // set.
    ports.onSend = [&] {
        std::unique_lock lock(gateLock);
        inside = true;
        gateChanged.notify_all();
        gateChanged.wait(lock, [&] { return open; });
    };
    bool ok = false;
    terminal->SendRaw(1, "#1F0;", ok);
    {
        std::unique_lock lock(gateLock);
        // Waits until the thread is held, so the later frames can only pile up in the queue. The 5
        // s limit bounds a hang.
        ASSERT_TRUE(gateChanged.wait_for(lock, std::chrono::seconds(5), [&] { return inside; }));
    }
    std::vector<bool> results;
    // Frames 1 to 101 fit while the first frame is held; the 102nd is refused.
    for (int i = 1; i <= 102; ++i) {
        terminal->SendFloat(2, i, ok);
        results.push_back(ok);
    }
    {
        std::lock_guard lock(gateLock);
        open = true;
    }
    gateChanged.notify_all();

    std::vector<bool> expected(101, true);
    expected.push_back(false);
    EXPECT_EQ(results, expected);
    EXPECT_EQ(terminal->Kanal[2].Value, 102); // the local echo does not depend on the queue
    // 102 frames are sent: the held first frame, then frames 1 to 101.
    EXPECT_TRUE(WaitFor([&] { return ports.SentCount() == 102; }));
    // Nothing more goes out within 100 ms, so the refused frame never leaves.
    EXPECT_FALSE(WaitFor([&] { return ports.SentCount() > 102; }, 100));
    const Frames sent = ports.Sent();
    EXPECT_EQ(sent[1].second, "#2F1;");
    EXPECT_EQ(sent[101].second, "#2F101;");

    // The SendLoss notice may arrive after the refused send, hence the 2 s wait. The other two
    // notices must stay off.
    EXPECT_TRUE(WaitFor([&] { return window.notices[int(TNotice::SendLoss)]; }, 2000));
    EXPECT_FALSE(window.notices[int(TNotice::RecvLoss)]);
    EXPECT_FALSE(window.notices[int(TNotice::ConnLost)]);
    terminal->Disconnect();
}

} // namespace
