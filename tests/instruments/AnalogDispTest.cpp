/*
 * Checks the analog gauge through the sheet fixture: where the needle stands for ordinary and
 * degenerate scales, how frames, heartbeats and modes show the needle and knob, how the knob
 * follows and sends mouse input, and which frame colours, titles, value labels, layout and scale
 * labels each setting gives. The last tests save the defaults, load a saved gauge back and load
 * extreme values. The helpers find the needle and knob by reading pixel colours from a grab of the
 * painter, so expected columns are painter coordinates.
 */
#include "tests/instruments/SheetFixture.h"

#include "channels/uNumConvert.h"
#include "instruments/uGraphicsHelper.h"
#include "instruments/uOVAnalogDisp.h"
#include "instruments/uPaintedLabel.h"

#include <QTest>
#include <cmath>
#include <limits>

namespace {

using insttest::Lines;
using insttest::SheetTest;
using insttest::StateCase;

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double Inf = std::numeric_limits<double>::infinity();
// The colour Knob looks for in row 10 of the painter; the knob's column is the first one of this
// colour.
constexpr TColor KnobGrip = 0x606060;

class AnalogDispTest : public SheetTest {
protected:
    // Every test element is made here; the mode defaults to "in", which draws the needle but no
    // knob.
    TOVAnalogDisp* Add(std::int32_t mode = imIn) {
        TOVAnalogDisp* e = TOVAnalogDisp::ElemCreate();
        e->SetMode(mode);
        return e;
    }

    // The columns of the painter whose pixel in the row has the colour, as first and last.
    static std::pair<int, int> ColumnsOf(TAnalogDisp& painter, int row, TColor color) {
        // Both columns stay -1 when no pixel in the row matches the colour exactly.
        const QImage image = painter.grab().toImage();
        int first = -1;
        int last = -1;
        for (int x = 0; x < image.width(); ++x)
            if (FromQColor(image.pixelColor(x, row)) == color) {
                if (first < 0) first = x;
                last = x;
            }
        return {first, last};
    }
    // The needle's middle column and its width, read in a row without marks.
    static std::pair<int, int> Needle(TOVAnalogDisp& e) {
        // For a needle found in columns 91 to 95 this gives (93, 5); with no needle both ends are
        // -1, so the middle is -1, as mode "out" expects.
        const auto [first, last] = ColumnsOf(e.Painter(), 1, e.GetNeedleColor());
        return {(first + last) / 2, last - first + 1};
    }
    // Only the first column counts, so -1 means no knob was drawn.
    static int Knob(TOVAnalogDisp& e) { return ColumnsOf(e.Painter(), 10, KnobGrip).first; }

