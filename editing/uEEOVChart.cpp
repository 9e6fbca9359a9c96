/*
 * Builds the rows and sub-pages shared by the two chart pages. A derived page supplies its
 * captions and X-range accessors through Texts(), adds its main rows with AddCurveRows,
 * AddScaleRows and AddSubPageRows, then calls AddSubPages. Each sub-page builder links rows made
 * earlier to its new page through SubListing, so those rows must already exist. AddAxesPage must
 * also run before the X and Y axis pages, which take axesPage as their parent. Indexed rows carry
 * an ItemIndex that picks the curve or axis a shared page edits, and the two count hooks show only
 * the rows in use.
 */
#include "editing/uEEOVChart.h"

#include "instruments/uOVChart.h"

using namespace uovelementbasis;

namespace {

// Left untranslated and shared by every min/max pair on all pages.
const QString MinCaption = QStringLiteral("Min");
const QString MaxCaption = QStringLiteral("Max");

// A row of the main page that acts on Y axis 1 whatever item the rows above it selected.
template <class Row> Row* OnAxisOne(Row* row) {
    row->Indexed = true;
    row->ItemIndex = 1;
    // Returning the row lets OnAxisOne wrap the Add call that creates it.
    return row;
}

} // namespace

void TEEChart::AddCurveRows(const QString& qtyCaption, const QString& prefix) {
    // SetHooks hands every change of the curve count to CurveQtyChanged.
    TEEEIntFeld::Add(qtyCaption, &TOVChart::GetCurveQty, &TOVChart::SetCurveQty)
        ->SetHooks([this](TPersistent* element) { CurveQtyChanged(element); });
    // n runs 1..CurveCount, so curveRows, sized 11, leaves slot 0 unused and holds at most ten
    // curves.
    for (int n = 1; n <= TOVChart::CurveCount; ++n) {
        TEEEEingColSub* row = TEEEEingColSub::Add(prefix + QString::number(n), &TOVChart::GetCurveSource,
                                                  &TOVChart::SetCurveSource, &TOVChart::GetCurveColor,
                                                  &TOVChart::SetCurveColor);
        row->Indexed = true;
        row->ItemIndex = n;
        // Outside rebind mode only curve 1 starts visible; in rebind mode this line leaves
        // visibility alone.
        if (!TPropertyEditor::RebindMode()) row->setVisible(n == 1);
        curveRows[n] = row;
    }
}

void TEEChart::AddScaleRows() {
    const TTexts& t = Texts();
    // The X range goes through the per-chart accessors from Texts(), since the two charts differ
    // there. The Y range and the spacings bind TOVChart directly, and OnAxisOne pins them to axis
    // 1.
    TEEERealPaar::Add(RS(*t.xRange), MinCaption, MaxCaption, t.getXMin, t.setXMin, t.getXMax, t.setXMax);
    OnAxisOne(TEEERealPaar::Add(RS(*t.yRange), MinCaption, MaxCaption, &TOVChart::GetAxisYMin,
                                &TOVChart::SetAxisYMin, &TOVChart::GetAxisYMax, &TOVChart::SetAxisYMax));
    TEEELinie::Add();
    // The pair's first value is the X spacing, the second the spacing of Y axis 1.
    OnAxisOne(TEEEIntPaar::Add(RS(*t.spacing), RS(*t.spacingX), RS(*t.spacingY), &TOVChart::GetSpacingX,
                               &TOVChart::SetSpacingX, &TOVChart::GetAxisYSpacing,
                               &TOVChart::SetAxisYSpacing));
}

void TEEChart::AddSubPageRows(const QString& axesCaption, const QString& controlCaption) {
    // Kept so AddAxesPage and AddControlPage can link these buttons to their pages later.
    axesRow = TEEESubLister::Add(axesCaption);
    TEEELinie::Add();
    controlRow = TEEESubLister::Add(controlCaption);
}

void TEEChart::AddSubPages() {
    AddCurvePage();
    AddAxesPage();
    AddXAxisPage();
    AddYAxisPage();
    AddControlPage();
}

