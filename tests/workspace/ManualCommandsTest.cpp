#include "tests/support/LoopbackPeer.h"
#include "tests/support/LoopbackServer.h"
#include "tests/workspace/MainWindowFixture.h"

#include "expression/uMemFunctions.h"
#include "expression/uUPNStack.h"
#include "instruments/uOVTimeChart.h"
#include "instruments/uThreadedTimer.h"

#include <QLabel>
#include <chrono>
#include <future>
#include <string_view>
#include <thread>

namespace {

using mwtest::MainWindowTest;

// The animation bar starts 80 pixels left of the panel's right edge.
TColor AnimColor(QWidget* panel) {
    return testsupport::PixelAt(testsupport::Shot(*panel), panel->width() - 70, 1);
}

TEST_F(MainWindowTest, ReceiveTestParsesTheTypedFrameAndFlashesItsOutcome) {
    mwtest::TestDisplay* display = AddDisplay("#1");
    AddDisplay("#2")->move(20, 80);
    PressModeTab(miRun);

    const struct {
        const char* text;
        TColor flash;
        double stored1; // channel 1 afterwards
        double shown;   // what the display on channel 1 shows afterwards
    } cases[] = {
        {"#1F10;", clGreen, 10, 10},    {"/#1F11;", clGreen, 11, 10}, // silent: stored, nobody told
        {"#1F12", clRed, 11, 10},                                     // no closing ";"
        {"ab #1F13;", clGreen, 13, 13}, {"no frame", clRed, 13, 13},  {"#1Fx;", clRed, 13, 13},
        {"#2F5;", clGreen, 13, 13},     {"#3F5;", clRed, 13, 13}, // stored, but no instrument takes it
    };
    for (const auto& c : cases) {
        Type(MainForm->EditSimulateRecv, c.text);
        Click(MainForm->ButtonValReset1);
        EXPECT_EQ(AnimColor(MainForm->PanelRecvSimu), c.flash) << c.text;
        EXPECT_EQ(Terminal->Kanal[1].Value, c.stored1) << c.text;
        // While disconnected one heartbeat runs, so the instrument shows the value at once.
        EXPECT_EQ(display->shown, c.shown) << c.text;
    }
    EXPECT_EQ(Terminal->Kanal[3].Value, 5);
    EXPECT_EQ(Pixel(display, 12, 20), clBlue) << "13 pixels of bar";
    EXPECT_NE(Pixel(display, 14, 20), clBlue);

    // Enter in the field runs the test too and stays in the field.
    Type(MainForm->EditSimulateRecv, "#1F20;");
    QTest::keyClick(MainForm->EditSimulateRecv, Qt::Key_Return);
    EXPECT_EQ(display->shown, 20);
    EXPECT_EQ(AnimColor(MainForm->PanelRecvSimu), clGreen);
}

TEST_F(MainWindowTest, SendTestWritesTheTypedTextExactlyToTheConnectedPeer) {
    const int port = loopback::FreePort();
    TTCPServer* server = testsupport::LoopbackServer(port);
    PressModeTab(miRun);

    // Disconnected: nothing goes out, the flash is yellow.
    Click(MainForm->ButtonValReset2);
    EXPECT_EQ(AnimColor(MainForm->PanelSendSimu), clYellow);

    Click(MainForm->ButtonConnect);
    ASSERT_TRUE(Terminal->Connected());
    loopback::TPeer peer;
    ASSERT_TRUE(peer.Connect(port));
    ASSERT_TRUE(testsupport::WaitFor([&] { return server->ClientCount() == 1; }));

    const std::string typed = "no frame; #5 at all";
    Type(MainForm->EditSimulateSend, QString::fromStdString(typed));
    Click(MainForm->ButtonValReset2);
    EXPECT_EQ(AnimColor(MainForm->PanelSendSimu), clGreen);
    QTest::keyClick(MainForm->EditSimulateSend, Qt::Key_Enter);
    testsupport::WaitFor([&] { return peer.ReadFor(20).size() >= 2 * typed.size(); });
    EXPECT_EQ(peer.received, typed + typed) << "nothing added, nothing stored";
    EXPECT_EQ(Terminal->Kanal[1].Value, 0);
    EXPECT_TRUE(Terminal->Kanal[25].Text.empty());
}

TEST_F(MainWindowTest, ResetValuesClearsChannelsInstrumentsMemoryFunctionsAndNotices) {
    mwtest::TestDisplay* display = AddDisplay("seqmax(#1)");
    display->SetInit(3);
    PressModeTab(miRun);
    ASSERT_TRUE(display->Compiled);
    for (const char* frame : {"#1F10;", "#2F7;"}) {
        Type(MainForm->EditSimulateRecv, frame);
        Click(MainForm->ButtonValReset1);
    }
    ASSERT_EQ(display->shown, 10);
    NotifyFlags.SendLoss = true;
    Terminal->HeartbeatTimer();
    ASSERT_TRUE(MainForm->LabelNotifySendLoss->isEnabled());

    Click(MainForm->ButtonValReset);
    EXPECT_EQ(Terminal->Kanal[1].Value, 0);
    EXPECT_EQ(Terminal->Kanal[2].Value, 0);
    EXPECT_EQ(display->shown, 3) << "the instrument's default value";
    EXPECT_EQ(Pixel(display, 2, 20), clBlue);
    EXPECT_NE(Pixel(display, 4, 20), clBlue);
    EXPECT_FALSE(MainForm->LabelNotifySendLoss->isEnabled());

    // The running maximum starts over.
    Type(MainForm->EditSimulateRecv, "#1F5;");
    Click(MainForm->ButtonValReset1);
    EXPECT_EQ(display->shown, 5);
}

// Whether another thread could take the values lock right now, as a receive thread would.
bool ValuesLockFree() {
    return std::async(std::launch::async,
                      [] {
                          if (!Terminal->ValuesLock.try_lock()) return false;
                          Terminal->ValuesLock.unlock();
                          return true;
                      })
        .get();
}

// Receive threads evaluate instruments and memory functions while connected; the value reset
// changes the same state, so no part of it may run beside them.
TEST_F(MainWindowTest, ResetValuesRunsWhollyUnderTheValuesLock) {
    struct ProbeDisplay : mwtest::TestDisplay {
        using TestDisplay::TestDisplay;
        void ResetValue() override {
            lockFree = ValuesLockFree();
            TestDisplay::ResetValue();
        }
        bool lockFree = true;
    };
    struct ProbeMemFunction : TMemFunction {
        void FunctionCall(int) override { UPNStack.Push(0); }
        void Reset() override { lockFree = ValuesLockFree(); }
        bool lockFree = true;
    };
    auto* display = new ProbeDisplay(CurrentSheet->Client(), "#1");
    displays.emplace_back(display);
    PressModeTab(miRun);
    MemFunctionInstances.push_back(std::make_unique<ProbeMemFunction>());
    auto* memFunction = static_cast<ProbeMemFunction*>(MemFunctionInstances.back().get());

    Click(MainForm->ButtonValReset);
    EXPECT_FALSE(display->lockFree) << "an instrument's reset";
    EXPECT_FALSE(memFunction->lockFree) << "a memory function's reset";
    EXPECT_TRUE(ValuesLockFree());
    MemFunctionInstances.pop_back();
}

// A time chart samples on a thread of its own under the values lock, and the value reset, which
// holds that lock, restarts the chart and so waits for a sample in progress: it goes through.
TEST_F(MainWindowTest, ResetValuesWhileATimeChartSamplesGoesThrough) {
    // Resets slowly, so that the chart's next sample comes while the reset holds the lock.
    struct SlowDisplay : mwtest::TestDisplay {
        using TestDisplay::TestDisplay;
        void ResetValue() override {
            std::this_thread::sleep_for(std::chrono::milliseconds(3 * 10));
            TestDisplay::ResetValue();
        }
    };
    displays.emplace_back(new SlowDisplay(CurrentSheet->Client(), "#1"));
    std::unique_ptr<TOVTimeChart> chart(TOVTimeChart::ElemCreate());
    TFileLoad::CurrentItemIndex = 1;
    chart->SetCurveSource("#1");
    chart->SetDutyCycle(TOVTimeChart::MinDutyCycle);
    PressModeTab(miRun);
    Click(MainForm->ButtonConnect);
    ASSERT_TRUE(Terminal->Connected());
    ASSERT_TRUE(chart->SampleTimer().Enabled());
    for (int i = 0; i < 3; ++i)
        Click(MainForm->ButtonValReset);
    EXPECT_TRUE(chart->SampleTimer().Enabled());
    Terminal->Disconnect();
}

} // namespace

