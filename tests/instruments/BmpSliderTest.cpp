/*
 * Tests the bitmap slider: the value sent on release for different scale, step and decimal
 * settings, the geometry of the track and knob under offsets, orientation and own pictures, and
 * the saved keys. Drag feeds a press, two moves and an optional release to the title label.
 * AtShare turns a share of travel into a track point, so cases can name positions as shares
 * instead of pixels. WireTest checks Wire() frames and the bar; SheetTest checks geometry,
 * fractions and saved text.
 */
#include "tests/instruments/WireFixture.h"

#include "channels/uNumConvert.h"
#include "instruments/uBuiltinPictures.h"
#include "instruments/uMouseLabel.h"
#include "instruments/uOVBMPSlider.h"
#include "instruments/uPictureSlot.h"

#include <cmath>

namespace {

using insttest::Bar;
using insttest::Mouse;
using insttest::SheetTest;
using insttest::WireTest;
using Frames = std::vector<std::string>;

// Drags the knob with the left button from one point to another (instrument coordinates) and
// lets go there.
void Drag(TOVBmpSlider& e, QPoint from, QPoint to, bool release = true) {
    QWidget* label = &e.TitleLabel();
    // Drag takes instrument coordinates, but mouse events go to the title label, so the label's
    // position is subtracted.
    const QPoint origin = label->pos();
    Mouse(label, QEvent::MouseButtonPress, from - origin, Qt::LeftButton, Qt::LeftButton);
    // The drag moves through the midpoint before reaching the target, so the knob follows a path
    // and does not jump.
    Mouse(label, QEvent::MouseMove, (from + to) / 2 - origin, Qt::NoButton, Qt::LeftButton);
    Mouse(label, QEvent::MouseMove, to - origin, Qt::NoButton, Qt::LeftButton);
    // Skipping the release lets a test check that moving alone sends nothing.
    if (release) Mouse(label, QEvent::MouseButtonRelease, to - origin, Qt::LeftButton, Qt::NoButton);
}

// The point on a vertical slider's track at a share of its travel from the minimum stop, or
// the pixel just beyond it.
QPoint AtShare(const TOVBmpSlider& e, double share) {
    // Share 0 is TrackEnd (the minimum stop) and share 1 is TrackStart. With the default track
    // 41..189, share 0.5 gives 189 − 74 = 115, and share 1.2 gives floor(11.4) = 11, past the
    // maximum stop.
    const double y = e.TrackEnd() - (e.TrackEnd() - e.TrackStart()) * share;
    return QPoint(e.width() / 2, int(std::floor(y)));
}

TEST_F(WireTest, BitmapSliderSendsTheReleasedPosition) {
    SetUserDecimalMark(',');
    // With 20 steps over 0..100 a step is worth 5. Share 0.54 lies between 50 and 55 and sends 50.
    // With one decimal on 0..1, shares 0.25 and 0.75 go out as 0,2 and 0,7.
    const struct {
        const char* what;
        double minScale, maxScale;
        int steps, decimal;
        bool fixed;
        double share;
        const char* frame;
    } cases[] = {
        {"the middle", 0, 100, 20, 20, false, 0.5, "#5F50;"},
        {"the minimum stop", 0, 100, 20, 20, false, 0, "#5F0;"},
        {"the maximum stop", 0, 100, 20, 20, false, 1, "#5F100;"},
        {"beyond the maximum stop", 0, 100, 20, 20, false, 1.2, "#5F100;"},
        {"between steps: the lower one", 0, 100, 20, 20, false, 0.54, "#5F50;"},
        {"a quarter, one decimal", 0, 1, 4, 1, false, 0.25, "#5F0,2;"},
        {"three quarters, one decimal", 0, 1, 4, 1, false, 0.75, "#5F0,7;"},
        {"fixed decimals", 0, 100, 20, 2, true, 0.5, "#5F50,00;"},
        {"a falling scale", 10, -10, 2, 20, false, 1, "#5F-10;"},
        {"no steps: the minimum", 7, 100, 0, 20, false, 0.5, "#5F7;"},
        {"no range: the minimum", 3, 3, 20, 20, false, 0.5, "#5F3;"},
    };
    std::vector<TOVBmpSlider*> sliders;
    for (const auto& c : cases) {
        TOVBmpSlider* e = TOVBmpSlider::ElemCreate();
        e->SetSource("#5");
        e->SetMinScale(c.minScale);
        e->SetMaxScale(c.maxScale);
        e->SetSlideSteps(c.steps);
        e->SetDecimal(c.decimal);
        e->SetFixedDecimal(c.fixed);
        sliders.push_back(e);
    }
    // Even disconnected, the knob follows the drag and stays at 0.5, but the bar turns yellow.
    Drag(*sliders[0], AtShare(*sliders[0], 0), AtShare(*sliders[0], 0.5));
    EXPECT_EQ(Bar(*sliders[0]), clYellow) << "not connected: the knob stays, nothing goes out";
    EXPECT_EQ(sliders[0]->Fraction(), 0.5);
    ConnectStation();
    EXPECT_EQ(Wire(), Frames{});
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].what);
        TOVBmpSlider& e = *sliders[i];
        // Every drag starts at share 0.1, so the release alone decides where the knob ends up.
        Drag(e, AtShare(e, 0.1), AtShare(e, cases[i].share));
        EXPECT_EQ(Wire(), Frames{cases[i].frame});
        EXPECT_EQ(Bar(e), clGreen);
    }

    // Moving sends nothing; only the release does.
    TOVBmpSlider& e = *sliders[0];
    Drag(e, AtShare(e, 0.5), AtShare(e, 0.8), false);
    EXPECT_EQ(Wire(), Frames{});
    EXPECT_EQ(e.Fraction(), 0.8);
    // Let go beside the slider: the knob goes back to the last value, which is sent again.
    Mouse(&e.TitleLabel(), QEvent::MouseButtonRelease, QPoint(-30, 50), Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(e.Fraction(), 0.5);
    EXPECT_EQ(Wire(), Frames{"#5F50;"});
    // Another button does not drag.
    Mouse(&e.TitleLabel(), QEvent::MouseButtonPress, QPoint(20, 20), Qt::RightButton, Qt::RightButton);
    Mouse(&e.TitleLabel(), QEvent::MouseButtonRelease, QPoint(20, 20), Qt::RightButton, Qt::NoButton);
    EXPECT_EQ(Wire(), Frames{});
    SetUserDecimalMark('.');
}

