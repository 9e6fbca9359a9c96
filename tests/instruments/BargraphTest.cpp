/*
 * Tests for the bar graph instrument: how many steps light for a value, how step sizes share the
 * drawing area, the glow beside and between steps, dragging with the mouse, the effect of the
 * mode, resizing for title, marks and orientation, and saving and loading. Most checks grab only
 * the painter widget and count runs of one colour along the bar's middle line, so they measure
 * what is drawn rather than internal state. Show must be called after changing a value so the
 * display is redrawn before pixels are read.
 */
#include "tests/instruments/SheetFixture.h"

#include "instruments/uGraphicsHelper.h"
#include "instruments/uOVBargraph.h"
#include "instruments/uPaintedLabel.h"

#include <QTest>
#include <limits>

namespace {

using insttest::Lines;
using insttest::SheetTest;

// NaN and infinity are fed as values; the cases expect NaN to light no step and infinity to light
// all ten.
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double Inf = std::numeric_limits<double>::infinity();
// Light, Dark and Back equal the default lightColor, darkColor and scaleBckGndColor written by
// SavesItsDefaults, so pixel checks hold only while those defaults are kept.
constexpr TColor Light = 0x0080FF;
constexpr TColor Dark = 0xE9E9E9;
constexpr TColor Back = 0x707070;

class BargraphTest : public SheetTest {
protected:
    // Only the painter is grabbed, without the outer frame, so coordinates are inside the default
    // 38 by 88 painter.
    static QImage Picture(TOVBargraph& e) { return e.Painter().grab().toImage(); }