    // Keeps the order of ScaleLabels, so the first text is the label at the scale start.
    static std::vector<std::string> PlacedLabels(const TOVAnalogDisp& e) {
        std::vector<std::string> texts;
        for (const TOVAnalogDisp::TScaleLabel& label : e.ScaleLabels())
            if (label.placed) texts.push_back(label.text);
        return texts;
    }
};

struct NeedleCase {
    const char* what;
    double minScale, maxScale, value, thickness;
    int column, width;
};

// The default gauge's scale runs from x = 23 to x = 164 inside its painter; the needle clamps to
// it, and values that no division can place put it at an end without a fault.
TEST_F(AnalogDispTest, NeedleStandsWhereTheValueFallsOnTheScale) {
    // The scale is 141 pixels from 23 to 164. Half of it is 70.5 and is expected at 23 + 70 = 93.
    // On the reversed scale, 25 lies three quarters along: 23 + 105.75 rounds to 129. The expected
    // widths are two more than the thickness and never less than 3. NaN and a scale with min equal
    // to max put the needle at the start unless the value lies above.
    const NeedleCase cases[] = {
        {"middle, 70.5 to the even 70", 0, 100, 50, 3, 93, 5},
        {"start", 0, 100, 0, 3, 23, 5},
        {"end", 0, 100, 100, 3, 164, 5},
        {"below the scale", 0, 100, -10, 3, 23, 5},
        {"above the scale", 0, 100, 150, 3, 164, 5},
        {"infinity", 0, 100, Inf, 3, 164, 5},
        {"NaN", 0, 100, NaN, 3, 23, 5},
        {"min = max, above", 10, 10, 11, 3, 164, 5},
        {"min = max, below", 10, 10, 9, 3, 23, 5},
        {"min = max, equal", 10, 10, 10, 3, 23, 5},
        {"reversed scale", 100, 0, 25, 3, 129, 5},
        {"thin", 0, 100, 50, 1, 93, 3},
        {"no thickness", 0, 100, 50, 0, 93, 3},
        {"thick", 0, 100, 50, 7, 93, 9},
    };
    // One gauge serves all cases; each case sets the scale ends, thickness and value, so nothing
    // carries over from the one before.
    TOVAnalogDisp* e = Add();
    for (const NeedleCase& c : cases) {
        SCOPED_TRACE(c.what);
        e->SetMinScale(c.minScale);
        e->SetMaxScale(c.maxScale);
        e->SetThickness(c.thickness);
        e->SetValue(c.value);
        e->UpdateDisplay();
        EXPECT_EQ(Needle(*e), std::make_pair(c.column, c.width));
    }
}

// A frame reaches the needle on the next heartbeat; in mode "out" there is no needle, only the knob.
TEST_F(AnalogDispTest, FramesMoveTheNeedleAndModesChooseNeedleAndKnob) {
    TOVAnalogDisp* e = Add();
    // With "#1 * 2", the frame "#1F25;" gives 50, the middle of 0..100, so the needle moves to
    // column 93.
    e->SetSource("#1 * 2");
    CompileAndInit();
    Parse("#1F25;");
    EXPECT_EQ(Needle(*e).first, 23) << "nothing before the heartbeat";
    // The heartbeat; only after it has the parsed value reached the needle.
    TOVElement::RefreshAll();
    EXPECT_EQ(Needle(*e).first, 93);
    EXPECT_EQ(Knob(*e), -1);

    // The needle was at 93 before and comes back there in mode "inOut", so switching modes keeps
    // the value.
    e->SetMode(imOut);
    EXPECT_EQ(Needle(*e).first, -1);
    EXPECT_EQ(Knob(*e), 23);
    e->SetMode(imInOut);
    EXPECT_EQ(Needle(*e).first, 93);
    EXPECT_EQ(Knob(*e), 23);
}

struct KnobCase {
    const char* what;
    int x;
    std::int32_t steps;
    int knob;
};

// The knob snaps to 1/steps of the scale under the mouse.
TEST_F(AnalogDispTest, KnobFollowsTheMouseInSteps) {
    // At x = 80 the mouse is 57 pixels into the scale, 8.08 of 20 steps, so it snaps to step 8 at
    // 23 + 8 * 7.05 = 79.4, shown at 79. With four steps, x = 60 is 37 pixels in, step 1, at 23 +
    // 35.25, shown at 58. Zero steps always give the start.
    const KnobCase cases[] = {
        {"57/141 of the scale is 8 of 20 steps", 80, 20, 79},
        {"scale end", 164, 20, 164},
        {"beyond the end clamps", 190, 20, 164},
        {"before the start clamps", 2, 20, 23},
        {"four steps", 60, 4, 58},
        {"no steps: the start", 120, 0, 23},
    };
    TOVAnalogDisp* e = Add(imOut);
    for (const KnobCase& c : cases) {
        SCOPED_TRACE(c.what);
        e->SetSlideSpacing(c.steps);
        // The press sets the knob; the release follows so that the next case starts with the
        // button up.
        QTest::mousePress(&e->Painter(), Qt::LeftButton, {}, QPoint(c.x, 10));
        EXPECT_EQ(Knob(*e), c.knob);
        QTest::mouseRelease(&e->Painter(), Qt::LeftButton, {}, QPoint(c.x, 10));
    }
}

// Dragged below the scale the knob jumps back to the value last sent, follows again inside, and a
// release outside sends nothing. The right button and mode "in" do nothing.
TEST_F(AnalogDispTest, KnobReturnsToTheLastSentValueOutsideTheBand) {
    // Only the output side has a source, "#5"; showing the numeric value fills OutValue, which the
    // checks below read.
    TOVAnalogDisp* e = Add(imOut);
    e->SetSource("");
    e->SetOutSource("#5");
    e->SetShowNumeric(true);
    Connect();
    TAnalogDisp& p = e->Painter();

    // Step 8 of 20 on 0..100 is 40, sent as "#5F40;".
    QTest::mousePress(&p, Qt::LeftButton, {}, QPoint(80, 10));
    QTest::mouseRelease(&p, Qt::LeftButton, {}, QPoint(80, 10));
    EXPECT_EQ(SentFrames(1), std::vector<std::string>{"#5F40;"});
    EXPECT_EQ(e->OutValue().Caption(), "40");

    // x = 120 is 97 pixels in, step 13.76 rounds to 14, shown at 23 + 98.7, column 122.
    QTest::mousePress(&p, Qt::LeftButton, {}, QPoint(120, 10));
    EXPECT_EQ(Knob(*e), 122);
    // Below the painter the knob shows the value last sent, 40, at column 79.
    QTest::mouseMove(&p, QPoint(120, p.height() + 5));
    EXPECT_EQ(Knob(*e), 79) << "back to 40";
    // Back inside, x = 60 is step 5 of 20, value 25, column 58.
    QTest::mouseMove(&p, QPoint(60, 10));
    EXPECT_EQ(Knob(*e), 58);
    EXPECT_EQ(e->OutValue().Caption(), "25");
    // A release above the painter puts the knob back to 40, and no frame is sent, as the check of
    // one frame below confirms.
    QTest::mouseRelease(&p, Qt::LeftButton, {}, QPoint(60, -3));
    EXPECT_EQ(Knob(*e), 79);
    EXPECT_EQ(e->OutValue().Caption(), "40");

    QTest::mousePress(&p, Qt::RightButton, {}, QPoint(150, 10));
    QTest::mouseRelease(&p, Qt::RightButton, {}, QPoint(150, 10));
    e->SetMode(imIn);
    QTest::mousePress(&p, Qt::LeftButton, {}, QPoint(150, 10));
    QTest::mouseRelease(&p, Qt::LeftButton, {}, QPoint(150, 10));
    // 40 on a 0..100 scale is 0.4 of it; neither the right button nor a press in mode "in" moved
    // it.
    EXPECT_EQ(p.SliderPos(), 0.4);
    EXPECT_EQ(SentFrames(1).size(), 1u);
}

TEST_F(AnalogDispTest, FrameShowsTheCompileStateOfTheSidesItUses) {
    struct ModeCases {
        std::int32_t mode;
        std::vector<StateCase> cases;
    };
    // Mode "in" looks only at the input source and mode "out" only at the output source, so a
    // broken source on the unused side still gives the compiled colour. Mode "inOut" is inactive
    // only when both sources are empty and shows an error when either side fails.
    const ModeCases modes[] = {
        {imIn,
         {{"#1", "", false, CompiledFrameColor},
          {"#1 +", "#2", false, ErrorFrameColor},
          {"", "#2", false, InactiveFrameColor},
          {"#1", "#2", true, InactiveFrameColor}}},
        {imOut,
         {{"#1 +", "#2", false, CompiledFrameColor},
          {"#1", "#2 + 1", false, ErrorFrameColor},
          {"#1", "", false, InactiveFrameColor}}},
        {imInOut,
         {{"#1", "#2", false, CompiledFrameColor},
          {"", "#2", false, CompiledFrameColor},
          {"#1", "", false, CompiledFrameColor},
          {"", "", false, InactiveFrameColor},
          {"#1 +", "#2", false, ErrorFrameColor},
          {"#1", "#2 + 1", false, ErrorFrameColor}}},
    };
    for (const ModeCases& m : modes) {
        SCOPED_TRACE(m.mode);
        // A new gauge is built for every case, with the mode of its group.
        ExpectCompileStates(m.cases, [&](const char* in, const char* out) {
            TOVAnalogDisp* e = Add(m.mode);
            e->SetSource(in);
            e->SetOutSource(out);
            return e;
        });
        TOVElement::HideCompileStateAll();
    }
}

struct TitleCase {
    const char* what;
    std::int32_t mode;
    bool name, source, unit, numeric, outName, outSource;
    const char* inTitle;
    const char* outTitle;
};

TEST_F(AnalogDispTest, TitlesJoinNameUnitAndSourceOfEachSide) {
    // Name, unit and source join as "Temp in °C=#5". With the numeric value shown the unit leaves
    // the title and a trailing "=" is added. The output side joins its name and source with ">>".
    const TitleCase cases[] = {
        {"input side", imIn, true, true, true, false, false, false,
         "Temp in \xC2\xB0"
         "C=#5",
         ""},
        {"with the value", imIn, true, true, true, true, false, false, "Temp=#5=", ""},
        {"output side", imOut, true, true, false, false, true, true, "", "Set>>#7"},
        {"both sides", imInOut, true, false, false, true, false, true, "Temp=", ">>#7="},
    };
    for (const TitleCase& c : cases) {
        SCOPED_TRACE(c.what);
        TOVAnalogDisp* e = Add(c.mode);
        e->SetName("Temp");
        e->SetSource("#5");
        e->SetOutDenom("Set");
        e->SetOutSource("#7");
        // The literal is split so that "C" is not read as a further hex digit of the \xB0 escape.
        e->SetUnit("\xC2\xB0"
                   "C");
        e->SetShowName(c.name);
        e->SetShowSource(c.source);
        e->SetShowUnit(c.unit);
        e->SetShowNumeric(c.numeric);
        e->SetShowOutName(c.outName);
        e->SetShowOutSource(c.outSource);
        EXPECT_EQ(e->InTitle().Caption(), c.inTitle);
        EXPECT_EQ(e->OutTitle().Caption(), c.outTitle);
    }
}

TEST_F(AnalogDispTest, ValueLabelsShowTheValueWithDecimalsAndUnit) {
    // The comma mark applies to both value labels. It is set back at the end; EXPECT failures do
    // not stop the test, so the reset always runs.
    SetUserDecimalMark(',');
    TOVAnalogDisp* e = Add(imInOut);
    e->SetUnit("V");
    e->SetShowUnit(true);
    e->SetShowNumeric(true);
    e->SetFixedDecimal(true);
    e->SetValue(12.5);
    e->UpdateDisplay();
    EXPECT_EQ(e->InValue().Caption(), "12,50V");
    // The output side shows 0 with the same decimals and unit.
    EXPECT_EQ(e->OutValue().Caption(), "0,00V");
    EXPECT_TRUE(e->InValue().isVisible());
    e->SetDecimal(0);
    // With no decimals, 12.5 shows as "12".
    EXPECT_EQ(e->InValue().Caption(), "12V");
    e->SetMode(imOut);
    EXPECT_FALSE(e->InValue().isVisible());
    SetUserDecimalMark('.');
}

// Titles make the gauge taller rather than squeezing the scale; turning it keeps the scale's size.
TEST_F(AnalogDispTest, LayoutKeepsTheScaleSize) {
    TOVAnalogDisp* e = Add();
    TAnalogDisp& p = e->Painter();
    // A 200 by 40 gauge with frame width 6 leaves a painter of 188 by 28 at (6, 6).
    EXPECT_EQ(p.geometry(), QRect(6, 6, 188, 28));
    EXPECT_EQ(std::make_pair(p.ScaleStart, p.ScaleEnd), std::make_pair(23, 164));

    e->SetName("Temp");
    e->SetShowName(true);
    const int line = GetTextHeight(e->GetFont());
    // A shown name adds its text height plus 5 above the painter, which moves down by the same
    // amount.
    EXPECT_EQ(e->size(), QSize(200, 40 + line + 5));
    EXPECT_EQ(p.geometry(), QRect(6, 6 + line + 5, 188, 28));
    EXPECT_EQ(e->InTitle().geometry().topLeft(), QPoint(11, 9));
    e->SetShowName(false);
    EXPECT_EQ(e->size(), QSize(200, 40));

    // Turning swaps the sizes and keeps the scale ends. Setting the same orientation twice must
    // not swap them back.
    e->SetOrientation(orVert);
    EXPECT_EQ(e->size(), QSize(40, 200));
    EXPECT_EQ(p.size(), QSize(28, 188));
    EXPECT_EQ(std::make_pair(p.ScaleStart, p.ScaleEnd), std::make_pair(23, 164));
    e->SetOrientation(orVert);
    EXPECT_EQ(e->size(), QSize(40, 200));
    e->SetOrientation(orHorz);
    EXPECT_EQ(e->size(), QSize(200, 40));
    EXPECT_EQ(p.size(), QSize(188, 28));
}

// 0..100 in four divisions: all five labels fit 200 pixels. Narrower, labels between are dropped,
// the first always stays, the scale end replaces the last one that fitted, and none overlap.
TEST_F(AnalogDispTest, ScaleLabelsFitTheWidth) {
    TOVAnalogDisp* e = Add();
    e->SetScaleLabeling(true);
    EXPECT_EQ(PlacedLabels(*e), (std::vector<std::string>{"0", "25", "50", "75", "100"}));
    // The painter keeps its height; only the element grows, by the label row.
    EXPECT_EQ(e->Painter().height(), 28) << "the gauge grew by the label row";
    EXPECT_EQ(e->height(), 40 + e->ScaleLabelHeight());

    bool dropped = false;
    // At every width from 40 to 200 the first label stays "0", the last placed label is "100" once
    // more than one fits, and each placed label starts at or after the right edge of the one
    // before.
    for (int w = 40; w <= 200; ++w) {
        SCOPED_TRACE(w);
        e->SetWidth(w);
        const std::vector<std::string> texts = PlacedLabels(*e);
        ASSERT_FALSE(texts.empty());
        EXPECT_EQ(texts.front(), "0");
        if (texts.size() > 1) {
            EXPECT_EQ(texts.back(), "100");
        }
        dropped = dropped || texts.size() < 5;
        int right = std::numeric_limits<int>::min();
        for (const TOVAnalogDisp::TScaleLabel& label : e->ScaleLabels()) {
            if (!label.placed) continue;
            EXPECT_GE(label.left, right) << label.text;
            right = label.left + label.width;
        }
    }
    EXPECT_TRUE(dropped);

    e->SetWidth(200);
    e->SetOrientation(orVert);
    EXPECT_EQ(PlacedLabels(*e), (std::vector<std::string>{"0", "25", "50", "75", "100"}));
    const std::vector<TOVAnalogDisp::TScaleLabel>& labels = e->ScaleLabels();
    EXPECT_GT(labels[0].top, labels[4].top) << "the scale grows upward";
    // Turned upright, the labels stand to the right of the painter: its width, plus the frame
    // width of 6, plus 2.
    EXPECT_EQ(labels[0].left, e->Painter().width() + 6 + 2);
}

TEST_F(AnalogDispTest, SavesItsDefaults) {
    // The lines are expected in this order, with these default values.
    EXPECT_EQ(Save({Add()}), Lines({"OVANALOGDISP",
                                    "disabled false",
                                    "denom \"\"",
                                    "outDenom \"\"",
                                    "source \"\"",
                                    "outSource \"\"",
                                    "unit \"\"",
                                    "showName false",
                                    "showOutName false",
                                    "showSource false",
                                    "showOutSource false",
                                    "showUnit false",
                                    "mode in",
                                    "orientation horz",
                                    "showNumeric false",
                                    "scaleLabeling false",
                                    "position x=0 y=0",
                                    "size x=200 y=40",
                                    "decimal 2",
                                    "fixedDecimal false",
                                    "minScale 0",
                                    "maxScale 100",
                                    "spacing 4",
                                    "subspacing 5",
                                    "thickness 3",
                                    "subThickness 2",
                                    "slideSpacing 20",
                                    "font name=\"default\" size=0 color=$20000000",
                                    "bckGndColor $00F0F0F0",
                                    "scaleBckGndColor $00FFFFFF",
                                    "needleColor $000000FF",
                                    "scaleColor $00000000",
                                    "frameColor $00C0C0C0",
                                    "framewidth 6",
                                    "showAnim true"}));
}

TEST_F(AnalogDispTest, RoundTripsThroughTheProjectFile) {
    TOVAnalogDisp* e = Add(imInOut);
    e->SetName("Temp");
    e->SetOutDenom("Set");
    e->SetSource("#1 * 2");
    e->SetOutSource("#7");
    e->SetUnit("123456789012");
    e->SetShowName(true);
    e->SetShowOutSource(true);
    e->SetShowNumeric(true);
    e->SetScaleLabeling(true);
    e->SetOrientation(orVert);
    e->SetDecimal(1);
    e->SetMinScale(-2.5);
    e->SetMaxScale(7.5);
    e->SetSpacing(5);
    e->SetSubspacing(2);
    e->SetThickness(4.5);
    e->SetSlideSpacing(10);
    e->SetNeedleColor(clBlue);
    e->SetShowAnim(false);
    e->move(30, 40);
    const std::string saved = Save({e});
    // The twelve-character unit is saved cut to its first ten characters.
    EXPECT_NE(saved.find("unit \"1234567890\""), std::string::npos);
    const QSize size = e->size();
    // The original is deleted, so the Load below returns only the copy.
    delete e;

    const std::vector<TOVElement*> loaded = Load();
    ASSERT_EQ(loaded.size(), 1u);
    auto* copy = dynamic_cast<TOVAnalogDisp*>(loaded[0]);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->size(), size);
    EXPECT_EQ(copy->OutputElement().GetSource(), "#7");
    // With the name and the numeric value shown on the input side, its title is "Temp=".
    EXPECT_EQ(copy->InTitle().Caption(), "Temp=");
    EXPECT_EQ(Save({copy}), saved);
}

