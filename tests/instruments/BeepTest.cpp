#include "tests/instruments/SheetFixture.h"

#include "instruments/uOVBeep.h"
#include "instruments/uPaintedLabel.h"
#include "instruments/uSoundManager.h"
#include "platform/uToneOutput.h"

#include <QElapsedTimer>

namespace {

using insttest::Lines;
using insttest::PixelAt;
using insttest::SheetTest;
using Log = std::vector<std::string>;

// Keeps what the beepers asked of the tone output: "open", "start <Hz>", "stop", "close".
class LoggingToneOutput : public TToneOutput {
public:
    explicit LoggingToneOutput(Log& log) : log(log) {}
    void Open() override { log.push_back("open"); }
    void Close() override { log.push_back("close"); }
    void Start(int hz) override { log.push_back("start " + std::to_string(hz)); }
    void Stop() override { log.push_back("stop"); }
    Log& log;
};

class BeepTest : public SheetTest {
protected:
    void SetUp() override {
        SheetTest::SetUp();
        TSoundManager::Instance().SetToneOutput(std::make_unique<LoggingToneOutput>(log));
    }
    void TearDown() override {
        SheetTest::TearDown();
        TSoundManager::Instance().SetToneOutput(nullptr);
    }
    TOVBeep* Beeper(const char* source, int mode, int hz = 500, double onTime = 0.1) {
        TOVBeep* b = TOVBeep::ElemCreate();
        b->SetSource(source);
        b->SetMode(mode);
        b->SetFrequency(hz);
        b->SetOnTime(onTime);
        return b;
    }
    // Connects and forgets the opening of the device.
    void Run() {
        Connect();
        ASSERT_EQ(log, Log{"open"});
        log.clear();
    }
    // Received values reach the beeper on the delivering thread; its switch on the main thread.
    void Receive(const std::string& frame) {
        Parse(frame);
        QCoreApplication::processEvents();
    }
    // Waits until the log holds n entries, then a little longer for any unexpected extra.
    Log LogOf(std::size_t n, int timeoutMs = 3000) {
        testsupport::WaitFor([&] { return log.size() >= n; }, timeoutMs);
        testsupport::WaitFor([] { return false; }, 30);
        return log;
    }

    Log log;
};

TEST_F(BeepTest, ContinuousToneFromTheFirstOnToTheOff) {
    TOVBeep* b = Beeper("sqrt(#1)", TOVBeep::bmContinuous);
    Run();
    Receive("#1F1;");
    EXPECT_EQ(PixelAt(*b, 30, 1), clWhite) << "the frame shows the tone";
    Receive("#1F1;");
    Receive("#1F0;");
    EXPECT_EQ(LogOf(2), (Log{"start 500", "stop"}));
    EXPECT_EQ(PixelAt(*b, 30, 1), clSilver);
    EXPECT_EQ(PixelAt(*b, 30, 30), clSilver);
    // A tiny value counts as off, NaN as on.
    Receive("#1F1e-12;");
    Receive("#1F-1;");
    terminal->Disconnect();
    EXPECT_EQ(LogOf(5), (Log{"start 500", "stop", "start 500", "stop", "close"}));
}

TEST_F(BeepTest, PulsedToneRepeatsUntilOff) {
    Beeper("#1", TOVBeep::bmPulsed, 800, 0.1);
    Run();
    QElapsedTimer clock;
    clock.start();
    Receive("#1F1;");
    EXPECT_EQ(LogOf(6), (Log{"start 800", "stop", "start 800", "stop", "start 800", "stop"}));
    // Five on times lie between the first start and the third stop.
    EXPECT_GE(clock.elapsed(), 450);
    Receive("#1F0;");
    const std::size_t n = log.size();
    EXPECT_FALSE(testsupport::WaitFor([&] { return log.size() > n + 1; }, 300)) << "at most the stop";
}

// One pulse per "on"; an "on" during the pulse or its pause gives exactly one more.
TEST_F(BeepTest, SinglePulseWithRetrigger) {
    TOVBeep* b = Beeper("#1", TOVBeep::bmImpulse, 600, 0.1);
    Run();
    Receive("#1F1;");
    EXPECT_EQ(LogOf(2), (Log{"start 600", "stop"}));
    EXPECT_FALSE(testsupport::WaitFor([&] { return log.size() > 2; }, 300));
    EXPECT_EQ(b->State(), TOVBeep::bsSilent);
    EXPECT_FALSE(b->Timer().isActive());

    log.clear();
    Receive("#1F1;");
    Receive("#1F1;");
    Receive("#1F2;");
    EXPECT_TRUE(b->Retrigger());
    EXPECT_EQ(LogOf(4), (Log{"start 600", "stop", "start 600", "stop"}));
    EXPECT_FALSE(testsupport::WaitFor([&] { return log.size() > 4; }, 300));
}

// The output plays the beeper that started last among those sounding.
TEST_F(BeepTest, StackedBeepersShareTheOneOutput) {
    TOVBeep* low = Beeper("#1", TOVBeep::bmContinuous, 500);
    TOVBeep* high = Beeper("#2", TOVBeep::bmContinuous, 1000);
    TOVBeep* third = Beeper("#3", TOVBeep::bmContinuous, 2000);
    Run();
    const struct {
        const char* frame;
        Log log;
        std::vector<TOVBeep*> stack;
    } steps[] = {
        {"#1F1;", {"start 500"}, {low}},
        {"#2F1;", {"start 1000"}, {low, high}},
        {"#2F0;", {"start 500"}, {low}},
        {"#2F1;", {"start 1000"}, {low, high}},
        {"#1F0;", {}, {high}},
        {"#3F1;", {"start 2000"}, {high, third}},
        {"#1F1;", {"start 500"}, {high, third, low}},
        {"#2F0;", {}, {third, low}},
        {"#1F0;", {"start 2000"}, {third}},
        {"#3F0;", {"stop"}, {}},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.frame);
        log.clear();
        Receive(s.frame);
        EXPECT_EQ(log, s.log);
        EXPECT_EQ(TSoundManager::Instance().Stack(), s.stack);
    }
}