TEST_F(SheetTest, BitmapSliderGeometry) {
    TOVBmpSlider* e = TOVBmpSlider::ElemCreate();
    // The 60×219 background plus a 6-pixel frame on each side gives 72×231.
    EXPECT_EQ(e->size(), QSize(72, 231));
    EXPECT_EQ(e->TitleLabel().Caption(), "");
    EXPECT_EQ(e->Background().geometry(), QRect(6, 6, 60, 219));
    EXPECT_EQ(e->TrackStart(), 41);
    EXPECT_EQ(e->TrackEnd(), 189);
    // The knob's top is its track point minus 35: 189 − 35 = 154. It is centred across, at (72 −
    // 30) / 2 = 21, and its bottom 154 + 71 = 225 meets the background's bottom edge.
    EXPECT_EQ(e->Knob().geometry(), QRect(21, 154, 30, 71)) << "at the minimum stop";
    EXPECT_EQ(insttest::PixelAt(*e, e->Knob().x() + 2, e->Knob().y() + 20),
              FromQColor(BuiltinPicture("OVBmpSliderHandle").pixelColor(2, 20)));
    EXPECT_FALSE(e->MarkedBackground().isVisible());

    insttest::Enter(&e->TitleLabel());
    EXPECT_TRUE(e->MarkedBackground().isVisible());
    EXPECT_TRUE(e->MarkedKnob().isVisible());
    EXPECT_EQ(e->MarkedKnob().pos(), e->Knob().pos());
    insttest::Leave(&e->TitleLabel());
    EXPECT_FALSE(e->MarkedKnob().isVisible());

    // The end offsets move the stops towards higher values; the axial offset moves the knob across.
    e->SetEndOffset1(10);
    EXPECT_EQ(e->TrackEnd(), 179);
    EXPECT_EQ(e->Knob().y(), 144);
    e->SetEndOffset2(10);
    EXPECT_EQ(e->TrackStart(), 31);
    e->SetAxialOffset(-5);
    EXPECT_EQ(e->Knob().x(), 16);
    e->SetEndOffset1(0);
    e->SetEndOffset2(0);
    e->SetAxialOffset(0);

    Drag(*e, AtShare(*e, 0), AtShare(*e, 1));
    // At share 1 the knob's top is 41 − 35 = 6, the top of the background.
    EXPECT_EQ(e->Knob().y(), 41 - 35);
    // Lying flat, the track runs from frame 6 plus half the 30-pixel knob width (21) to 60 + 21 −
    // 30 = 51. The knob stays at share 1: x = 51 − 15 = 36, and y = 6 + 109 − 35 = 80.
    e->SetIsVert(0);
    EXPECT_EQ(e->TrackStart(), 6 + 15);
    EXPECT_EQ(e->TrackEnd(), 60 + 21 - 30);
    EXPECT_EQ(e->Knob().x(), 51 - 15) << "the knob keeps its place on the track";
    EXPECT_EQ(e->Knob().y(), 6 + 109 - 35);

    // A knob as tall as the background leaves a track one pixel long.
    QImage tall(60, 219, QImage::Format_RGB32);
    tall.fill(Qt::blue);
    ASSERT_TRUE(tall.save(dir.filePath("knopf.png")));
    e->SetIsVert(1);
    e->SetFileImage2(dir.filePath("knopf.png").toStdString());
    // Setting an own knob picture still leaves UseMarkedKnob on.
    EXPECT_EQ(e->TrackEnd() - e->TrackStart(), 1);
    EXPECT_TRUE(e->UseMarkedKnob()) << "only an own background turns the built-in marked pictures off";

    // Offsets far beyond the picture do not overflow the geometry.
    e->SetEndOffset1(std::numeric_limits<std::int32_t>::min());
    e->SetEndOffset2(std::numeric_limits<std::int32_t>::max());
    Drag(*e, AtShare(*e, 0), AtShare(*e, 1));
    EXPECT_GE(e->Fraction(), 0.0);
    EXPECT_LE(e->Fraction(), 1.0);

    // Decimal is held within 0..20: 25 becomes 20 and −1 becomes 0.
    e->SetDecimal(25);
    EXPECT_EQ(e->GetDecimal(), 20);
    e->SetDecimal(-1);
    EXPECT_EQ(e->GetDecimal(), 0);
}