    // The runs of the colour along the line through the bar's middle, in drawing order.
    static std::vector<int> Runs(TOVBargraph& e, TColor color) {
        const QImage image = Picture(e);
        // A vertical bar is sampled down the middle column from top to bottom, a lying bar along
        // the middle row from left to right.
        const bool vertical = e.GetOrientation() == orVert;
        const int length = vertical ? image.height() : image.width();
        std::vector<int> runs;
        int run = 0;
        // The loop runs one past the end so a run that reaches the last pixel is still closed and
        // counted; for pixels Light Light Dark Light the result is {2, 1}.
        for (int a = 0; a <= length; ++a) {
            const bool in =
                a < length && FromQColor(vertical ? image.pixelColor(image.width() / 2, a)
                                                  : image.pixelColor(a, image.height() / 2)) == color;
            if (in) {
                ++run;
            } else if (run > 0) {
                runs.push_back(run);
                run = 0;
            }
        }
        return runs;
    }
    static int LitSteps(TOVBargraph& e) {
        // Steps count separately only where a pixel of another colour lies between them on the
        // middle line; with no gap, adjacent lit steps merge into one run.
        const std::vector<int> runs = Runs(e, Light);
        return int(runs.size());
    }
    void Show(TOVBargraph& e, double value) {
        e.SetValue(value);
        // Without UpdateDisplay a new value is not drawn, and Picture would show the old bar.
        e.UpdateDisplay();
    }
};

struct LitCase {
    double minScale, maxScale, value;
    int lit;
};

// The lit share of 10 steps is the value's share of the scale, halves going to the even step.
TEST_F(BargraphTest, LightsTheStepsOfTheValuesShare) {
    // With 10 steps each step is 10 % of the scale: 34 gives 3.4 and 3 steps, 35 gives 3.5 and
    // rounds to the even 4, 45 gives 4.5 and also rounds to 4. On an empty scale of 10 to 10, a
    // value above it lights all steps and a value equal to it lights none.
    const LitCase cases[] = {
        {0, 100, 34, 3}, {0, 100, 35, 4},  {0, 100, 45, 4},   {0, 100, 100, 10}, {0, 100, -5, 0},
        {0, 100, 0, 0},  {0, 100, NaN, 0}, {0, 100, Inf, 10}, {10, 10, 11, 10},  {10, 10, 10, 0},
    };
    TOVBargraph* e = TOVBargraph::ElemCreate();
    // A new bar shows 5 lit steps before any value has been set.
    EXPECT_EQ(LitSteps(*e), 5) << "half lit until the first value";
    for (const LitCase& c : cases) {
        SCOPED_TRACE(c.value);
        e->SetMinScale(c.minScale);
        e->SetMaxScale(c.maxScale);
        Show(*e, c.value);
        EXPECT_EQ(LitSteps(*e), c.lit);
        const std::vector<int> dark = Runs(*e, Dark);
        // Every step is either lit or dark, so the dark runs are always 10 less the lit ones.
        EXPECT_EQ(int(dark.size()), 10 - c.lit);
    }
    // Lit steps grow from the bottom, or from the left of a lying bar.
    e->SetMinScale(0);
    e->SetMaxScale(100);
    Show(*e, 30);
    const QImage up = Picture(*e);
    // At 30 % a point near the bottom of the 88 high painter is lit and one near the top is dark.
    EXPECT_EQ(FromQColor(up.pixelColor(19, 80)), Light);
    EXPECT_EQ(FromQColor(up.pixelColor(19, 8)), Dark);
    // Turning the bar makes the painter 88 by 38, so the lit steps now lie at the left.
    e->SetOrientation(orHorz);
    const QImage lying = Picture(*e);
    EXPECT_EQ(FromQColor(lying.pixelColor(8, 19)), Light);
    EXPECT_EQ(FromQColor(lying.pixelColor(80, 19)), Dark);
}

struct StepCase {
    const char* what;
    int height;
    std::int32_t stepQty, stepClearance;
    std::vector<int> runs;
};

// Steps share the area (the painter less a margin of 5 at both ends) after the gaps; the pixels
// left over go one each to the first steps. Counts and gaps that do not fit are drawn within it.
TEST_F(BargraphTest, StepSizesShareTheArea) {
    // The area is the painter less 5 at each end: height 100 gives painter 88 and area 78, less 9
    // gaps of 2 leaves 60, or 6 each. Height 103 leaves 63, 6 each with 3 over for the first three
    // steps. Four steps with gap 1 leave 75, 18 each with 3 over. A step count of zero or below
    // draws one step filling all 78.
    const StepCase cases[] = {
        {"room 60: 6 each", 100, 10, 2, std::vector<int>(10, 6)},
        {"room 63: three of 7", 103, 10, 2, {7, 7, 7, 6, 6, 6, 6, 6, 6, 6}},
        {"gap 1", 100, 4, 1, {19, 19, 19, 18}},
        {"no steps: one", 100, 0, 2, {78}},
        {"negative count: one", 100, -7, 2, {78}},
        {"more steps than pixels", 100, 100000000, 0, {78}},
        {"gap wider than the area", 100, 10, 100000000, {}},
    };
    for (const StepCase& c : cases) {
        SCOPED_TRACE(c.what);
        TOVBargraph* e = TOVBargraph::ElemCreate();
        // EffectA is off here; with its default on, the glow test finds the gap rows at the middle
        // column coloured, which would change the measured runs.
        e->SetEffectA(false);
        e->SetHeight(c.height);
        e->SetStepQty(c.stepQty);
        e->SetStepClearance(c.stepClearance);
        Show(*e, 100);
        EXPECT_EQ(Runs(*e, Light), c.runs);
        delete e;
    }
    TOVBargraph* e = TOVBargraph::ElemCreate();
    // The default 50 by 100 instrument less a frame of 6 on each side gives a 38 by 88 painter.
    EXPECT_EQ(e->Painter().size(), QSize(38, 88));
    Show(*e, 100);
    const QImage image = Picture(*e);
    EXPECT_EQ(e->Painter().StepSize(), 6);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(FromQColor(image.pixelColor(5, 5 + 8 * i)), Light) << "a step starts at y = " << 5 + 8 * i;
}

struct GlowCase {
    std::int32_t gap;
    int glowingGapRows;
};

// The glow lights the columns beside each step and, as the gap allows, the rows between the steps.
TEST_F(BargraphTest, GlowFillsTheGapsAsTheyAllow) {
    // Gaps of 1 to 4 rows glow fully; a gap of 5 still glows in only 4 rows.
    const GlowCase cases[] = {{1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 4}};
    for (const GlowCase& c : cases) {
        SCOPED_TRACE(c.gap);
        TOVBargraph* e = TOVBargraph::ElemCreate();
        e->SetStepQty(3);
        e->SetStepClearance(c.gap);
        Show(*e, 100);
        const std::vector<int> runs = Runs(*e, Light);
        ASSERT_EQ(runs.size(), 3u);
        // The rows between the first and the second step, at the bar's middle.
        const QImage image = Picture(*e);
        // Runs lists steps from the top, so the first gap starts after the margin of 5 and the
        // first step's height.
        const int gapTop = 5 + runs[0];
        int glowing = 0;
        for (int y = gapTop; y < gapTop + c.gap; ++y)
            if (FromQColor(image.pixelColor(19, y)) != Back) ++glowing;
        EXPECT_EQ(glowing, c.glowingGapRows);
        // Steps start at x = 5, so column 4 beside them carries a half blend of the lit colour and
        // column 3 a fifth.
        EXPECT_EQ(FromQColor(image.pixelColor(4, 10)), BlendColor(Light, Back, 0.5));
        EXPECT_EQ(FromQColor(image.pixelColor(3, 10)), BlendColor(Light, Back, 0.2));
        delete e;
    }

    TOVBargraph* e = TOVBargraph::ElemCreate();
    Show(*e, 0);
    const QImage dark = Picture(*e);
    for (int y = 0; y < dark.height(); ++y)
        ASSERT_EQ(FromQColor(dark.pixelColor(4, y)), Back) << "no lit steps, no lit glow; y = " << y;
    // With EffectB on, the dark steps glow too, blending the dark colour into the column beside
    // them.
    e->SetEffectB(true);
    EXPECT_EQ(FromQColor(Picture(*e).pixelColor(4, 10)), BlendColor(Dark, Back, 0.5));
}

// The bar moves in whole steps under the mouse and sends the value of where it is released; a
// release beside the bar sends nothing, and the bar returns to the bar graph's value.
TEST_F(BargraphTest, DraggingSendsTheStepReleasedAt) {
    TOVBargraph* e = TOVBargraph::ElemCreate();
    e->SetMinScale(-50);
    e->SetMaxScale(50);
    e->SetOutSource("#13");
    Connect();
    TBargraph& p = e->Painter();
    // 29 of the area's 78 pixels from its bottom is 37 %: 4 steps.
    QTest::mousePress(&p, Qt::LeftButton, {}, QPoint(19, 54));
    EXPECT_EQ(LitSteps(*e), 4);
    QTest::mouseRelease(&p, Qt::LeftButton, {}, QPoint(19, 54));
    EXPECT_EQ(SentFrames(1), std::vector<std::string>{"#13F-10;"});
    EXPECT_EQ(e->Value(), -10);

    QTest::mousePress(&p, Qt::LeftButton, {}, QPoint(19, 10));
    // From y = 10, 73 of 78 pixels is 93.6 %, which gives 9 steps.
    EXPECT_EQ(LitSteps(*e), 9);
    QTest::mouseMove(&p, QPoint(-5, 10));
    // With the mouse beside the bar, the bar shows the bar graph's value again, -10 or 4 steps.
    EXPECT_EQ(LitSteps(*e), 4);
    QTest::mouseRelease(&p, Qt::LeftButton, {}, QPoint(p.width() + 3, 10));
    EXPECT_EQ(LitSteps(*e), 4);
    QTest::mousePress(&p, Qt::RightButton, {}, QPoint(19, 10));
    QTest::mouseRelease(&p, Qt::RightButton, {}, QPoint(19, 10));
    // Neither the release beside the bar nor the right button sends a frame, so there is still
    // one.
    EXPECT_EQ(SentFrames(1).size(), 1u);
}

// In mode "out" values that arrive leave the bar as the user set it; in mode "in" the mouse does nothing.
TEST_F(BargraphTest, ModeDecidesWhatMovesTheBar) {
    TOVBargraph* e = TOVBargraph::ElemCreate();
    e->SetSource("#1");
    e->SetMode(imOut);
    CompileAndInit();
    Parse("#1F100;");
    TOVElement::RefreshAll();
    // In mode out the arriving 100 is not shown: the bar keeps its initial 5 steps and is not
    // marked changed.
    EXPECT_EQ(LitSteps(*e), 5);
    EXPECT_FALSE(e->Changed());

    e->SetMode(imIn);
    Parse("#1F20;");
    TOVElement::RefreshAll();
    // In mode in, 20 of 100 lights 2 steps, and a click later leaves them as they are.
    EXPECT_EQ(LitSteps(*e), 2);
    QTest::mousePress(&e->Painter(), Qt::LeftButton, {}, QPoint(19, 10));
    QTest::mouseRelease(&e->Painter(), Qt::LeftButton, {}, QPoint(19, 10));
    EXPECT_EQ(LitSteps(*e), 2);
}

// Title and marks add their room to the instrument; turning it keeps the painter's size.
TEST_F(BargraphTest, TitleMarksAndOrientationResizeTheInstrument) {
    TOVBargraph* e = TOVBargraph::ElemCreate();
    e->SetName("Level");
    e->SetSource("#3");
    const int line = GetTextHeight(e->TitleLabel().Font());
    e->SetShowName(true);
    e->SetShowSource(true);
    // The title joins the name and "=" with the source; with the name hidden only " =#3" remains.
    EXPECT_EQ(e->TitleLabel().Caption(), "Level =#3");
    EXPECT_EQ(e->size(), QSize(50, 100 + line));
    // The painter moves down by the title line plus 5 and loses those 5 in height, while the
    // instrument grows by the line only.
    EXPECT_EQ(e->Painter().geometry(), QRect(6, 6 + line + 5, 38, 88 - 5));
    e->SetShowName(false);
    EXPECT_EQ(e->TitleLabel().Caption(), " =#3");
    e->SetShowSource(false);
    EXPECT_EQ(e->size(), QSize(50, 100));
    EXPECT_FALSE(e->TitleLabel().isVisible());

    e->SetShowMarks(true);
    // The marks add the width of the widest caption "100" plus 6 to the instrument; the painter
    // keeps its size, and the labels start 2 to the right of painter and frame.
    const int markWidth = GetTextWidth("100", e->MaxLabel().Font()) + 6;
    EXPECT_EQ(e->size(), QSize(50 + markWidth, 100));
    EXPECT_EQ(e->Painter().size(), QSize(38, 88));
    EXPECT_EQ(e->MinLabel().Caption(), "0");
    EXPECT_EQ(e->MaxLabel().Caption(), "100");
    EXPECT_TRUE(e->MinLabel().isVisible());
    EXPECT_TRUE(e->MaxLabel().isVisible());
    EXPECT_EQ(e->MinLabel().x(), 38 + 6 + 2);
    EXPECT_LT(e->MaxLabel().y(), 20);
    EXPECT_GT(e->MinLabel().y(), 70);
    e->SetUnit("V");
    e->SetShowUnit(true);
    EXPECT_EQ(e->MinLabel().Caption(), "0V");
    EXPECT_EQ(e->MaxLabel().Caption(), "100V");
    e->SetShowUnit(false);
    e->SetShowMarks(false);
    EXPECT_EQ(e->size(), QSize(50, 100));

    e->SetOrientation(orHorz);
    // Turning the bar swaps width and height of the instrument and of the painter.
    EXPECT_EQ(e->size(), QSize(100, 50));
    EXPECT_EQ(e->Painter().size(), QSize(88, 38));
    e->SetOrientation(orVert);
    EXPECT_EQ(e->size(), QSize(50, 100));
}

TEST_F(BargraphTest, SavesItsDefaults) {
    // A new bar graph saves these lines in this order; the size 50 by 100 and the colours are what
    // the other tests rely on.
    EXPECT_EQ(Save({TOVBargraph::ElemCreate()}), Lines({"OVBarGraph",
                                                        "disabled false",
                                                        "denom \"\"",
                                                        "inSource \"\"",
                                                        "outSource \"\"",
                                                        "unit \"\"",
                                                        "showName false",
                                                        "showSource false",
                                                        "showUnit false",
                                                        "mode inOut",
                                                        "orientation vert",
                                                        "showMarks false",
                                                        "position x=0 y=0",
                                                        "size x=50 y=100",
                                                        "minScale 0",
                                                        "maxScale 100",
                                                        "stepQty 10",
                                                        "stepClearance 2",
                                                        "clearance x=5 y=5",
                                                        "effectA true",
                                                        "effectB false",
                                                        "bckGndColor $00A6A6A6",
                                                        "scaleBckGndColor $00707070",
                                                        "lightColor $000080FF",
                                                        "darkColor $00E9E9E9",
                                                        "frameColor $00C0C0C0",
                                                        "framewidth 6",
                                                        "showAnim true"}));
}

TEST_F(BargraphTest, RoundTripsThroughTheProjectFile) {
    TOVBargraph* e = TOVBargraph::ElemCreate();
    e->SetName("Level");
    e->SetInSource("#3");
    e->SetOutSource("#4");
    e->SetUnit("mm");
    e->SetShowName(true);
    e->SetShowUnit(true);
    e->SetShowMarks(true);
    e->SetMode(imIn);
    e->SetOrientation(orHorz);
    e->SetMinScale(-1.5);
    e->SetStepQty(7);
    e->SetClearanceX(3);
    e->SetClearanceY(8);
    e->SetEffectB(true);
    e->SetLightColor(clLime);
    // The saved text and the size are kept so the loaded copy can be compared with them after the
    // original is gone.
    const std::string saved = Save({e});
    const QSize size = e->size();
    delete e;

    const std::vector<TOVElement*> loaded = Load();
    ASSERT_EQ(loaded.size(), 1u);
    auto* copy = dynamic_cast<TOVBargraph*>(loaded[0]);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->size(), size);
    // The loaded copy rebuilds its labels from the loaded scale and unit.
    EXPECT_EQ(copy->MinLabel().Caption(), "-1.5mm");
    EXPECT_EQ(Save({copy}), saved);
}

