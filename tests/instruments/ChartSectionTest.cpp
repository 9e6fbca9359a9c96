/*
 * Tests how time charts and XY charts write and read their section of the project file. Freshly
 * created charts are saved and compared line by line with the full list of default keys. A
 * configured time chart is saved next to an XY chart, its numbered keys are counted by regex, and
 * the file is loaded back and saved again to give the same text. Single out-of-range keys are then
 * loaded one at a time to check how each is clamped. Save, Load and the project file come from the
 * sheet fixture, and per-curve and per-axis setters reach an item through SetItem.
 */
#include "instruments/uOVTimeChart.h"
#include "instruments/uOVXYChart.h"
#include "tests/instruments/ChartFixture.h"

#include <functional>
#include <regex>

namespace {

using charttest::ChartTest;
using insttest::Lines;

// The saved form of an unchanged font; Font appends it to each font key.
const char* const DefaultFont = R"(name="default" size=0 color=$20000000)";

std::string Font(const char* key) {
    return std::string(key) + " " + DefaultFont;
}

// The eleven keys of Y axis 1 at their defaults.
std::vector<std::string> AxisOneDefaults() {
    // Both chart kinds write these after "axisQty 1" and before "curve1axis 1".
    return {"axis1Titel \"\"",      "axis1ShowLabel false", "axis1Left true",      "axis1YMin 0",
            "axis1YMax 10",         "axis1YSpacing 5",      "axis1Decimal 20",     "axis1FixDecimal false",
            "axis1color $00000000", Font("axis1ScaleFont"), Font("axis1TitelFont")};
}

// Ends every line with CRLF, as Save writes them, so whole sections compare as one string.
std::string Join(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines)
        text += line + "\r\n";
    return text;
}

class ChartSectionTest : public ChartTest {
protected:
    // Loads the section text; the chart it made.
    template <class Chart> Chart* LoadText(const std::string& text) {
        // Binary mode keeps the CRLF endings unchanged; the text replaces the project file that
        // Load reads.
        std::ofstream(TFileLoad::ProjectFile, std::ios::binary) << text;
        const std::vector<TOVElement*> loaded = Load();
        EXPECT_EQ(loaded.size(), 1u);
        // Null when nothing was loaded or the element is of another type, so each caller asserts
        // on it before use.
        return loaded.empty() ? nullptr : dynamic_cast<Chart*>(loaded[0]);
    }
    // Counts the non-overlapping matches of the pattern in the text.
    static std::size_t Count(const std::string& text, const std::string& pattern) {
        const std::regex re(pattern);
        return std::size_t(
            std::distance(std::sregex_iterator(text.begin(), text.end(), re), std::sregex_iterator()));
    }
};

// A new chart saves every key in its order, the numbered ones of curve 1 and axis 1 only.
TEST_F(ChartSectionTest, NewChartsSaveTheirDefaults) {
    // Numbers in the file use a comma as decimal mark ("dutycycle 0,2"), even though the fixture
    // sets '.' as the user's mark.
    std::vector<std::string> time = {"OVTIMECHART",
                                     "disabled false",
                                     "denom \"\"",
                                     "curveQty 1",
                                     "source1 \"\"",
                                     "curve1Color $001C46F0",
                                     "curve1Strength 1",
                                     "unit \"\"",
                                     "position x=0 y=0",
                                     "size x=300 y=200",
                                     "showName false",
                                     "showUnit false",
                                     "dutycycle 0,2",
                                     "useTimeDate false",
                                     "controlSource \"\"",
                                     Font("font"),
                                     "bckGndColor $00F0F0F0",
                                     "curveBackColor $00FFFFFF",
                                     "frameColor $00C0C0C0",
                                     "framewidth 6",
                                     "xAxisTitle \"\"",
                                     "showXAchsLabel false",
                                     "scaleTMin 0",
                                     "scaleTMax 20",
                                     "spacingX 5",
                                     "axisXDecimal 20",
                                     "axisXFixDecimal false",
                                     "xAxisColor $00000000",
                                     Font("xAxisLabelFont"),
                                     Font("xAxisTitleFont"),
                                     "axisQty 1"};
    for (const std::string& line : AxisOneDefaults())
        time.push_back(line);
    time.push_back("curve1axis 1");
    EXPECT_EQ(Save({TOVTimeChart::ElemCreate()}), Join(time));

    // Unlike the time chart, the XY chart writes sourceX before curveQty, names its curve sources
    // sourceY<n>, uses scaleXMin/scaleXMax, has lineVisible and has no dutycycle or useTimeDate.
    std::vector<std::string> xy = {"OVXYCHART",
                                   "disabled false",
                                   "denom \"\"",
                                   "sourceX \"\"",
                                   "curveQty 1",
                                   "sourceY1 \"\"",
                                   "curve1Color $001C46F0",
                                   "curve1Strength 1",
                                   "unit \"\"",
                                   "position x=0 y=0",
                                   "size x=300 y=200",
                                   "showName false",
                                   "showUnit false",
                                   "controlSource \"\"",
                                   Font("font"),
                                   "bckGndColor $00F0F0F0",
                                   "curveBackColor $00FFFFFF",
                                   "frameColor $00C0C0C0",
                                   "framewidth 6",
                                   "xAxisTitle \"\"",
                                   "showXAchsLabel false",
                                   "scaleXMin 0",
                                   "scaleXMax 20",
                                   "spacingX 5",
                                   "axisXDecimal 20",
                                   "axisXFixDecimal false",
                                   "lineVisible true",
                                   "xAxisColor $00000000",
                                   Font("xAxisLabelFont"),
                                   Font("xAxisTitleFont"),
                                   "axisQty 1"};
    for (const std::string& line : AxisOneDefaults())
        xy.push_back(line);
    xy.push_back("curve1axis 1");
    EXPECT_EQ(Save({TOVXYChart::ElemCreate()}), Join(xy));
}