void TEEChart::AddCurvePage() {
    const TTexts& t = Texts();
    BeginSubPage(curvePage);
    TEEEIndexTitel::Add(RS(*t.curveSettings) + " ");
    TEEELinie::Add();
    TEEEEingang::Add(&TOVChart::GetCurveSource, &TOVChart::SetCurveSource);
    TEEEFarbe::Add(RS(*t.curveColor), &TOVChart::GetCurveColor, &TOVChart::SetCurveColor);
    TEEEIntFeld::Add(RS(*t.curveStrength), &TOVChart::GetCurveStrength, &TOVChart::SetCurveStrength);
    TEEELinie::Add();
    TEEEIntFeld::Add(RS(*t.curveAxis), &TOVChart::GetCurveAxis, &TOVChart::SetCurveAxis);
    TEEELinie::Add();
    // Only a chart that supplies a curve description gets this row; a null pointer skips it.
    if (t.curveDescription) TEEEBeschreibung::Add(t.curveDescriptionHeight, RS(*t.curveDescription));
    EndSubPage();
    // Every curve row opens this same page. AddCurveRows must have run first, since each slot
    // 1..CurveCount is dereferenced.
    for (int n = 1; n <= TOVChart::CurveCount; ++n)
        curveRows[n]->SubListing = curvePage;
}

void TEEChart::AddAxesPage() {
    const TTexts& t = Texts();
    BeginSubPage(axesPage);
    TEEETitel::Add(RS(*t.axes));
    TEEELinie::Add();
    // Item 0 stands for the X axis on the axes page; the Y axes take 1..AxisCount.
    axisRows[0] = TEEESubLister::Add(RS(*t.xAxisSettings));
    axisRows[0]->Indexed = true;
    axisRows[0]->ItemIndex = 0;
    TEEELinie::Add();
    TEEEIntFeld::Add(RS(*t.yAxisQty), &TOVChart::GetAxisQty, &TOVChart::SetAxisQty)
        ->SetHooks([this](TPersistent* element) { AxisQtyChanged(element); });
    for (int n = 1; n <= TOVChart::AxisCount; ++n) {
        TEEESubLister* row = TEEESubLister::Add(RS(*t.yAxisSettings) + t.yAxisGap + QString::number(n));
        row->Indexed = true;
        row->ItemIndex = n;
        // As with the curves, only axis 1 starts visible outside rebind mode.
        if (!TPropertyEditor::RebindMode()) row->setVisible(n == 1);
        axisRows[n] = row;
    }
    TEEELinie::Add();
    EndSubPage();
    // Needs axesRow from AddSubPageRows.
    axesRow->SubListing = axesPage;
}

void TEEChart::AddXAxisPage() {
    const TTexts& t = Texts();
    BeginSubPage(xAxisPage, axesPage);
    TEEETitel::Add(RS(*t.xAxisSettings));
    TEEELinie::Add();
    TEEEZeichenUAuswahl::Add(RS(*t.axisTitle), RS(sovshow), &TOVChart::GetXAxisTitle,
                             &TOVChart::SetXAxisTitle, &TOVChart::GetShowXAxisTitle,
                             &TOVChart::SetShowXAxisTitle);
    TEEELinie::Add();
    TEEERealPaar::Add(RS(*t.xRange), MinCaption, MaxCaption, t.getXMin, t.setXMin, t.getXMax, t.setXMax);
    TEEEIntFeld::Add(RS(*t.spacing), &TOVChart::GetSpacingX, &TOVChart::SetSpacingX);
    TEEELinie::Add();
    TEEEIntFeld::Add(RS(*t.decimal), &TOVChart::GetDecimal, &TOVChart::SetDecimal);
    // An empty check caption, where other check rows pass a text such as sovshow.
    TEEEAuswahlFeld::Add(RS(*t.fixedDecimals), {}, &TOVChart::GetFixDecimal, &TOVChart::SetFixDecimal);
    TEEELinie::Add();
    TEEEFarbe::Add(RS(*t.axisColor), &TOVChart::GetXAxisColor, &TOVChart::SetXAxisColor);
    TEEEFont::Add(RS(*t.scaleFont), &TOVChart::GetXAxisLabelFont, &TOVChart::SetXAxisLabelFont);
    TEEEFont::Add(RS(*t.titleFont), &TOVChart::GetXAxisTitleFont, &TOVChart::SetXAxisTitleFont);
    TEEELinie::Add();
    EndSubPage();
    // Needs axisRows[0] from AddAxesPage.
    axisRows[0]->SubListing = xAxisPage;
}

