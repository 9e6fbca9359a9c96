#include "tests/instruments/InstrumentFixture.h"

#include "instruments/uSendAnim.h"
#include "tests/support/TestWait.h"
#include "workspace/uRunSheet.h"

#include <QElapsedTimer>
#include <QPointer>
#include <atomic>
#include <thread>

namespace {

using insttest::InstrumentTest;
using insttest::PixelAt;
using insttest::RecordingSheets;
using insttest::TestInstrument;

QWidget* BarOf(QWidget& control) {
    const auto bars = control.findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    return bars.isEmpty() ? nullptr : bars.back();
}

TAnim* AnimOf(QWidget& control) {
    for (QObject* child : control.children())
        if (auto* anim = dynamic_cast<TAnim*>(child)) return anim;
    return nullptr;
}

struct SendCase {
    const char* what;
    bool connected;
    const char* source;
    bool showAnim;
    // 0: CanSend; 1 or 2: SendAnim(true) or SendAnim(false)
    int action;
    bool result;
    TColor bar; // clNone: no bar
};

// The bar tells what became of a send: yellow when not connected, red when the source does not
// compile, green when queued for some interface; nothing at all with the animation switched off.
TEST_F(InstrumentTest, SendCheckAndAnimationColours) {
    const SendCase cases[] = {
        {"disconnected", false, "#5", true, 0, false, clYellow},
        {"not compiled", true, "#5 + 1", true, 0, false, clRed},
        {"ready", true, "#5", true, 0, true, clNone},
        {"disconnected, animation off", false, "#5", false, 0, false, clNone},
        {"not compiled, animation off", true, "#5 + 1", false, 0, false, clNone},
        {"sent", true, "#5", true, 1, true, clGreen},
        {"not carried", true, "#5", true, 2, false, clYellow},
        {"sent, animation off", true, "#5", false, 1, true, clNone},
    };
    sheet->show();
    for (const SendCase& c : cases) {
        SCOPED_TRACE(c.what);
        TestInstrument* e = Add(skOutput, c.source);
        e->SetShowAnim(c.showAnim);
        e->show();
        CompileAndInit();
        if (c.connected) terminal->Connect();
        bool result = c.result;
        if (c.action == 0)
            result = e->CanSend();
        else
            e->SendAnim(c.action == 1);
        EXPECT_EQ(result, c.result);
        if (c.bar == clNone) {
            EXPECT_EQ(BarOf(*e), nullptr);
        } else {
            ASSERT_NE(BarOf(*e), nullptr);
            EXPECT_EQ(PixelAt(*e, 120, 0), c.bar);
            EXPECT_EQ(PixelAt(*e, 159, 5), c.bar);
            EXPECT_EQ(PixelAt(*e, 119, 3), InactiveFrameColor);
            EXPECT_EQ(PixelAt(*e, 160, 3), InactiveFrameColor);
            EXPECT_EQ(PixelAt(*e, 140, 6), clWhite);
        }
        terminal->Disconnect();
        delete e;
    }
}

// On a control 200 pixels wide the bar starts at x = 120, moves 13 pixels every 25 ms and is
// gone after the sixth tick.
TEST_F(InstrumentTest, BarSlidesSixTicksAndGoes) {
    TestInstrument* e = Add(skOutput, "#5");
    sheet->show();
    QElapsedTimer clock;
    clock.start();
    e->SendAnim(true);
    QPointer<QWidget> bar = BarOf(*e);
    ASSERT_TRUE(bar);
    EXPECT_EQ(bar->geometry(), QRect(120, 0, 40, 6));

    std::vector<int> positions;
    struct MoveLog : QObject {
        std::vector<int>* positions;
        bool eventFilter(QObject* watched, QEvent* event) override {
            if (event->type() == QEvent::Move) positions->push_back(static_cast<QWidget*>(watched)->x());
            return false;
        }
    } log;
    log.positions = &positions;
    bar->installEventFilter(&log);

    ASSERT_TRUE(testsupport::WaitFor([&] { return bar.isNull(); }, 3000));
    EXPECT_GE(clock.elapsed(), 6 * TAnim::TickMs * 95 / 100);
    ASSERT_GE(positions.size(), 5u);
    EXPECT_EQ(std::vector<int>(positions.begin(), positions.begin() + 5),
              (std::vector<int>{133, 146, 159, 172, 185}));
    EXPECT_TRUE(testsupport::WaitFor([&] { return AnimOf(*e) == nullptr; }, 1000));
}

TEST_F(InstrumentTest, DestroyingTheControlEndsItsAnimations) {
    TestInstrument* e = Add(skOutput, "#5");
    sheet->show();
    e->SendAnim(true);
    e->SendAnim(false);
    QPointer<QWidget> bar = BarOf(*e);
    QPointer<QObject> anim = AnimOf(*e);
    ASSERT_TRUE(bar && anim);
    delete e;
    EXPECT_TRUE(bar.isNull());
    EXPECT_TRUE(anim.isNull());
    QElapsedTimer clock;
    clock.start();
    testsupport::WaitFor([&] { return clock.elapsed() > 200; }, 1000);
}

// Threads reach instruments through the run sheet: an animation only on the shown sheet, the
// output switched in order, and nothing for an instrument destroyed before the message arrives.
TEST_F(InstrumentTest, MessagesFromOtherThreadsRunOnTheMainThread) {
    RecordingSheets sheets;
    TRunSheet runSheet;
    TestInstrument* shown = Add(skOutput, "#5");
    TestInstrument* hidden = Add(skOutput, "#6");
    TestInstrument* doomed = Add(skOutput, "#7");
    sheets.hiddenSheetElement = hidden;
    sheet->show();

    std::thread poster([&] {
        QueueSendAnim(shown, AnimSent);
        QueueSendAnim(hidden, AnimNotCompiled);
        QueueSendAnim(doomed, AnimSent);
        PostSetOutput(shown, true);
        PostSetOutput(shown, false);
        PostSetOutput(doomed, true);
    });
    poster.join();
    delete doomed;

    ASSERT_TRUE(testsupport::WaitFor([&] { return shown->outputs.size() == 2; }));
    EXPECT_EQ(shown->outputs, (std::vector<bool>{true, false}));
    ASSERT_NE(BarOf(*shown), nullptr);
    EXPECT_EQ(PixelAt(*shown, 140, 3), clGreen);
    EXPECT_EQ(BarOf(*hidden), nullptr);
}

int AnimCount(QWidget& control) {
    int n = 0;
    for (QObject* child : control.children())
        if (dynamic_cast<TAnim*>(child)) ++n;
    return n;
}

// A burst of sends, as a forwarding element makes of a peer's stream, keeps one animation: each
// request restarts it in its own colour, from the main thread as from a receive thread.
TEST_F(InstrumentTest, ABurstOfSendsKeepsOneBarInTheLastColour) {
    RecordingSheets sheets;
    TRunSheet runSheet;
    TestInstrument* e = Add(skOutput, "#5");
    sheet->show();

    for (int i = 0; i < 2000; ++i)
        e->SendAnim(i % 2 == 0);
    EXPECT_EQ(AnimCount(*e), 1);
    EXPECT_EQ(e->findChildren<QWidget*>(Qt::FindDirectChildrenOnly).size(), 1);
    EXPECT_EQ(PixelAt(*BarOf(*e), 1, 1), clYellow);

    std::atomic<bool> posted{false};
    std::thread poster([&] {
        for (int i = 0; i < 100000; ++i)
            QueueSendAnim(e, i % 2 ? AnimSent : AnimNotSent);
        QueueSendAnim(e, AnimNotCompiled);
        posted = true;
    });
    EXPECT_TRUE(testsupport::WaitFor([&] { return posted.load(); }, 20000));
    poster.join();
    const auto barShows = [&](TColor color) {
        QWidget* bar = BarOf(*e);
        return bar && AnimCount(*e) == 1 && PixelAt(*bar, 1, 1) == color;
    };
    ASSERT_TRUE(testsupport::WaitFor([&] { return barShows(clRed); }, 3000));
    EXPECT_EQ(AnimCount(*e), 1);
    EXPECT_EQ(e->findChildren<QWidget*>(Qt::FindDirectChildrenOnly).size(), 1);

    // Once it has run out, the next send starts a new one.
    ASSERT_TRUE(testsupport::WaitFor([&] { return AnimCount(*e) == 0; }, 3000));
    QueueSendAnim(e, AnimSent);
    EXPECT_TRUE(testsupport::WaitFor([&] { return barShows(clGreen); }));
}

TEST_F(InstrumentTest, MessagesWithoutRunSheetAreDropped) {
    TestInstrument* e = Add(skOutput, "#5");
    { TRunSheet runSheet; }
    PostSetOutput(e, true);
    QueueSendAnim(e, AnimSent);
    QCoreApplication::processEvents();
    EXPECT_TRUE(e->outputs.empty());
    EXPECT_EQ(BarOf(*e), nullptr);
}

} // namespace
