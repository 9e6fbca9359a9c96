/*
 * Drives the property editor's pages for the time chart and the XY chart, which share one editing
 * page type and differ only in the captions and keys listed in TChartKind. The fixture creates a
 * chart, finds rows by caption, clicks through the curve, axes, Y-axis, X-axis and control
 * sub-pages, and diffs the chart's saved section between edits. The tests check three things:
 * sub-pages show the item they were opened for and Back returns to where they were opened; each
 * edit changes exactly the expected key; and the curve and axis counts show one row per item in
 * use, with the rows below moving to match. Every test repeats its steps once for each chart kind.
 */
#include "editing/uEEOVChart.h"
#include "instruments/uOVTimeChart.h"
#include "instruments/uOVXYChart.h"
#include "tests/editing/EditingFixture.h"

#include <QLabel>
#include <algorithm>
#include <functional>
#include <set>

namespace {

using edittest::EditingTest;

// What differs between the two chart pages as the user sees them.
struct TChartKind {
    // Used only as the SCOPED_TRACE label, so a failure names the chart kind.
    const char* name;
    // Selects the chart's editing page through TEEOVControls::Page.
    TElementRecord record;
    // Makes a new chart of this kind; CreateChart places it and reports the change.
    std::function<TOVChart*()> create;
    const char* sourceKey;     // the key word of a curve's source
    const char* curveRowFour;  // the caption of curve 4's row
    const char* xAxisTitle;    // the title of the X-axis page
    const char* yAxisTwoTitle; // the title of the Y-axis page opened for axis 2
    const char* yAxisTwoRow;   // the caption of axis 2's row on the axes page
    const char* yRangeMain;    // the caption of the main page's row of Y axis 1's range
    const char* yRange;        // the caption of the Y-axis page's range row
};

// Captions must match the page text exactly, including the double space before the axis number on
// the time chart's Y-axis rows.
const TChartKind chartKinds[] = {
    {"time chart", TElementRecord::TimeChart, [] { return TOVTimeChart::ElemCreate(); }, "source",
     "Eingang Kurve 4", "Einstellungen Zeitachse", "Einstellungen Y-Achse  2", "Einstellungen Y-Achse  2",
     "Werteskala Y", "Werteskala Y"},
    {"XY chart", TElementRecord::XYChart, [] { return TOVXYChart::ElemCreate(); }, "sourceY", "Eingang Y4",
     "Einstellungen X-Achse", "Einstellungen Y-Achse 2", "Einstellungen Y-Achse 2", "Y-Achse", "Y-Achse"},
};

class ChartPagesTest : public EditingTest {
protected:
    // The reference dynamic_cast throws std::bad_cast if the record's page is not a TEEChart.
    static TEEChart& PageOf(const TChartKind& kind) {
        return dynamic_cast<TEEChart&>(*TEEOVControls::Page(kind.record));
    }
    // Places the new chart at 20,20 and calls ElementChanged before the test opens its page.
    TOVChart* CreateChart(const TChartKind& kind) {
        TOVChart* chart = kind.create();
        chart->move(20, 20);
        TOVElement::ElementChanged(chart);
        return chart;
    }
    // A row without a caption label yields an empty string, which matches no caption used by the
    // tests.
    static QString Caption(TEEEintrag* row) {
        return row->CaptionLabel() ? row->CaptionLabel()->text() : QString();
    }
    // The first row of the listing with the caption, as Row.
    template <class Row> static Row* Find(TEEListing* listing, const QString& caption) {
        // A row whose caption matches but whose type is not Row is passed over, and the search
        // goes on to later rows.
        for (TEEEintrag* row : listing->Rows())
            if (Caption(row) == caption)
                if (auto* r = dynamic_cast<Row*>(row)) return r;
        // No match records a non-fatal failure naming the caption and yields nullptr.
        ADD_FAILURE() << "no row " << caption.toStdString();
        return nullptr;
    }
    // The keys whose values changed since the last call.
    std::set<std::string> ChangedKeys(TOVChart* chart) {
        // last must first be filled from SectionValues of the same chart; at() throws
        // std::out_of_range for a key it does not hold.
        const auto now = SectionValues(chart);
        std::set<std::string> keys;
        for (const auto& [key, value] : now)
            if (last.at(key) != value) keys.insert(key);
        // Each call moves the baseline, so every expectation covers only the edit just before it.
        last = now;
        return keys;
    }
    static TEEEintrag* RowAfter(TEEListing* listing, TEEEintrag* row) {
        const auto& rows = listing->Rows();
        // row must be in the listing and must not be its last row, because the element after it is
        // dereferenced.
        return *(std::ranges::find(rows, row) + 1);
    }
    // Back leaves only the innermost sub-page, so a sub-page opened from the axes page returns to
    // the axes page.
    static void Back() { Click(TPropertyEditor::BackButton()); }