void TEEChart::AddYAxisPage() {
    const TTexts& t = Texts();
    BeginSubPage(yAxisPage, axesPage);
    TEEEIndexTitel::Add(RS(*t.yAxisSettings) + t.yAxisGap);
    TEEELinie::Add();
    TEEEZeichenUAuswahl::Add(RS(*t.axisTitle), RS(sovshow), &TOVChart::GetAxisTitle, &TOVChart::SetAxisTitle,
                             &TOVChart::GetAxisShowTitle, &TOVChart::SetAxisShowTitle);
    TEEELinie::Add();
    TEEEAuswahlFeld::Add(RS(*t.arrangement), RS(*t.left), &TOVChart::GetAxisLeft, &TOVChart::SetAxisLeft);
    TEEERealPaar::Add(RS(*t.yRange), MinCaption, MaxCaption, &TOVChart::GetAxisYMin, &TOVChart::SetAxisYMin,
                      &TOVChart::GetAxisYMax, &TOVChart::SetAxisYMax);
    TEEEIntFeld::Add(RS(*t.spacing), &TOVChart::GetAxisYSpacing, &TOVChart::SetAxisYSpacing);
    TEEELinie::Add();
    TEEEIntFeld::Add(RS(*t.decimal), &TOVChart::GetDecimal, &TOVChart::SetDecimal);
    TEEEAuswahlFeld::Add(RS(*t.fixedDecimals), {}, &TOVChart::GetFixDecimal, &TOVChart::SetFixDecimal);
    TEEELinie::Add();
    TEEEFarbe::Add(RS(*t.axisColor), &TOVChart::GetAxisColor, &TOVChart::SetAxisColor);
    TEEEFont::Add(RS(*t.scaleFont), &TOVChart::GetAxisScaleFont, &TOVChart::SetAxisScaleFont);
    TEEEFont::Add(RS(*t.titleFont), &TOVChart::GetAxisTitleFont, &TOVChart::SetAxisTitleFont);
    TEEELinie::Add();
    EndSubPage();
    // All Y axis rows open this one page, each passing its own index 1..AxisCount.
    for (int n = 1; n <= TOVChart::AxisCount; ++n)
        axisRows[n]->SubListing = yAxisPage;
}

void TEEChart::AddControlPage() {
    const TTexts& t = Texts();
    BeginSubPage(controlPage);
    TEEETitel::Add(RS(sovsteuerkanal));
    TEEELinie::Add();
    TEEEEingang::Add(&TOVChart::GetControlSource, &TOVChart::SetControlSource);
    TEEELinie::Add();
    TEEEBeschreibung::Add(t.controlDescriptionHeight, RS(*t.controlDescription));
    EndSubPage();
    controlRow->SubListing = controlPage;
}

void TEEChart::CurveQtyChanged(TPersistent* element) {
    const auto* chart = dynamic_cast<const TOVChart*>(element);
    // A non-chart element counts as one curve; a count of 3, for example, shows rows 1 to 3 and
    // hides rows 4 to 10.
    const int qty = chart ? chart->CurveQty() : 1;
    for (int n = 1; n <= TOVChart::CurveCount; ++n)
        curveRows[n]->setVisible(n <= qty);
    TPropertyEditor::LayoutCurrent();
}

void TEEChart::AxisQtyChanged(TPersistent* element) {
    const auto* chart = dynamic_cast<const TOVChart*>(element);
    const int qty = chart ? chart->AxisQty() : 1;
    // Starts at 2, so axis 1's row is never hidden here; a count of 1 or a non-chart element hides
    // rows 2..6.
    for (int n = 2; n <= TOVChart::AxisCount; ++n)
        axisRows[n]->setVisible(n <= qty);
    // Lays out the axes page, where these rows live, rather than the current page.
    TEEListing::Layout(axesPage);
}
