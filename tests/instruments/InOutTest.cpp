/*
 * Tests the element that takes the value of an input expression from received frames and sends it
 * on to an output channel. Receive cuts bytes into frames and hands each to the terminal's
 * ParseFrame, and the fixture's sent record shows what went out. The tests cover loops, results
 * that are not finite, the coloured bar of the send animation, compile states, layout and saving.
 */
#include "tests/instruments/SheetFixture.h"

#include "instruments/uOVInOut.h"
#include "instruments/uPaintedLabel.h"
#include "interfaces/uFraming.h"

#include <algorithm>
#include <thread>

namespace {

using insttest::Lines;
using insttest::PixelAt;
using insttest::SheetTest;
using insttest::StateCase;

class InOutTest : public SheetTest {
protected:
    TOVInOut* Add(const char* in, const char* out) {
        TOVInOut* e = TOVInOut::ElemCreate();
        e->SetInSource(in);
        e->SetOutSource(out);
        return e;
    }
    // Received bytes, cut into frames as an interface does ("/" before "#": store silently).
    void Receive(const std::string& bytes) {
        // Stream framing lets one string carry several frames, as the last forward case does.
        TFrameScanner scanner(TFraming::Stream);
        scanner.Scan(bytes, [&](std::string_view frame, bool notify) {
            bool ok = false;
            // notify comes from the scanner, so a silent frame is stored without notification.
            terminal->ParseFrame(frame, nullptr, notify, ok);
        });
    }
    // Whether the top edge of the element shows a pixel of that colour: the sliding bar.
    static bool TopEdgeHas(TOVElement& e, TColor color) {
        // Renders the element and scans row 2, where the bar slides along the top.
        const QImage image = e.grab().toImage();
        for (int x = 0; x < image.width(); ++x)
            if (FromQColor(image.pixelColor(x, 2)) == color) return true;
        return false;
    }
    // Waits for the bar of a send animation of that colour on the element.
    static bool BarShows(TOVElement& e, TColor color) {
        // Polls until the colour appears or the wait of 1000 runs out, since the animation can
        // show after Receive returns.
        return testsupport::WaitFor([&] { return TopEdgeHas(e, color); }, 1000);
    }
    // No bar appears on the element within a while.
    static bool NoBar(TOVElement& e) {
        // All three colours are looked for, so any outcome counts as a bar; the short wait keeps
        // passing cases quick.
        return !testsupport::WaitFor(
            [&] { return TopEdgeHas(e, clGreen) || TopEdgeHas(e, clYellow) || TopEdgeHas(e, clRed); }, 80);
    }
};

struct ForwardCase {
    const char* received;
    std::vector<std::string> sent;
};

// Numbers and texts go on at once; an expression forwards only numbers; a silent frame
// reaches nobody.
TEST_F(InOutTest, ForwardsWhatArrivesOnItsInput) {
    TOVInOut* plain = Add("#1", "#2");
    Add("#3 * 2 + 1", "#4");
    Connect();
    // #3F10; gives 10 × 2 + 1 = 21 on #4, and in the last case 0.5 × 2 + 1 = 2 goes out as #4F2;.
    const ForwardCase cases[] = {
        {"#1F10;", {"#2F10;"}}, {"#1SHallo Welt;", {"#2SHallo Welt;"}},
        {"/#1F11;", {}},        {"#3F10;", {"#4F21;"}},
        {"#3SHallo;", {}},      {"#1F-0.5;#3F0.5;", {"#2F-0.5;", "#4F2;"}},
    };
    for (const ForwardCase& c : cases) {
        SCOPED_TRACE(c.received);
        Receive(c.received);
        EXPECT_EQ(SentFrames(c.sent.size()), c.sent);
        sent.Clear();
    }
    EXPECT_EQ(plain->Value(), -0.5);
    // The output channel also holds the value it was sent.
    EXPECT_EQ(terminal->Kanal[2].Value, -0.5);
}

// A forward whose output channel was already notified in the chain stops there: loops end, and
// a channel that two branches of one frame reach is sent on once. Each frame starts afresh.
TEST_F(InOutTest, AForwardingChainSendsOnEachChannelOnce) {
    TOVInOut* a = Add("#10", "#11");
    TOVInOut* b = Add("#11", "#10");
    TOVInOut* self = Add("#5", "#5");
    Add("#1", "#2");
    Add("#2", "#3");
    Add("#2", "#4");
    Add("#4", "#3");
    Add("#3", "#5");
    Connect();

    // #11F5; goes out, but b, whose output #10 started the chain, stops before taking the value.
    Receive("#10F5;");
    EXPECT_EQ(SentFrames(1), (std::vector<std::string>{"#11F5;"}));
    EXPECT_EQ(a->Value(), 5);
    EXPECT_FALSE(b->ValueIsNumber());
    sent.Clear();

    // An element whose output is its own input sends nothing and takes no value.
    Receive("#5F3;");
    EXPECT_EQ(SentFrames(0), std::vector<std::string>{});
    EXPECT_FALSE(self->ValueIsNumber());

    // Depth first in creation order: #2 reaches #3, then #5, where the chain ends; the second #2
    // element then sends #4, whose forward to #3 stops since #3 was already sent.
    for (const char* frame : {"#1F7;", "#1F8;"}) {
        SCOPED_TRACE(frame);
        // Keeps the value with its ";", so "#2F" + v is a whole frame.
        const std::string v = std::string(frame).substr(3);
        Receive(frame);
        EXPECT_EQ(SentFrames(4), (std::vector<std::string>{"#2F" + v, "#3F" + v, "#5F" + v, "#4F" + v}));
        sent.Clear();
    }
}

TEST_F(InOutTest, AnimationTellsWhatBecameOfTheForward) {
    TOVInOut* sending = Add("#1", "#2");
    sending->SetShowAnim(true);
    TOVInOut* silent = Add("#3", "#4");
    TOVInOut* noOutput = Add("#5", "");
    noOutput->SetShowAnim(true);
    TOVInOut* badOutput = Add("#6", "#7 + 1");
    badOutput->SetShowAnim(true);
    TOVInOut* hidden = Add("#8", "#9");
    hidden->SetShowAnim(true);
    CompileAndInit();

    // Compiled but not connected: the bar is yellow, and no frame is recorded, as the later count
    // of three shows.
    Receive("#1F1;");
    EXPECT_TRUE(BarShows(*sending, clYellow));
    terminal->Connect();
    hidden->hide();
    // Connected: silent has no animation, noOutput stores the value with nowhere to send it,
    // badOutput's output is an expression and turns red, and hidden sends without a bar.
    Receive("#1F1;#3F1;#5F1;#6F1;#8F1;");
    EXPECT_TRUE(BarShows(*sending, clGreen));
    EXPECT_TRUE(BarShows(*badOutput, clRed));
    EXPECT_TRUE(NoBar(*silent));
    EXPECT_TRUE(NoBar(*noOutput));
    EXPECT_TRUE(NoBar(*hidden));
    EXPECT_EQ(noOutput->Value(), 1);
    EXPECT_EQ(SentFrames(3), (std::vector<std::string>{"#2F1;", "#4F1;", "#9F1;"}));
}

// A result that is not a finite number is not sent on: the bar turns red instead.
TEST_F(InOutTest, ANonFiniteResultIsNotForwarded) {
    TOVInOut* e = Add("#1 / #2", "#3");
    e->SetShowAnim(true);
    Connect();
    Receive("#1F1;");
    EXPECT_TRUE(BarShows(*e, clRed));
    // A frame on the divisor triggers the forward too: 1 / 4 = 0.25.
    Receive("#2F4;");
    EXPECT_TRUE(BarShows(*e, clGreen));
    EXPECT_EQ(SentFrames(1), (std::vector<std::string>{"#3F0.25;"}));
}

// Receive threads forward side by side; each value goes on once, and the animations reach the
// main thread.
TEST_F(InOutTest, ForwardsFromSeveralReceiveThreads) {
    TOVInOut* e = Add("#1", "#2");
    e->SetShowAnim(true);
    Add("#2", "#1");
    Connect();
    constexpr int perThread = 40;
    std::vector<std::thread> threads;
    for (int t = 0; t < 2; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < perThread; ++i)
                Receive("#1F" + std::to_string(t * 1000 + i) + ";");
        });
    for (std::thread& t : threads)
        t.join();
    // With no duplicates among 80 frames, and #2F0; sorting first, no #1 frame was sent back
    // through the #2 → #1 element.
    std::vector<std::string> frames = SentFrames(2 * perThread);
    ASSERT_EQ(frames.size(), std::size_t(2 * perThread));
    std::sort(frames.begin(), frames.end());
    EXPECT_EQ(frames.front(), "#2F0;");
    EXPECT_EQ(std::unique(frames.begin(), frames.end()), frames.end());
    EXPECT_TRUE(BarShows(*e, clGreen));
}

