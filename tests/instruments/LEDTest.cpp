#include "tests/instruments/SheetFixture.h"

#include "instruments/uOVBlinkLED.h"
#include "instruments/uOVLED.h"
#include "instruments/uPaintedLabel.h"

#include <limits>
#include <thread>

namespace {

using insttest::Lines;
using insttest::PixelAt;
using insttest::SheetTest;

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double Inf = std::numeric_limits<double>::infinity();

// The lamp's colour: the middle of its frame, away from its label.
TColor Lamp(TOVElement& e) {
    return PixelAt(e, 10, 10);
}

struct ColorCase {
    std::int32_t colorQty;
    double value;
    int index;
};

// The value picks the colour: 0 the night colour, values above a whole number the next one up,
// beyond the count the last; NaN the last, whatever comes in.
TEST_F(SheetTest, LedShowsTheColourTheValuePicks) {
    const ColorCase cases[] = {
        {1, 0, 0},   {1, 0.5, 1},   {1, 1, 1},          {1, 7, 1},     {3, 0.000001, 1},
        {3, 1.5, 2}, {3, 2.5, 3},   {10, 2.0000005, 2}, {10, 2.1, 3},  {10, 100, 10},
        {10, -3, 0}, {10, NaN, 10}, {4, NaN, 4},        {10, Inf, 10}, {10, -Inf, 0},
    };
    TOVLED* e = TOVLED::ElemCreate();
    for (const ColorCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.colorQty) + " colours, " + std::to_string(c.value));
        e->SetColorQty(c.colorQty);
        e->SetValue(c.value);
        e->UpdateDisplay();
        EXPECT_EQ(Lamp(*e), e->Color(c.index));
    }
    EXPECT_EQ(e->Color(0), 0x001122u);
    EXPECT_EQ(e->Color(10), 0xF5F5F5u);

    // Through a frame on the heartbeat; a new colour shows on the next one.
    e->SetSource("#1");
    CompileAndInit();
    Parse("#1F2.1;");
    TOVElement::RefreshAll();
    EXPECT_EQ(Lamp(*e), e->Color(3));
    TFileLoad::CurrentItemIndex = 3;
    e->SetLedColor(clFuchsia);
    EXPECT_TRUE(e->Changed());
    TOVElement::RefreshAll();
    EXPECT_EQ(Lamp(*e), clFuchsia);
}

TEST_F(SheetTest, LedTitleShowsNameAndSource) {
    TOVLED* e = TOVLED::ElemCreate();
    e->SetName("Pumpe");
    e->SetSource("#4 > 2");
    EXPECT_EQ(e->Label().Caption(), "");
    e->SetShowDenom(true);
    EXPECT_EQ(e->Label().Caption(), "Pumpe");
    e->SetShowSource(true);
    EXPECT_EQ(e->Label().Caption(), "Pumpe=#4 > 2");
    e->SetShowDenom(false);
    EXPECT_EQ(e->Label().Caption(), "=#4 > 2");
    EXPECT_EQ(e->Label().geometry(), QRect(6, 6, 38, 38));
}

