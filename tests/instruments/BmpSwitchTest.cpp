/*
 * Tests the bitmap switch. Each click turns the position between 0 and 1, and, when connected,
 * sends a frame built from the mode. Hovering lays a marked picture over the position shown, and
 * own pictures change the size and turn off the built-in marked pictures. Saving leaves out the
 * position, so a loaded switch starts at 0. Pixels are read through Seen and InPicture, as in the
 * other bitmap tests.
 */
#include "tests/instruments/WireFixture.h"

#include "channels/uNumConvert.h"
#include "instruments/uBuiltinPictures.h"
#include "instruments/uMouseLabel.h"
#include "instruments/uOVBMPSwitch.h"
#include "instruments/uPictureSlot.h"

#include <QTest>

namespace {

using insttest::Bar;
using insttest::SheetTest;
using insttest::WireTest;
using Frames = std::vector<std::string>;

TColor Seen(TOVElement& e, int x, int y) {
    // Shifts picture coordinates by the frame width to reach the same point on the instrument.
    return insttest::PixelAt(e, e.GetFrameWidth() + x, e.GetFrameWidth() + y);
}

TColor InPicture(const QImage& picture, int x, int y) {
    return FromQColor(picture.pixelColor(x, y));
}

void Click(TOVBmpSwitch& e) {
    QTest::mouseClick(&e.TitleLabel(), Qt::LeftButton, {}, QPoint(10, 10));
}

TEST_F(WireTest, BitmapSwitchSendsEachNewPosition) {
    SetUserDecimalMark(',');
    const struct {
        const char* what;
        std::int32_t mode;
        const char* freeText;
        double freeNumber;
        // The number cases fit freeNumber × 10 plus the position: 2.5 gives 26 then 25, and 0.25
        // gives 3,5 then 2,5.
        Frames frames; // two clicks
    } cases[] = {
        {"standard", TOVBmpSwitch::Standard, "", 0, {"#5F1;", "#5F0;"}},
        {"text", TOVBmpSwitch::FreeText, "Lamp", 0, {"#5SLamp1;", "#5SLamp0;"}},
        {"empty text", TOVBmpSwitch::FreeText, "", 0, {"#5S1;", "#5S0;"}},
        {"number", TOVBmpSwitch::FreeNumber, "", 2.5, {"#5F26;", "#5F25;"}},
        {"number with a fraction left", TOVBmpSwitch::FreeNumber, "", 0.25, {"#5F3,5;", "#5F2,5;"}},
    };
    std::vector<TOVBmpSwitch*> switches;
    for (const auto& c : cases) {
        TOVBmpSwitch* e = TOVBmpSwitch::ElemCreate();
        e->SetSource("#5");
        e->SetMode(c.mode);
        e->SetFreeText(c.freeText);
        e->SetFreeNumber(c.freeNumber);
        switches.push_back(e);
    }
    // Disconnected: the switch turns over, nothing goes out.
    Click(*switches[0]);
    EXPECT_EQ(switches[0]->Position(), 1);
    EXPECT_EQ(Bar(*switches[0]), clYellow);
    Click(*switches[0]);
    ConnectStation();
    EXPECT_EQ(Wire(), Frames{});
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].what);
        Click(*switches[i]);
        EXPECT_EQ(switches[i]->Position(), 1);
        Click(*switches[i]);
        EXPECT_EQ(switches[i]->Position(), 0);
        // Both frames of the two clicks are read together.
        EXPECT_EQ(Wire(), cases[i].frames);
        EXPECT_EQ(Bar(*switches[i]), clGreen);
    }
    SetUserDecimalMark('.');
}