namespace {

using mwtest::MainWindowTest;

void Receive(std::string_view frame) {
    bool ok = false;
    Terminal->ParseFrame(frame, nullptr, true, ok);
}

// "sheet(n)" shows sheet n, whether the frame was typed in or came on a receive thread, and gives
// the number of the tab selected afterwards.
TEST_F(MainWindowTest, SheetFunctionSwitchesTheShownSheetFromAnyThread) {
    SheetTabs->AddTab();
    SheetTabs->AddTab();
    mwtest::TestDisplay* display = AddDisplay("sheet(#1)");
    PressModeTab(miRun);

    Type(MainForm->EditSimulateRecv, "#1F3;");
    Click(MainForm->ButtonValReset1);
    ASSERT_TRUE(testsupport::WaitFor([] { return SheetTabs->Selected() == 2; }));
    EXPECT_EQ(CurrentSheet, SheetList[2]);
    EXPECT_TRUE(SheetList[2]->isVisible());
    EXPECT_EQ(display->Value(), 3);

    std::thread([] { Receive("#1F1;"); }).join();
    ASSERT_TRUE(testsupport::WaitFor([] { return SheetTabs->Selected() == 0; }));
    EXPECT_EQ(CurrentSheet, SheetList[0]);
    EXPECT_EQ(display->Value(), 1);

    // A number beyond the tabs changes nothing and gives the tab shown.
    std::thread([] { Receive("#1F9;"); }).join();
    EXPECT_EQ(display->Value(), 1);
    testsupport::WaitFor([] { return false; }, 50);
    EXPECT_EQ(SheetTabs->Selected(), 0);
}

} // namespace
