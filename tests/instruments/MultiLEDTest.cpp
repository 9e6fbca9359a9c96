#include "tests/instruments/SheetFixture.h"

#include "instruments/uElementMessages.h"
#include "instruments/uGraphicsHelper.h"
#include "instruments/uOVMultiLED.h"
#include "instruments/uPaintedLabel.h"

#include <limits>
#include <thread>

namespace {

using insttest::Lines;
using insttest::SheetTest;

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double Inf = std::numeric_limits<double>::infinity();

// An LED row whose display updates are counted.
class CountingMultiLED : public TOVMultiLED {
public:
    using TOVMultiLED::TOVMultiLED;
    void SetOutput(bool on) override {
        ++outputs;
        TOVMultiLED::SetOutput(on);
    }
    int outputs = 0;
};

class MultiLEDTest : public SheetTest {
protected:
    CountingMultiLED* Add() {
        auto* e = new CountingMultiLED(sheet.get());
        e->show();
        return e;
    }
    void Show(TOVMultiLED& e, double value) {
        e.SetValue(value);
        QCoreApplication::processEvents();
    }
    struct Run {
        TColor color;
        int length;
    };
    // The colours along the bar's middle row, as runs from the left.
    static std::vector<Run> Runs(TOVMultiLED& e) {
        const QImage image = e.Bar().grab().toImage();
        std::vector<Run> runs;
        for (int x = 0; x < image.width(); ++x) {
            const TColor c = FromQColor(image.pixelColor(x, image.height() / 2));
            if (runs.empty() || runs.back().color != c)
                runs.push_back({c, 1});
            else
                ++runs.back().length;
        }
        return runs;
    }
    // The LEDs from the left: "1" lit, "0" dark.
    static std::string Leds(TOVMultiLED& e) {
        std::string leds;
        for (const Run& run : Runs(e))
            if (run.color != e.Bar().GapColor) leds += run.color == e.GetLedColor() ? '1' : '0';
        return leds;
    }
};

struct BitCase {
    const char* what;
    double value;
    std::int32_t bits;
    const char* leds;
    const char* label;
};

// The nearest whole number (halves to even) shows bit by bit, the lowest bit at the right; what
// has no whole number of 64 bits shows 0.
TEST_F(MultiLEDTest, ShowsTheBitsOfTheNearestWholeNumber) {
    const BitCase cases[] = {
        {"5", 5, 8, "00000101", "5"},
        {"300: bit 8 not shown", 300, 8, "00101100", "300"},
        {"2.5 to the even 2", 2.5, 8, "00000010", "2"},
        {"3.5 to the even 4", 3.5, 8, "00000100", "4"},
        {"negative", -3, 8, "00000000", "0"},
        {"2^32 + 1", 4294967297.0, 8, "00000001", "1"},
        {"32 bits of 2^32 + 1", 4294967297.0, 32, "00000000000000000000000000000001", "1"},
        {"all 32 bits", 4294967295.0, 32, "11111111111111111111111111111111", "4294967295"},
        {"NaN", NaN, 8, "00000000", "0"},
        {"infinity", Inf, 8, "00000000", "0"},
        {"minus infinity", -Inf, 8, "00000000", "0"},
        {"beyond 64 bits", 1e30, 8, "00000000", "0"},
        {"two bits at least", 3, 1, "11", "3"},
    };
    CountingMultiLED* e = Add();
    e->SetShowValue(true);
    for (const BitCase& c : cases) {
        SCOPED_TRACE(c.what);
        e->SetBits(c.bits);
        Show(*e, c.value);
        EXPECT_EQ(Leds(*e), c.leds);
        EXPECT_EQ(e->ValueLabel().Caption(), c.label);
    }
    e->SetBits(40);
    EXPECT_EQ(e->GetBits(), 32);
}

// 188 pixels for 8 LEDs and 7 gaps of 2: 21 each, the six rightmost one wider; the gap colour
// follows the frame colour and cuts a 4 x 4 notch at the bottom right.
TEST_F(MultiLEDTest, LedsFillTheBarWithGapsAndNotch) {
    CountingMultiLED* e = Add();
    Show(*e, 255);
    ASSERT_EQ(e->Bar().size(), QSize(188, 28));
    std::vector<int> leds, gaps;
    for (const Run& run : Runs(*e))
        (run.color == e->GetLedColor() ? leds : gaps).push_back(run.length);
    EXPECT_EQ(leds, (std::vector<int>{21, 21, 22, 22, 22, 22, 22, 22}));
    EXPECT_EQ(gaps, std::vector<int>(7, 2));
    const QImage image = e->Bar().grab().toImage();
    EXPECT_EQ(FromQColor(image.pixelColor(184, 24)), InactiveFrameColor);
    EXPECT_EQ(FromQColor(image.pixelColor(187, 27)), InactiveFrameColor);
    EXPECT_EQ(FromQColor(image.pixelColor(183, 27)), e->GetLedColor());
    EXPECT_EQ(FromQColor(image.pixelColor(187, 23)), e->GetLedColor());

    e->SetFrameAndGapColor(clNavy);
    EXPECT_EQ(FromQColor(e->Bar().grab().toImage().pixelColor(22, 10)), clNavy);
    EXPECT_EQ(insttest::PixelAt(*e, 1, 1), clNavy);
}

// A title row joins above the LEDs, making the instrument taller, and goes again with the last flag.
TEST_F(MultiLEDTest, TitleRowGrowsAndShrinksTheInstrument) {
    CountingMultiLED* e = Add();
    e->SetName("Bits");
    e->SetSource("#2");
    const int line = GetTextHeight(e->GetFont());
    e->SetShowValue(true);
    EXPECT_EQ(e->size(), QSize(200, 40 + line));
    EXPECT_EQ(e->Bar().geometry(), QRect(6, 6 + line, 188, 28));
    e->SetShowDenom(true);
    e->SetShowSource(true);
    EXPECT_EQ(e->height(), 40 + line);
    EXPECT_EQ(e->TitleLabel().Caption(), "Bits=#2=");
    Show(*e, 12);
    EXPECT_EQ(e->ValueLabel().Caption(), "12");
    const QRect title = e->TitleLabel().geometry();
    EXPECT_EQ(e->ValueLabel().geometry(), QRect(6 + title.width(), 6, 200 - title.width() - 15, line));
    for (auto set : {&TOVMultiLED::SetShowValue, &TOVMultiLED::SetShowDenom, &TOVMultiLED::SetShowSource})
        (e->*set)(false);
    EXPECT_EQ(e->size(), QSize(200, 40));
    EXPECT_EQ(e->Bar().geometry(), QRect(6, 6, 188, 28));
    EXPECT_EQ(e->ValueLabel().Caption(), "");
}

// Values from a receive thread faster than the main thread takes them post one update, which shows
// the last value: the event queue does not grow with the frame rate.
TEST_F(MultiLEDTest, BurstOfValuesPostsOneUpdate) {
    CountingMultiLED* e = Add();
    e->SetSource("#1");
    CompileAndInit();
    std::thread receiver([&] {
        for (int i = 1; i <= 5000; ++i)
            Parse("#1F" + std::to_string(i) + ";");
    });
    receiver.join();
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(e->outputs, 1);
    EXPECT_EQ(e->Bar().Bits(), 5000u);
    Parse("#1F7;");
    QCoreApplication::processEvents();
    EXPECT_EQ(e->outputs, 2);
    EXPECT_EQ(e->Bar().Bits(), 7u);

    // A value that found no run sheet to post to does not hold up the ones after it.
    SetMessageTarget(nullptr);
    Parse("#1F8;");
    SetMessageTarget(&runSheet);
    Parse("#1F9;");
    QCoreApplication::processEvents();
    EXPECT_EQ(e->Bar().Bits(), 9u);
}

TEST_F(MultiLEDTest, SavesItsDefaultsAndKeepsTheSavedOffColour) {
    TOVMultiLED* e = TOVMultiLED::ElemCreate();
    EXPECT_EQ(Save({e}), Lines({"OVMultiLED", "disabled false", "denom \"\"", "source \"\"",
                                "showDenom false", "showSource false", "showValue false", "position x=0 y=0",
                                "size x=200 y=40", "bits 8", "ledColor $0011BCEE", "ledOffColor $00064B5F",
                                "font name=\"default\" size=0 color=$20000000", "backGndColor $00C0C0C0",
                                "frameColor $00C0C0C0", "framewidth 6"}));
    e->SetLedColor(clRed);
    EXPECT_EQ(e->GetLedOffColor(), 0x000066u) << "40 % of the light colour";
    e->SetLedOffColor(clGray);
    e->SetShowValue(true);
    e->SetBits(12);
    e->SetFrameAndGapColor(clTeal);
    const std::string saved = Save({e});
    const QSize size = e->size();
    delete e;

    const std::vector<TOVElement*> loaded = Load();
    ASSERT_EQ(loaded.size(), 1u);
    auto* copy = static_cast<TOVMultiLED*>(loaded[0]);
    EXPECT_EQ(copy->GetLedOffColor(), clGray);
    EXPECT_EQ(copy->Bar().GapColor, clTeal);
    EXPECT_EQ(copy->size(), size);
    EXPECT_EQ(Save({copy}), saved);

    std::ofstream(TFileLoad::ProjectFile, std::ios::binary)
        << Lines({"OVMultiLED", "bits 1", "OVMultiLED", "bits 40"});
    const std::vector<TOVElement*> clamped = Load();
    ASSERT_EQ(clamped.size(), 2u);
    EXPECT_EQ(static_cast<TOVMultiLED*>(clamped[0])->GetBits(), 2);
    EXPECT_EQ(static_cast<TOVMultiLED*>(clamped[1])->GetBits(), 32);
}

} // namespace