// Only the light colours in use are written; every one of them is read whatever the count says.
TEST_F(SheetTest, LedSavesTheColoursUpToItsCount) {
    TOVLED* three = TOVLED::ElemCreate();
    three->SetColorQty(3);
    TOVLED* one = TOVLED::ElemCreate();
    EXPECT_EQ(Save({three, one}), Lines({"OVLED",
                                         "disabled false",
                                         "denom \"\"",
                                         "source \"\"",
                                         "showDenom false",
                                         "showSource false",
                                         "position x=0 y=0",
                                         "size x=50 y=50",
                                         "colorQty 3",
                                         "ledOff $00001122",
                                         "ledColor1 $0007F113",
                                         "ledColor2 $000000FF",
                                         "ledColor3 $0000FFFF",
                                         "font name=\"default\" size=0 color=$00808080",
                                         "frameColor $00C0C0C0",
                                         "framewidth 6",
                                         "OVLED",
                                         "disabled false",
                                         "denom \"\"",
                                         "source \"\"",
                                         "showDenom false",
                                         "showSource false",
                                         "position x=0 y=0",
                                         "size x=50 y=50",
                                         "colorQty 1",
                                         "ledOff $00001122",
                                         "ledColor1 $0007F113",
                                         "font name=\"default\" size=0 color=$00808080",
                                         "frameColor $00C0C0C0",
                                         "framewidth 6"}));
    delete three;
    delete one;

    std::ofstream(TFileLoad::ProjectFile, std::ios::binary) << Lines(
        {"OVLED", "colorQty 1", "ledColor5 $00ABCDEF", "OVLED", "colorQty 0", "OVLED", "colorQty 15"});
    const std::vector<TOVElement*> loaded = Load();
    ASSERT_EQ(loaded.size(), 3u);
    EXPECT_EQ(static_cast<TOVLED*>(loaded[0])->Color(5), 0xABCDEFu);
    EXPECT_EQ(static_cast<TOVLED*>(loaded[1])->GetColorQty(), 1);
    EXPECT_EQ(static_cast<TOVLED*>(loaded[2])->GetColorQty(), 10);
    const std::string ten = Save({loaded[2]});
    EXPECT_NE(ten.find("colorQty 10\r\n"), std::string::npos);
    EXPECT_NE(ten.find("ledColor10 "), std::string::npos);
}

// A blink LED whose flash starts are counted.
class CountingBlinkLED : public TOVBlinkLED {
public:
    using TOVBlinkLED::TOVBlinkLED;
    void SetOutput(bool on) override {
        ++flashes;
        TOVBlinkLED::SetOutput(on);
    }
    int flashes = 0;
};

class BlinkLEDTest : public SheetTest {
protected:
    // A blink LED on channel 1 with a flash too long to end by itself: the test ticks its timer.
    CountingBlinkLED* AddSlow() {
        auto* e = new CountingBlinkLED(sheet.get());
        e->show();
        e->SetSource("#1");
        e->SetOnTime(1000);
        return e;
    }
    // Lets posted messages through.
    static void Deliver() { QCoreApplication::processEvents(); }
};

// One value gives one flash and a pause as long; any number of values during a flash give exactly
// one more right after the pause.
TEST_F(BlinkLEDTest, FlashesOncePerValueAndOnceMoreForValuesDuringAFlash) {
    CountingBlinkLED* e = AddSlow();
    Connect();
    EXPECT_EQ(Lamp(*e), 0x001900u);

    Parse("#1F1;");
    Deliver();
    EXPECT_EQ(e->State(), TOVBlinkLED::Lit);
    EXPECT_TRUE(e->Timer().isActive());
    EXPECT_EQ(Lamp(*e), clLime);
    for (int i = 0; i < 5; ++i)
        Parse("#1F" + std::to_string(i + 2) + ";");
    Deliver();
    EXPECT_EQ(e->flashes, 1);

    const std::vector<std::pair<int, TColor>> ticks = {
        {TOVBlinkLED::Pause, 0x001900}, {TOVBlinkLED::Lit, clLime}, {TOVBlinkLED::Pause, 0x001900}};
    for (const auto& [state, color] : ticks) {
        e->TimerTick();
        EXPECT_EQ(e->State(), state);
        EXPECT_EQ(Lamp(*e), color);
    }
    e->TimerTick();
    EXPECT_EQ(e->State(), TOVBlinkLED::Idle);
    EXPECT_FALSE(e->Timer().isActive());
    EXPECT_EQ(e->flashes, 1) << "the second flash came from the timer, not from a post";

    // Values at or below 0.000001 give none; NaN gives one.
    Parse("#1F0;");
    Parse("#1F0.0000005;");
    Parse("#1F-4;");
    Deliver();
    EXPECT_EQ(e->State(), TOVBlinkLED::Idle);
    e->SetValue(NaN);
    Deliver();
    EXPECT_EQ(e->State(), TOVBlinkLED::Lit);

    // Disconnecting cuts the flash off and leaves the lamp dark.
    terminal->Disconnect();
    EXPECT_FALSE(e->Timer().isActive());
    EXPECT_EQ(Lamp(*e), 0x001900u);
}