// No tone without a connection: a late "on" is dropped, connecting and disconnecting silence.
TEST_F(BeepTest, SilentWhileDisconnected) {
    TOVBeep* b = Beeper("#1", TOVBeep::bmContinuous);
    CompileAndInit();
    Receive("#1F1;");
    b->SetOutput(true);
    EXPECT_EQ(log, Log{});
    Run();
    Receive("#1F1;");
    EXPECT_EQ(log, Log{"start 500"});
    terminal->Disconnect();
    EXPECT_EQ(log, (Log{"start 500", "stop", "close"}));
    b->SetOutput(true);
    EXPECT_EQ(log.size(), 3u);
    EXPECT_EQ(b->State(), TOVBeep::bsSilent);

    // The value reset switches a sounding tone off through the value.
    log.clear();
    terminal->Connect();
    Receive("#1F1;");
    b->ResetValue();
    QCoreApplication::processEvents();
    EXPECT_EQ(log, (Log{"open", "start 500", "stop"}));
}

// Starting a beeper that already sounds is an internal fault: logged, and the stack stays sound.
TEST_F(BeepTest, StartingTwiceIsLoggedNotShown) {
    TOVBeep* b = Beeper("#1", TOVBeep::bmContinuous);
    TSoundManager& sound = TSoundManager::Instance();
    sound.StartSound(b);
    sound.StartSound(b);
    EXPECT_EQ(sound.Stack(), std::vector<TOVBeep*>{b});
    sound.StopSound(b);
    EXPECT_EQ(log, (Log{"start 500", "start 500", "stop"}));
    delete b;
}

TEST_F(BeepTest, SettingsAreKeptInRangeAndSaved) {
    TOVBeep* b = TOVBeep::ElemCreate();
    EXPECT_EQ(Save({b}), Lines({"OVBEEP", "disabled false", "denom \"Tongeber\"", "source \"\"",
                                "showDenom true", "position x=0 y=0", "size x=160 y=40", "mode continuous",
                                "onTime 0,5", "frequency 500", "hideInRun false", "showAnim true"}));
    const struct {
        int hz;
        int kept;
    } frequencies[] = {{50, 120}, {20000, 15000}, {1000, 1000}};
    for (const auto& f : frequencies) {
        b->SetFrequency(f.hz);
        EXPECT_EQ(b->GetFrequency(), f.kept);
    }
    const struct {
        double seconds;
        double kept;
        int period;
    } onTimes[] = {{0, 0.1, 100}, {20000, 10000, 10000000}, {0.25, 0.25, 250}};
    for (const auto& o : onTimes) {
        b->SetOnTime(o.seconds);
        EXPECT_EQ(b->GetOnTime(), o.kept);
        EXPECT_EQ(b->Timer().interval(), o.period);
    }
    b->SetMode(TOVBeep::bmImpulse);
    b->SetShowAnim(false);
    const std::string saved = Save({b});
    EXPECT_NE(saved.find("mode impuls\r\nonTime 0,25\r\nfrequency 1000\r\n"), std::string::npos) << saved;
    delete b;
    const std::vector<TOVElement*> loaded = Load();
    ASSERT_EQ(loaded.size(), 1u);
    EXPECT_EQ(Save(loaded), saved);
}

TEST_F(BeepTest, LabelsAndHeightFollowTheNameSwitch) {
    TOVBeep* b = Beeper("#1 > 3", TOVBeep::bmContinuous);
    EXPECT_EQ(b->FirstLabel().Caption(), "Tongeber");
    EXPECT_EQ(b->SecondLabel().Caption(), "=#1 > 3");
    EXPECT_EQ(b->height(), 40);
    b->SetShowDenom(false);
    EXPECT_EQ(b->FirstLabel().Caption(), "=#1 > 3");
    EXPECT_TRUE(b->SecondLabel().isHidden());
    EXPECT_EQ(b->height(), 20);
}

} // namespace