// Everything set comes back; the numbered keys of the curves and axes in use are saved, the
// others are not, and the flags follow each chart's own counts when several are saved.
TEST_F(ChartSectionTest, SettingsRoundTrip) {
    TOVTimeChart* c = TOVTimeChart::ElemCreate();
    c->SetName("Temperaturen");
    c->SetCurveQty(3);
    for (int n = 1; n <= 3; ++n) {
        // SetItem sets CurrentItemIndex to n before calling the setter, so each call reaches curve
        // n; 0x010203 * n gives each curve its own colour.
        SetItem(c, n, &TOVChart::SetCurveSource, "#" + std::to_string(n));
        SetItem(c, n, &TOVChart::SetCurveColor, TColor(0x010203 * n));
        SetItem(c, n, &TOVChart::SetCurveStrength, n + 1);
    }
    c->SetAxisQty(2);
    SetItem(c, 2, &TOVChart::SetAxisTitle, std::string("Druck"));
    SetItem(c, 2, &TOVChart::SetAxisShowTitle, true);
    SetItem(c, 2, &TOVChart::SetAxisLeft, false);
    SetItem(c, 2, &TOVChart::SetAxisYMin, -50.5);
    SetItem(c, 2, &TOVChart::SetAxisYMax, 150.0);
    SetItem(c, 2, &TOVChart::SetAxisYSpacing, 4);
    SetItem(c, 2, &TOVChart::SetDecimal, 2);
    SetItem(c, 2, &TOVChart::SetFixDecimal, true);
    SetItem(c, 2, &TOVChart::SetAxisColor, TColor(0x0000FF));
    TFontData bold;
    bold.Name = "DejaVu Sans";
    bold.Size = 11;
    bold.Bold = true;
    SetItem(c, 2, &TOVChart::SetAxisScaleFont, bold);
    // Curve 3 goes on axis 2, which is checked both in the text and after loading.
    SetItem(c, 3, &TOVChart::SetCurveAxis, 2);
    SetItem(c, 0, &TOVChart::SetDecimal, 3);
    c->SetUnit("°C");
    c->SetShowName(true);
    c->SetShowUnit(true);
    c->SetDutyCycle(0.5);
    c->SetControlSource("#12");
    c->SetFont(bold);
    c->SetChartBckGnd(0x00E0E0E0);
    c->SetCurveBackColor(0x00FFFFF0);
    c->SetXAxisTitle("Zeit");
    c->SetShowXAxisTitle(true);
    c->SetScaleTMin(5);
    c->SetScaleTMax(65);
    c->SetSpacingX(6);
    c->SetXAxisColor(0x00808000);
    c->SetXAxisTitleFont(bold);
    TOVXYChart* xy = TOVXYChart::ElemCreate();
    xy->SetSource("#9");
    xy->SetLineVisible(false);
    xy->SetScaleXMin(-5);

    // Both charts go into one file so the flags can be shown to follow each chart's own counts.
    const std::string saved = Save({c, xy});
    // The time chart's part is everything before the XY chart's header line.
    const std::string time = saved.substr(0, saved.find("OVXYCHART"));
    // Three curves give three lines of each curve key; two axes of eleven keys each give 22 axis
    // lines, two of them YMin.
    EXPECT_EQ(Count(time, "\r\nsource\\d+ "), 3u);
    EXPECT_EQ(Count(time, "\r\ncurve\\d+Strength "), 3u);
    EXPECT_EQ(Count(time, "\r\ncurve\\d+axis "), 3u);
    EXPECT_EQ(Count(time, "\r\naxis\\dYMin "), 2u);
    EXPECT_EQ(Count(time, "\r\naxis\\d[A-Za-z]+ "), 22u);
    EXPECT_NE(time.find("\r\ncurve3axis 2\r\n"), std::string::npos);
    EXPECT_NE(time.find("\r\naxis2YMin -50,5\r\n"), std::string::npos);
    // The XY chart writes one sourceY line, for its own single curve, not three like the time
    // chart.
    EXPECT_EQ(Count(saved, "\r\nsourceY\\d+ "), 1u) << "the XY chart has one curve";
    // Deleted before loading, so the loaded copies are the only charts left.
    delete c;
    delete xy;

    const std::vector<TOVElement*> loaded = Load();
    ASSERT_EQ(loaded.size(), 2u);
    auto* copy = dynamic_cast<TOVTimeChart*>(loaded[0]);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->CurveElement(3).GetSource(), "#3");
    // Series is zero-based: Series(2) is curve 3, which must be back on axis 2.
    EXPECT_EQ(copy->Plot().Series(2).AxisY, 2);
    EXPECT_EQ(copy->YMin(2), -50.5);
    EXPECT_TRUE(copy->Plot().Axis(2).Visible);
    EXPECT_EQ(copy->GetControlSource(), "#12");
    // With showName and showUnit set, the title joins the name and the unit with " in ".
    EXPECT_EQ(copy->TitleLabel().Caption(), "Temperaturen in °C");
    // Saving the loaded charts must give the same text again, byte for byte.
    EXPECT_EQ(Save(loaded), saved);
}