TEST_F(InOutTest, CompileStateCountsTheOutput) {
    // An output that is not a plain channel, an input that fails to parse, and an output without
    // an input are errors; an empty output still compiles.
    const StateCase cases[] = {
        {"#1", "#2", false, CompiledFrameColor},  {"#1 * 2", "", false, CompiledFrameColor},
        {"", "", false, InactiveFrameColor},      {"#1", "#2", true, InactiveFrameColor},
        {"#1", "#2 + 1", false, ErrorFrameColor}, {"#1 +", "#2", false, ErrorFrameColor},
        {"", "#2", false, ErrorFrameColor},
    };
    ExpectCompileStates(cases, [&](const char* in, const char* out) { return Add(in, out); });
}

TEST_F(InOutTest, LabelsFollowTheNameSwitch) {
    TOVInOut* e = Add("#1 * 2", "#2");
    EXPECT_EQ(e->NameLabel().Caption(), "E/A-Kanal");
    EXPECT_EQ(e->InLabel().Caption(), "#1 * 2");
    EXPECT_EQ(e->OutLabel().Caption(), "#2");
    EXPECT_EQ(e->InLabel().geometry(), QRect(28, 20, 157, 20));
    EXPECT_EQ(e->OutLabel().geometry(), QRect(28, 40, 157, 20));
    EXPECT_EQ(e->PictureRect(), QRect(6, 27, 20, 28));
    EXPECT_EQ(e->height(), 60);

    // Hiding the name moves labels and picture up by 20 and makes the element 20 lower.
    e->SetShowDenom(false);
    EXPECT_TRUE(e->NameLabel().isHidden());
    EXPECT_EQ(e->InLabel().geometry(), QRect(28, 0, 157, 20));
    EXPECT_EQ(e->OutLabel().geometry(), QRect(28, 20, 157, 20));
    EXPECT_EQ(e->PictureRect(), QRect(6, 7, 20, 28));
    EXPECT_EQ(e->height(), 40);
    // Labels are three pixels narrower than the element: 160 gives 157, 100 gives 97.
    e->SetWidth(100);
    EXPECT_EQ(e->OutLabel().width(), 97);
}