TEST_F(BlinkLEDTest, NothingFlashesWhileDisconnected) {
    CountingBlinkLED* e = AddSlow();
    CompileAndInit();
    Parse("#1F1;");
    Deliver();
    EXPECT_EQ(e->flashes, 0);
    EXPECT_EQ(e->State(), TOVBlinkLED::Idle);
}

// The flash ends by its own timer: onTime lit, onTime dark, then idle.
TEST_F(BlinkLEDTest, FlashEndsByItsTimer) {
    CountingBlinkLED* e = AddSlow();
    e->SetOnTime(0.1);
    EXPECT_EQ(e->Timer().interval(), 100);
    Connect();
    Parse("#1F1;");
    ASSERT_TRUE(testsupport::WaitFor([&] { return e->State() == TOVBlinkLED::Lit; }));
    EXPECT_TRUE(testsupport::WaitFor([&] { return e->State() == TOVBlinkLED::Idle; }, 3000));
    EXPECT_EQ(Lamp(*e), 0x001900u);
    EXPECT_EQ(e->flashes, 1);
}

// A burst of values from a receive thread posts one flash, not one message per value.
TEST_F(BlinkLEDTest, BurstPostsOneFlash) {
    CountingBlinkLED* e = AddSlow();
    Connect();
    std::thread receiver([&] {
        for (int i = 0; i < 2000; ++i)
            Parse("#1F1;");
    });
    receiver.join();
    Deliver();
    Deliver();
    EXPECT_EQ(e->flashes, 1);
    EXPECT_EQ(e->State(), TOVBlinkLED::Lit);
}

struct OnTimeCase {
    double seconds;
    double stored;
    int intervalMs;
};

TEST_F(BlinkLEDTest, OnTimeStaysWithinItsRange) {
    const OnTimeCase cases[] = {
        {0.01, 0.1, 100}, {20000, 10000, 10000000}, {0.25, 0.25, 250}, {NaN, 0.25, 250}};
    TOVBlinkLED* e = TOVBlinkLED::ElemCreate();
    EXPECT_EQ(e->Timer().interval(), 500);
    for (const OnTimeCase& c : cases) {
        SCOPED_TRACE(c.seconds);
        e->SetOnTime(c.seconds);
        EXPECT_EQ(e->GetOnTime(), c.stored);
        EXPECT_EQ(e->Timer().interval(), c.intervalMs);
    }
}

// Choosing a light colour makes the night colour a tenth of it; loading and pasting keep the night
// colour that was saved, though it comes first in the section.
TEST_F(BlinkLEDTest, NightColourFollowsTheUserAndSurvivesLoadingAndPasting) {
    TOVBlinkLED* e = TOVBlinkLED::ElemCreate();
    e->SetLedColor(clRed);
    EXPECT_EQ(e->GetLedOffColor(), 0x000019u);
    EXPECT_EQ(Lamp(*e), 0x000019u);
    e->SetLedOffColor(0x123456);
    EXPECT_EQ(Lamp(*e), 0x123456u);
    const std::string saved = Save({e});
    EXPECT_NE(saved.find("ledOffColor $00123456\r\nledColor $000000FF\r\n"), std::string::npos);

    e->Duplicate();
    auto* pasted = dynamic_cast<TOVBlinkLED*>(sheets.list.back());
    ASSERT_NE(pasted, nullptr);
    EXPECT_EQ(pasted->GetLedOffColor(), 0x123456u);
    EXPECT_EQ(pasted->GetLedColor(), clRed);
    EXPECT_EQ(Lamp(*pasted), 0x123456u);
    delete e;
    delete pasted;

    const std::vector<TOVElement*> loaded = Load();
    ASSERT_EQ(loaded.size(), 1u);
    EXPECT_EQ(Save(loaded), saved);

    // A file without a night colour gets the tenth of its light colour.
    std::ofstream(TFileLoad::ProjectFile, std::ios::binary) << Lines({"OVBLINKLED", "ledColor $0000FF00"});
    const std::vector<TOVElement*> derived = Load();
    ASSERT_EQ(derived.size(), 1u);
    EXPECT_EQ(static_cast<TOVBlinkLED*>(derived[0])->GetLedOffColor(), 0x001900u);
}

} // namespace
