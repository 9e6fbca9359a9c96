/*
 * Tests the numeric display and the ten-character unit limit shared by five instruments that show
 * a unit. A DecimalMark object sets the user's and the platform's decimal mark for one case, so
 * cases can mix comma and point. Value tests compile a source, parse a frame and call RefreshAll
 * before reading the value label's caption. Layout tests read label geometry and painted pixels,
 * and save tests compare project file text or reload it with Load.
 */
#include "tests/instruments/SheetFixture.h"

#include "channels/uNumConvert.h"
#include "instruments/uOVAnalogDisp.h"
#include "instruments/uOVBargraph.h"
#include "instruments/uOVNumericDisp.h"
#include "instruments/uOVNumericOut.h"
#include "instruments/uOVTimeChart.h"
#include "instruments/uPaintedLabel.h"
#include "platform/uFormatSettings.h"

#include <memory>

namespace {

using insttest::InkIn;
using insttest::Lines;
using insttest::SheetTest;

// Sets the user's and the platform's decimal mark together, as the global settings do, and
// puts the point back afterwards.
class DecimalMark {
public:
    explicit DecimalMark(char mark) { Set(mark); }
    // The destructor always restores '.', not whatever mark was set before.
    ~DecimalMark() { Set('.'); }

private:
    static void Set(char mark) {
        SetUserDecimalMark(mark);
        DefaultFormatSettings().DecimalSeparator = mark;
    }
};

struct ValueCase {
    const char* source;
    const char* frame;
    int decimal;
    bool fixed;
    const char* unit; // shown when not null
    char mark;
    const char* shown;
};

// The value is the shortest text with the user's mark, cut (not rounded) to the decimals,
// padded on request, with the unit right behind it.
TEST_F(SheetTest, NumericDisplayShowsTheValueCutToItsDecimals) {
    // Worked cases: 1/3 with 2 decimals shows 0,33. 2.999 shows 2,99 because digits are cut, and
    // -7.25 with 1 decimal shows -7,2, cut toward zero. A fixed 2 decimals pads 5 to 5,00. A
    // frame's comma is read regardless of the display mark ("#1F2,5;" with '.' gives 2.500). Large
    // values keep exponent form, with the mark applied.
    const ValueCase cases[] = {
        {"#1 / 3", "#1F1;", 2, false, nullptr, ',', "0,33"},
        {"#1 / 3", "#1F1;", 2, false, nullptr, '.', "0.33"},
        {"#1 / 3", "#1F1;", 4, true, nullptr, ',', "0,3333"},
        {"#1 / 3", "#1F1;", 0, false, nullptr, ',', "0"},
        {"#1", "#1F5;", 2, false, nullptr, ',', "5"},
        {"#1", "#1F5;", 2, true, nullptr, ',', "5,00"},
        {"#1", "#1F5;", 2, false, "V", ',', "5V"},
        {"#1", "#1F2.999;", 2, false,
         "\xC2\xB0"
         "C",
         ',',
         "2,99\xC2\xB0"
         "C"},
        {"#1", "#1F2,5;", 3, true, nullptr, '.', "2.500"},
        {"#1", "#1F-7.25;", 1, false, nullptr, ',', "-7,2"},
        {"#1", "#1F1.5E20;", 2, false, nullptr, ',', "1,5E20"},
    };
    for (const ValueCase& c : cases) {
        SCOPED_TRACE(std::string(c.source) + " " + c.frame + " -> " + c.shown);
        // Made inside the loop, so each case gets its own mark and the point is back before the
        // next.
        const DecimalMark mark(c.mark);
        TOVNumericDisp* e = TOVNumericDisp::ElemCreate();
        e->SetSource(c.source);
        e->SetDecimal(c.decimal);
        e->SetFixedDecimal(c.fixed);
        e->SetShowUnit(c.unit != nullptr);
        if (c.unit) e->SetUnit(c.unit);
        CompileAndInit();
        Parse(c.frame);
        TOVElement::RefreshAll();
        EXPECT_EQ(e->ValueLabel().Caption(), c.shown);
        // Deleting each display keeps only one display on the sheet at a time.
        delete e;
    }
}

TEST_F(SheetTest, NumericDisplayResetsToZeroAndClampsItsSettings) {
    TOVNumericDisp* e = TOVNumericDisp::ElemCreate();
    e->SetSource("#1");
    CompileAndInit();
    Parse("#1F12.5;");
    TOVElement::RefreshAll();
    EXPECT_EQ(e->ValueLabel().Caption(), "12.5");
    // ResetValue sets the caption to "0" at once, with no new frame and no RefreshAll.
    e->ResetValue();
    EXPECT_EQ(e->ValueLabel().Caption(), "0");

    // Decimals are clamped to 0..20, and the unit is cut to its first ten characters.
    e->SetDecimal(25);
    EXPECT_EQ(e->GetDecimal(), 20);
    e->SetDecimal(-1);
    EXPECT_EQ(e->GetDecimal(), 0);
    e->SetUnit("123456789012");
    EXPECT_EQ(e->GetUnit(), "1234567890");
}

// The unit an instrument of kind T keeps of the text.
template <class T> std::string UnitKept(const std::string& text) {
    // The unique_ptr deletes each instrument once its unit has been read.
    const std::unique_ptr<T> e(T::ElemCreate());
    e->SetUnit(text);
    return e->GetUnit();
}

// A unit keeps ten characters, not ten bytes, in every instrument that shows one, and never a
// character cut in half.
TEST_F(SheetTest, UnitsKeepTenCharacters) {
    const std::string degrees = std::string("\xC2\xB0") + "C";
    // Worked: the two-byte character plus "C" counts as two characters, so six copies make 12 and
    // five copies remain. Nine digits plus the two-byte character make exactly ten and stay whole.
    // A tenth digit pushes that character out entirely rather than keeping one of its bytes. A
    // three-byte character plus ten letters keeps the character and nine letters.
    const std::pair<std::string, std::string> cases[] = {
        {degrees + degrees + degrees + degrees + degrees + degrees,
         degrees + degrees + degrees + degrees + degrees},
        {"123456789\xC2\xB0", "123456789\xC2\xB0"},
        {"1234567890\xC2\xB0", "1234567890"},
        {"\xE2\x82\xAC" + std::string(10, 'x'), "\xE2\x82\xAC" + std::string(9, 'x')},
    };
    for (const auto& [text, kept] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(UnitKept<TOVNumericDisp>(text), kept);
        EXPECT_EQ(UnitKept<TOVNumericOut>(text), kept);
        EXPECT_EQ(UnitKept<TOVAnalogDisp>(text), kept);
        EXPECT_EQ(UnitKept<TOVBargraph>(text), kept);
        EXPECT_EQ(UnitKept<TOVTimeChart>(text), kept);
    }
}

// The title is name and source, each followed by "="; the value label takes the rest of the
// panel and never gets a negative width.
TEST_F(SheetTest, NumericDisplayTitleAndLayout) {
    TOVNumericDisp* e = TOVNumericDisp::ElemCreate();
    const int w = e->width();
    // With the default frame width 6, the label sits at x = 6 - 3 = 3 and y = 6, and is w - 2 * 6
    // wide and 40 - 2 * 6 = 28 high. Frame width 2 gives (-1, 2, w - 4, 36) below.
    EXPECT_EQ(e->ValueLabel().geometry(), QRect(3, 6, w - 12, 28));

    // Showing the name while there is no name gives an empty title and leaves the value label
    // where it was.
    e->SetShowName(true);
    EXPECT_EQ(e->TitleLabel().Caption(), "");
    EXPECT_EQ(e->ValueLabel().geometry(), QRect(3, 6, w - 12, 28));

    e->SetName("Temp");
    e->SetSource("#5+1");
    EXPECT_EQ(e->TitleLabel().Caption(), "Temp=");
    e->SetShowSource(true);
    EXPECT_EQ(e->TitleLabel().Caption(), "Temp=#5+1=");
    const int title = e->TitleLabel().width();
    EXPECT_GT(title, 20);
    EXPECT_EQ(e->TitleLabel().x(), 9);
    // The value label moves right by the title's width and shrinks by the same amount.
    EXPECT_EQ(e->ValueLabel().geometry(), QRect(3 + title, 6, w - 12 - title, 28));

    e->SetName("A name far too long for a panel");
    // A title wider than the panel clamps the value label's width to 0 instead of a negative
    // width.
    EXPECT_EQ(e->ValueLabel().width(), 0);
    e->SetFrameWidth(2);
    e->SetShowName(false);
    e->SetShowSource(false);
    EXPECT_EQ(e->ValueLabel().geometry(), QRect(-1, 2, w - 4, 36));
}

// The value is painted right-aligned inside the frame, the title at the left.
TEST_F(SheetTest, NumericDisplayPaintsValueRightAndTitleLeft) {
    TOVNumericDisp* e = TOVNumericDisp::ElemCreate();
    e->SetSource("#1");
    e->SetBckGndColor(clWhite);
    CompileAndInit();
    Parse("#1F8;");
    TOVElement::RefreshAll();
    QImage image = e->grab().toImage();
    const int w = e->width();
    // InkIn expects ink where the value is painted on the white background: in the 21 pixels
    // before the right frame, not across the left part and not in the frame edge.
    EXPECT_TRUE(InkIn(image, QRect(w - 30, 8, 21, 24), clWhite));
    EXPECT_FALSE(InkIn(image, QRect(6, 6, w - 40, 28), clWhite));
    EXPECT_FALSE(InkIn(image, QRect(w - 9, 6, 3, 28), clWhite));

    e->SetName("Temp");
    e->SetShowName(true);
    image = e->grab().toImage();
    EXPECT_TRUE(InkIn(image, QRect(9, 8, 20, 24), clWhite));
    EXPECT_TRUE(InkIn(image, QRect(w - 30, 8, 21, 24), clWhite));
}

TEST_F(SheetTest, NumericDisplaySavesItsDefaults) {
    // The default save lists every property with its default, in this order.
    EXPECT_EQ(
        Save({TOVNumericDisp::ElemCreate()}),
        Lines({"OVNUMERICDISP", "disabled false", "denom \"\"", "source \"\"", "unit \"\"",
               "position x=0 y=0", "size x=200 y=40", "showName false", "showSource false", "showUnit false",
               "decimal 2", "fixedDecimal false", "font name=\"default\" size=12 color=$20000000",
               "bckGndColor $00FFFFFF", "frameColor $00C0C0C0", "framewidth 6"}));
}

TEST_F(SheetTest, NumericDisplayRoundTripsThroughTheProjectFile) {
    TOVNumericDisp* e = TOVNumericDisp::ElemCreate();
    e->SetDisabled(true);
    e->SetName("Temp");
    e->SetSource("#5 + 1");
    e->SetUnit("V");
    // A negative left survives save and load, as the geometry check after Load shows.
    e->SetLeft(-20);
    e->SetTop(35);
    e->SetWidth(150);
    e->SetHeight(30);
    e->SetShowName(true);
    e->SetShowSource(true);
    e->SetShowUnit(true);
    e->SetDecimal(4);
    e->SetFixedDecimal(true);
    e->SetFont({"DejaVu Sans", 9, clRed, true, false, false, true});
    e->SetBckGndColor(clYellow);
    e->SetFrameColor(clNavy);
    e->SetFrameWidth(3);
    const std::string saved = Save({e});
    delete e;

    const std::vector<TOVElement*> loaded = Load();
    ASSERT_EQ(loaded.size(), 1u);
    auto* copy = dynamic_cast<TOVNumericDisp*>(loaded[0]);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->TitleLabel().Caption(), "Temp=#5 + 1=");
    EXPECT_EQ(copy->geometry(), QRect(-20, 35, 150, 30));
    EXPECT_EQ(Save({copy}), saved);

    // A hand-written project file with out-of-range values is clamped on load the same way as the
    // setters: decimal 25 becomes 20 and the unit keeps ten characters.
    std::ofstream(TFileLoad::ProjectFile, std::ios::binary)
        << "OVNUMERICDISP\ndecimal 25\nunit \"123456789012\"\n";
    const std::vector<TOVElement*> clamped = Load();
    ASSERT_EQ(clamped.size(), 1u);
    EXPECT_EQ(static_cast<TOVNumericDisp*>(clamped[0])->GetDecimal(), 20);
    EXPECT_EQ(static_cast<TOVNumericDisp*>(clamped[0])->GetUnit(), "1234567890");
}

} // namespace