TEST_F(BargraphTest, BadValuesLoadDrawAndSaveBackUnchanged) {
    struct BadCase {
        const char* lines;
        const char* savedLine;
    };
    const BadCase cases[] = {
        {"stepQty 0", "stepQty 0"},
        {"stepQty 100000000", "stepQty 100000000"},
        {"stepClearance -5", "stepClearance -5"},
        {"clearance x=100000 y=-3", "clearance x=100000 y=-3"},
        {"framewidth 2000000000", "framewidth 2000000000"},
    };
    for (const BadCase& c : cases) {
        SCOPED_TRACE(c.lines);
        // The project file is written directly, so these values reach the bar graph without going
        // through its setters.
        std::ofstream(TFileLoad::ProjectFile, std::ios::binary)
            << Lines({"OVBarGraph", "showMarks true", c.lines});
        const std::vector<TOVElement*> loaded = Load();
        ASSERT_EQ(loaded.size(), 1u);
        auto* e = static_cast<TOVBargraph*>(loaded[0]);
        // Each loaded bar must still draw a value, take a click in its corner, and save its bad
        // value back as the same line.
        Show(*e, 60);
        EXPECT_FALSE(e->grab().isNull());
        QTest::mousePress(&e->Painter(), Qt::LeftButton, {}, QPoint(1, 1));
        QTest::mouseRelease(&e->Painter(), Qt::LeftButton, {}, QPoint(1, 1));
        // Saved lines end in CR LF, so the match includes it to find the whole line.
        EXPECT_NE(Save({e}).find(std::string(c.savedLine) + "\r\n"), std::string::npos);
        delete e;
    }
}

} // namespace