TEST_F(SheetTest, BitmapSwitchShowsItsPositionAndTheMarkedPicture) {
    TOVBmpSwitch* e = TOVBmpSwitch::ElemCreate();
    // The 43×76 built-in pictures plus a 6-pixel frame on each side: 43 + 12 = 55 and 76 + 12 =
    // 88.
    EXPECT_EQ(e->size(), QSize(55, 88));
    EXPECT_EQ(e->TitleLabel().geometry(), QRect(6, 6, 43, 76));
    EXPECT_EQ(e->TitleLabel().Caption(), "") << "neither show flag is on";
    const QImage& off = BuiltinPicture("OVBmpSwitchOff");
    const QImage& on = BuiltinPicture("OVBmpSwitchOn");
    ASSERT_EQ(off.size(), QSize(43, 76));
    ASSERT_EQ(on.size(), QSize(43, 76));
    ASSERT_EQ(BuiltinPicture("OVBmpSwitchMarked").size(), QSize(43, 76));
    // Where the lever stands in one position and not in the other.
    const int x = 21;
    const int y = 20;
    ASSERT_NE(InPicture(off, x, y), InPicture(on, x, y));
    EXPECT_EQ(Seen(*e, x, y), InPicture(off, x, y));

    // The marked picture lies over the position shown, the position still seen through it.
    insttest::Enter(&e->TitleLabel());
    // Picture(2) is the mark over position 0 and Picture(3) the mark over position 1. A click
    // while hovering swaps one for the other and hides Picture(0).
    EXPECT_TRUE(e->Picture(2).isVisible());
    // At (1, 40) the mark changes what is seen compared with the bare position-0 picture.
    EXPECT_NE(Seen(*e, 1, 40), InPicture(off, 1, 40));
    Click(*e);
    EXPECT_FALSE(e->Picture(2).isVisible());
    EXPECT_TRUE(e->Picture(3).isVisible());
    EXPECT_FALSE(e->Picture(0).isVisible());
    insttest::Leave(&e->TitleLabel());
    EXPECT_EQ(Seen(*e, x, y), InPicture(on, x, y));
    EXPECT_FALSE(e->Picture(3).isVisible());

    // An own position-0 picture without own marked pictures: hovering marks nothing.
    QImage green(30, 50, QImage::Format_RGB32);
    green.fill(Qt::green);
    ASSERT_TRUE(green.save(dir.filePath("aus.png")));
    e->SetFileImage1(dir.filePath("aus.png").toStdString());
    // The own 30×50 picture sets the size: 30 + 12 by 50 + 12. The built-in marked pictures are
    // dropped.
    EXPECT_EQ(e->size(), QSize(42, 62));
    EXPECT_FALSE(e->UseMarked0());
    EXPECT_FALSE(e->UseMarked1());
    Click(*e);
    insttest::Enter(&e->TitleLabel());
    EXPECT_FALSE(e->Picture(2).isVisible());
    // The green fill of the own picture reads back as clLime.
    EXPECT_EQ(Seen(*e, 3, 3), clLime);
    // A marked picture name is enough to turn UseMarked0 on, even though no such file is written
    // here.
    e->SetFileImage3("markiert.png");
    EXPECT_TRUE(e->UseMarked0()) << "a named marked picture takes part";
}

TEST_F(SheetTest, BitmapSwitchStartsInPositionZeroAfterLoading) {
    TOVBmpSwitch* e = TOVBmpSwitch::ElemCreate();
    e->SetMode(TOVBmpSwitch::FreeText);
    e->SetFreeText("Lamp");
    e->SetFreeNumber(4);
    Click(*e);
    ASSERT_EQ(e->Position(), 1);
    const std::string saved = Save({e});
    // No key holds the position. freeNumber is not written because the mode is freeText.
    EXPECT_EQ(saved,
              insttest::Lines({"OVBmpSwitch", "disabled false", "denom \"Schalter\"", "source \"\"",
                               "showDenom false", "showSource false", "position x=0 y=0", "mode freeText",
                               "freeText \"Lamp\"", "fileImage1 \"\"", "fileImage2 \"\"", "fileImage3 \"\"",
                               "fileImage4 \"\"", "font name=\"default\" size=0 color=$20000000",
                               "frameColor $00C0C0C0", "framewidth 6", "showAnim true"}));
    delete e;
    const std::vector<TOVElement*> loaded = Load();
    ASSERT_EQ(loaded.size(), 1u);
    auto* copy = dynamic_cast<TOVBmpSwitch*>(loaded[0]);
    ASSERT_NE(copy, nullptr);
    // The switch was at 1 when saved and comes back at 0, showing the position-0 picture.
    EXPECT_EQ(copy->Position(), 0);
    EXPECT_TRUE(copy->Picture(0).isVisible());
    EXPECT_EQ(copy->GetFreeText(), "Lamp");
    EXPECT_EQ(Save(loaded), saved);
}

} // namespace