TEST_F(SheetTest, BitmapSliderKeepsItsKeys) {
    TOVBmpSlider* e = TOVBmpSlider::ElemCreate();
    const std::string defaults = insttest::Lines(
        {"OVBmpSlider",          "disabled false",     "denom \"Schieberegler\"",
         "source \"\"",          "showDenom false",    "showSource false",
         "position x=0 y=0",     "orientation vert",   "fileImage1 \"\"",
         "fileImage2 \"\"",      "fileImage3 \"\"",    "fileImage4 \"\"",
         "endOffset1 0",         "endOffset2 0",       "axialOffset 0",
         "slideSteps 20",        "minScale 0",         "maxScale 100",
         "decimal 20",           "fixedDecimal false", "font name=\"default\" size=0 color=$20000000",
         "frameColor $00C0C0C0", "framewidth 6",       "showAnim true"});
    EXPECT_EQ(Save({e}), defaults);
    e->SetIsVert(0);
    e->SetEndOffset1(3);
    e->SetMinScale(-1.5);
    e->SetSlideSteps(8);
    e->SetShowDenom(true);
    e->SetFrameWidth(2);
    const std::string saved = Save({e});
    delete e;
    const std::vector<TOVElement*> loaded = Load();
    ASSERT_EQ(loaded.size(), 1u);
    auto* copy = dynamic_cast<TOVBmpSlider*>(loaded[0]);
    ASSERT_NE(copy, nullptr);
    // Frame width 2 gives 60 + 4 by 219 + 4.
    EXPECT_EQ(copy->size(), QSize(64, 223));
    EXPECT_EQ(copy->TitleLabel().Caption(), "Schieberegler");
    // Lying flat, the track starts at frame 2 plus half the knob width 15 plus endOffset1 3.
    EXPECT_EQ(copy->TrackStart(), 2 + 15 + 3);
    EXPECT_EQ(Save(loaded), saved);
}

} // namespace