// Values that would make drawing loop for ever, divide by zero or allocate without bound load,
// draw and save back as they were given.
TEST_F(AnalogDispTest, BadValuesLoadDrawAndSaveBackUnchanged) {
    // The file gives only the keys under test; the others take their defaults. Spacing,
    // subspacing, thickness and frame width are far beyond what can be drawn.
    std::ofstream(TFileLoad::ProjectFile, std::ios::binary)
        << Lines({"OVANALOGDISP", "mode inOut", "scaleLabeling true", "decimal 99", "minScale 5",
                  "maxScale 5", "spacing 100000000", "subspacing 2000000000", "thickness 1E300",
                  "subThickness -4", "slideSpacing -3", "framewidth 2000000000"});
    const std::vector<TOVElement*> loaded = Load();
    ASSERT_EQ(loaded.size(), 1u);
    auto* e = static_cast<TOVAnalogDisp*>(loaded[0]);
    // The decimals are read as 20 from 99, and the label list holds at most MaxDivisions + 1
    // entries despite the spacing of 100000000.
    EXPECT_EQ(e->GetDecimal(), 20);
    EXPECT_EQ(e->ScaleLabels().size(), std::size_t(TAnalogDisp::MaxDivisions) + 1);
    // A drawable frame width is set for the drawing and mouse checks, then the loaded value is put
    // back before saving.
    e->SetFrameWidth(6);
    e->SetValue(7.0);
    e->UpdateDisplay();
    EXPECT_FALSE(e->grab().isNull());
    QTest::mousePress(&e->Painter(), Qt::LeftButton, {}, QPoint(50, 5));
    QTest::mouseRelease(&e->Painter(), Qt::LeftButton, {}, QPoint(50, 5));
    e->SetFrameWidth(2000000000);
    const std::string saved = Save({e});
    // Each extreme value must come back as written, followed by the file's CR LF line end.
    for (const char* line : {"spacing 100000000", "subspacing 2000000000", "thickness 1E300",
                             "subThickness -4", "slideSpacing -3", "framewidth 2000000000"})
        EXPECT_NE(saved.find(std::string(line) + "\r\n"), std::string::npos) << line;
}

} // namespace