// What a file holds beyond the limits is brought within them.
TEST_F(ChartSectionTest, LoadingClampsValues) {
    // From the table: curveQty 0 becomes 1 and 11 becomes 10; strength is held in 1..50; dutycycle
    // in 0.01..60; axisQty 9 becomes 6; a curve axis of 7 or 0 falls back to 1. With axis1YMin 20
    // above the default max of 10, the max becomes 30. With scaleTMin 30 above the default max of
    // 20, the max becomes 50. The unit keeps only "Kilopascal", without its two trailing bytes.
    // Axis 4's spacing of 2 is not taken, leaving the default 5.
    const struct {
        const char* lines;
        std::function<bool(TOVTimeChart&)> check;
    } cases[] = {
        {"curveQty 0", [](TOVTimeChart& c) { return c.CurveQty() == 1; }},
        {"curveQty 11", [](TOVTimeChart& c) { return c.CurveQty() == 10 && c.Plot().Series(9).Active; }},
        {"curve1Strength 0", [](TOVTimeChart& c) { return c.Plot().Series(0).LineWidth == 1; }},
        {"curve1Strength 99", [](TOVTimeChart& c) { return c.Plot().Series(0).LineWidth == 50; }},
        {"dutycycle 0,001", [](TOVTimeChart& c) { return c.GetDutyCycle() == 0.01; }},
        {"dutycycle 100", [](TOVTimeChart& c) { return c.GetDutyCycle() == 60; }},
        {"unit \"Kilopascal\xc3\xa4\"", [](TOVTimeChart& c) { return c.GetUnit() == "Kilopascal"; }},
        {"axisQty 9", [](TOVTimeChart& c) { return c.AxisQty() == 6; }},
        {"axisQty 2\r\ncurveQty 2\r\ncurve1axis 7\r\ncurve2axis 0",
         [](TOVTimeChart& c) { return c.Plot().Series(0).AxisY == 1 && c.Plot().Series(1).AxisY == 1; }},
        {"axisQty 2\r\ncurve1axis 2", [](TOVTimeChart& c) { return c.Plot().Series(0).AxisY == 2; }},
        {"axis4YSpacing 2", [](TOVTimeChart& c) { return c.MarkSource(4).IntervalCount == 5; }},
        {"axis1YMin 20", [](TOVTimeChart& c) { return c.YMin(1) == 20 && c.YMax(1) == 30; }},
        {"axis1YSpacing 0\r\naxis1Decimal 25",
         [](TOVTimeChart& c) { return c.MarkSource(1).IntervalCount == 1 && c.Decimals(1) == 20; }},
        {"spacingX 5000", [](TOVTimeChart& c) { return c.GetSpacingX() == TOVChart::MaxSpacing; }},
        {"scaleTMin 30", [](TOVTimeChart& c) { return c.GetScaleTMin() == 30 && c.GetScaleTMax() == 50; }},
    };
    // Each row loads its own chart from the header plus its lines and deletes it after the check.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lines);
        TOVTimeChart* chart = LoadText<TOVTimeChart>(std::string("OVTIMECHART\r\n") + c.lines + "\r\n");
        ASSERT_NE(chart, nullptr);
        EXPECT_TRUE(c.check(*chart));
        delete chart;
    }
}

} // namespace