    // Baseline for ChangedKeys: key to value, as SectionValues gave it at the last call.
    std::map<std::string, std::string> last;
};

// Five curves and three axes are set, so curve row 4 and axis row 2 are in use and their buttons
// open pages.
TEST_F(ChartPagesTest, SubPagesShowTheirTitlesAndReturnWhereTheyWereOpened) {
    for (const TChartKind& kind : chartKinds) {
        SCOPED_TRACE(kind.name);
        TOVChart* chart = CreateChart(kind);
        chart->SetCurveQty(5);
        chart->SetAxisQty(3);
        TEEChart& page = PageOf(kind);
        ClickImage(chart);
        ASSERT_EQ(TPropertyEditor::CurrentListing(), page.Listing);
        EXPECT_EQ(Caption(page.CurveRow(4)), kind.curveRowFour);

        // The curve page is opened from the main page, so one Back closes every sub-page and hides
        // the sub-page bar.
        Click(page.CurveRow(4)->Button());
        EXPECT_EQ(TPropertyEditor::CurrentSubListing(), page.CurvePage());
        EXPECT_EQ(Caption(page.CurvePage()->Rows().at(0)), "Einstellungen Kurve 4");
        EXPECT_TRUE(TPropertyEditor::SubListingBar()->isVisible());
        Back();
        EXPECT_EQ(TPropertyEditor::CurrentSubListing(), nullptr);
        EXPECT_FALSE(TPropertyEditor::SubListingBar()->isVisible());

        // Axis 2's row opens the Y-axis page over the axes page; Back from it must return to the
        // axes page, not to the main page.
        Click(page.AxesRow()->Button());
        EXPECT_EQ(Caption(page.AxesPage()->Rows().at(0)), "Achseneinstellungen");
        EXPECT_EQ(Caption(page.AxisRow(2)), kind.yAxisTwoRow);
        Click(page.AxisRow(2)->Button());
        EXPECT_EQ(TPropertyEditor::CurrentSubListing(), page.YAxisPage());
        EXPECT_EQ(Caption(page.YAxisPage()->Rows().at(0)), kind.yAxisTwoTitle);
        Back();
        EXPECT_EQ(TPropertyEditor::CurrentSubListing(), page.AxesPage()) << "back on the axes page";
        EXPECT_TRUE(TPropertyEditor::SubListingBar()->isVisible());
        // Axis row 0 opens the X-axis page; two Backs close it and then the axes page.
        Click(page.AxisRow(0)->Button());
        EXPECT_EQ(Caption(page.XAxisPage()->Rows().at(0)), kind.xAxisTitle);
        Back();
        Back();
        EXPECT_EQ(TPropertyEditor::CurrentSubListing(), nullptr);

        // The control page is the last sub-page checked; HidePanel then closes the editor before
        // the next chart kind.
        Click(page.ControlRow()->Button());
        EXPECT_EQ(Caption(page.ControlPage()->Rows().at(0)), "Steuerkanal");
        Back();
        TPropertyEditor::HidePanel();
    }
}

// One curve page serves all curves and one Y-axis page all Y axes: each edit must reach the item
// of the row that opened the page, whatever page was open before; the main page's Y rows stay on
// axis 1 although its curve rows selected other items.
TEST_F(ChartPagesTest, EditsLandInTheKeysOfTheCurveOrAxisTheirPageWasOpenedFor) {
    // Each edit below follows a page switch, so a page still bound to the previous curve or axis
    // would change the wrong numbered key.
    for (const TChartKind& kind : chartKinds) {
        SCOPED_TRACE(kind.name);
        TOVChart* chart = CreateChart(kind);
        chart->SetCurveQty(5);
        chart->SetAxisQty(3);
        TEEChart& page = PageOf(kind);
        ClickImage(chart);
        // Sets the baseline before the first edit, as ChangedKeys requires.
        last = SectionValues(chart);
        using Keys = std::set<std::string>;

        Click(page.CurveRow(4)->Button());
        TEESubListing* curve = page.CurvePage();
        // Curve 4's width becomes 7: only curve4Strength may change.
        Enter(Find<TEEEIntFeld>(curve, "Linienstärke")->Edit(), "7");
        EXPECT_EQ(ChangedKeys(chart), Keys{"curve4Strength"});
        Enter(Find<TEEEEingang>(curve, "Eingang")->Edit(), "#3");
        // The source key differs by chart: for example source4 for the time chart and sourceY4 for
        // the XY chart.
        EXPECT_EQ(ChangedKeys(chart), Keys{std::string(kind.sourceKey) + "4"});
        Enter(Find<TEEEFarbe>(curve, "Kurvenfabe")->Edit(), "$000000FF");
        EXPECT_EQ(ChangedKeys(chart), Keys{"curve4Color"});
        Back();
        // The main page's curve row 4 shows the source set on the sub-page, so both rows show one
        // value.
        EXPECT_EQ(page.CurveRow(4)->Edit()->text(), "#3") << "the main page shows the curve's new source";

        Click(page.ControlRow()->Button());
        Enter(Find<TEEEEingang>(page.ControlPage(), "Eingang")->Edit(), "#9");
        EXPECT_EQ(ChangedKeys(chart), Keys{"controlSource"});
        Back();

        // The curve page reopened for curve 2 shows curve 2's caption and values, not curve 4's.
        Click(page.CurveRow(2)->Button());
        EXPECT_EQ(Caption(curve->Rows().at(0)), "Einstellungen Kurve 2");
        // Curve 2 was never edited, so its width is still 1, not the 7 given to curve 4.
        EXPECT_EQ(Find<TEEEIntFeld>(curve, "Linienstärke")->Edit()->text(), "1") << "curve 2's width shows";
        Enter(Find<TEEEIntFeld>(curve, "Y-Achse")->Edit(), "3");
        EXPECT_EQ(ChangedKeys(chart), Keys{"curve2axis"});
        Back();

        Click(page.AxesRow()->Button());
        Click(page.AxisRow(3)->Button());
        TEESubListing* yAxis = page.YAxisPage();
        Enter(Find<TEEEIntFeld>(yAxis, "Nachkommastellen")->Edit(), "2");
        EXPECT_EQ(ChangedKeys(chart), Keys{"axis3Decimal"});
        // Edit(0) of the range pair is the lower bound; -5 changes only axis3YMin.
        Enter(Find<TEEERealPaar>(yAxis, kind.yRange)->Edit(0), "-5");
        EXPECT_EQ(ChangedKeys(chart), Keys{"axis3YMin"});
        Back();
        // The X-axis page has its own decimals: setting 1 there leaves axis 1's decimals at
        // MaxDecimals.
        Click(page.AxisRow(0)->Button());
        Enter(Find<TEEEIntFeld>(page.XAxisPage(), "Nachkommastellen")->Edit(), "1");
        EXPECT_EQ(ChangedKeys(chart), Keys{"axisXDecimal"}) << "the X page edits the X marks' decimals";
        EXPECT_EQ(chart->Decimals(0), 1);
        EXPECT_EQ(chart->Decimals(1), TOVChart::MaxDecimals);
        Back();
        Click(page.AxisRow(2)->Button());
        // The Y-axis page reopened for axis 2 shows axis 2's 20, not the 2 just given to axis 3.
        EXPECT_EQ(Find<TEEEIntFeld>(yAxis, "Nachkommastellen")->Edit()->text(), "20");
        Enter(Find<TEEEIntFeld>(yAxis, "Skalenteilung")->Edit(), "4");
        EXPECT_EQ(ChangedKeys(chart), Keys{"axis2YSpacing"});
        Back();
        Back();

        // The main page's range row edits axis 1 even though its curve rows opened curve 4 and
        // curve 2 before; the lower bound 20 also moves the upper bound, to 30.
        Enter(Find<TEEERealPaar>(page.Listing, kind.yRangeMain)->Edit(0), "20");
        EXPECT_EQ(ChangedKeys(chart), (Keys{"axis1YMin", "axis1YMax"})) << "axis 1 moves to 20..30";
        EXPECT_EQ(chart->YMax(1), 30);
        // On the main page the spacing pair mixes items: Edit(1) is axis 1's Y spacing and Edit(0)
        // the X spacing.
        TEEEIntPaar* spacing = Find<TEEEIntPaar>(page.Listing, "Skalenteilung");
        Enter(spacing->Edit(1), "6");
        EXPECT_EQ(ChangedKeys(chart), Keys{"axis1YSpacing"});
        Enter(spacing->Edit(0), "8");
        EXPECT_EQ(ChangedKeys(chart), Keys{"spacingX"});
        TPropertyEditor::HidePanel();
    }
}

// Three curves to start, so curve rows 1 to 3 show and row 4 is hidden.
TEST_F(ChartPagesTest, CurveAndAxisCountsShowTheRowsOfTheItemsInUse) {
    for (const TChartKind& kind : chartKinds) {
        SCOPED_TRACE(kind.name);
        TOVChart* chart = CreateChart(kind);
        chart->SetCurveQty(3);
        TEEChart& page = PageOf(kind);
        ClickImage(chart);
        // Returns the highest row index that is visible, not how many rows are visible; both agree
        // only while the shown rows come first.
        auto shownCurves = [&] {
            int shown = 0;
            for (int n = 1; n <= TOVChart::CurveCount; ++n)
                if (!page.CurveRow(n)->isHidden()) shown = n;
            return shown;
        };
        EXPECT_EQ(shownCurves(), 3);
        EXPECT_TRUE(page.CurveRow(4)->isHidden());
        // below is the row after curve row 10; with curves 4 to 10 hidden it sits one 40-pixel row
        // under curve 3.
        TEEEintrag* below = RowAfter(page.Listing, page.CurveRow(10));
        EXPECT_EQ(below->y(), page.CurveRow(3)->y() + 40);

        // Raising the count to 5 from the page changes the chart and shows rows 4 and 5; below
        // moves down two rows, to 40 under curve 5.
        Enter(Find<TEEEIntFeld>(page.Listing, "Anzahl Kurven")->Edit(), "5");
        EXPECT_EQ(chart->CurveQty(), 5);
        EXPECT_EQ(shownCurves(), 5);
        EXPECT_TRUE(page.CurveRow(6)->isHidden());
        EXPECT_EQ(page.CurveRow(5)->y(), page.CurveRow(4)->y() + 40);
        EXPECT_EQ(below->y(), page.CurveRow(5)->y() + 40) << "the rows below move down";

        // The axis rows are on the axes page, so it is opened before they are counted.
        Click(page.AxesRow()->Button());
        auto shownAxes = [&] {
            int shown = 0;
            for (int n = 1; n <= TOVChart::AxisCount; ++n)
                if (!page.AxisRow(n)->isHidden()) shown = n;
            return shown;
        };
        EXPECT_EQ(shownAxes(), 1);
        Enter(Find<TEEEIntFeld>(page.AxesPage(), "Anzahl Y-Achsen")->Edit(), "4");
        EXPECT_EQ(chart->AxisQty(), 4);
        EXPECT_EQ(shownAxes(), 4);
        EXPECT_EQ(page.AxisRow(4)->y(), page.AxisRow(3)->y() + 40);
        // Typing 9 leaves six axis rows shown.
        Enter(Find<TEEEIntFeld>(page.AxesPage(), "Anzahl Y-Achsen")->Edit(), "9");
        EXPECT_EQ(shownAxes(), 6) << "the count keeps to six axes";
        Back();
        TPropertyEditor::HidePanel();
    }
}

} // namespace