TEST_F(InOutTest, SavesItsDefaultsAndRoundTrips) {
    TOVInOut* e = TOVInOut::ElemCreate();
    EXPECT_EQ(Save({e}), Lines({"OVINOUT", "disabled false", "denom \"E/A-Kanal\"", "inSource \"\"",
                                "outSource \"\"", "showDenom true", "position x=0 y=0", "size x=160 y=60",
                                "hideInRun false", "showAnim false"}));
    e->SetDisabled(true);
    e->SetName("Weiter");
    e->SetInSource("#1 * 2 + 1");
    e->SetOutSource("#2");
    e->SetShowDenom(false);
    e->SetLeft(30);
    e->SetTop(50);
    e->HideInRun = true;
    e->SetShowAnim(true);
    const std::string saved = Save({e});
    delete e;
    const std::vector<TOVElement*> loaded = Load();
    ASSERT_EQ(loaded.size(), 1u);
    auto* copy = dynamic_cast<TOVInOut*>(loaded[0]);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->OutputElement().GetSource(), "#2");
    // Height 40 because showDenom false came back; an equal second save shows nothing was lost.
    EXPECT_EQ(copy->geometry(), QRect(30, 50, 160, 40));
    EXPECT_EQ(Save({copy}), saved);
}

} // namespace
