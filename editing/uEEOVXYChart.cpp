/*
 * Fills in the XY chart's property page on top of the shared chart page. Texts hands the base
 * class the captions, descriptions and description heights for the curve, axes, X-axis, Y-axis and
 * control sub-pages, together with the X range accessors of TOVXYChart. Build lays out the main
 * page row by row, separated by line rows. It calls AddSubPages only after the description and
 * just before EndPage, so every main row is in place before the sub-pages are added. Each text is
 * a resource string with a key and a default text.
 */
#include "editing/uEEOVXYChart.h"

#include "instruments/uOVXYChart.h"

using namespace uovelementbasis;

namespace {

const TResourceString sxychtitel{"uovxychart.sxychtitel", "XY-Diagramm"};
const TResourceString sxychanzkurven{"uovxychart.sxychanzkurven", "Anzahl Kurven"};
const TResourceString sxychscalex{"uovxychart.sxychscalex", "X-Achse"};
const TResourceString sxychscaley{"uovxychart.sxychscaley", "Y-Achse"};
const TResourceString sxychspacing{"uovxychart.sxychspacing", "Skalenteilung"};
const TResourceString sxychzeitx{"uovxychart.sxychzeitx", "X"};
const TResourceString sxychvaly{"uovxychart.sxychvaly", "Y"};
const TResourceString sxychkurvenlinie{"uovxychart.sxychkurvenlinie", "Kurvenlinie"};
const TResourceString sxychachseinst{"uovxychart.sxychachseinst", "Achseneinstellungen"};
const TResourceString sxychsteuerkanal{"uovxychart.sxychsteuerkanal", "Steuerkanal"};
const TResourceString sxychcurvebackcol{"uovxychart.sxychcurvebackcol", "Kurvenhintergrund"};
const TResourceString sxychkurveneinst{"uovxychart.sxychkurveneinst", "Einstellungen Kurve"};
const TResourceString sxychkuvenfarbe{"uovxychart.sxychkuvenfarbe", "Kurvenfabe"};
const TResourceString sxychkurvenstaerke{"uovxychart.sxychkurvenstaerke", "Linienstärke"};
const TResourceString sxychyachse{"uovxychart.sxychyachse", "Y-Achse"};
const TResourceString sxychxachseinst{"uovxychart.sxychxachseinst", "Einstellungen X-Achse"};
const TResourceString sxychanzyachsen{"uovxychart.sxychanzyachsen", "Anzahl Y-Achsen"};
const TResourceString sxychyachseinst{"uovxychart.sxychyachseinst", "Einstellungen Y-Achse "};
const TResourceString sxychachtitel{"uovxychart.sxychachtitel", "Achsentitel"};
const TResourceString sxychdecimal{"uovxychart.sxychdecimal", "Nachkommastellen"};
const TResourceString sxychfixeddecim{"uovxychart.sxychfixeddecim", "Feste Kommastellen"};
const TResourceString sxychachsfarbe{"uovxychart.sxychachsfarbe", "Achsfarbe"};
const TResourceString sxychskalenfont{"uovxychart.sxychskalenfont", "Skalenbeschriftung"};
const TResourceString sxychtitelfont{"uovxychart.sxychtitelfont", "Titelschriftart"};
const TResourceString sxychanordnung{"uovxychart.sxychanordnung", "Anordnung"};
const TResourceString sxychlinks{"uovxychart.sxychlinks", "linksseitig"};
const TResourceString sxychcurvesettingdescr{
    "uovxychart.sxychcurvesettingdescr",
    "Im Feld Werteachse erfolgt die Zuordnung zu den Y-Achsen. Es können bis zu 6 Y-Achsen im Untermenü "
    "Achseneinstellungen angelegt werden."};
const TResourceString sxychdescr{
    "uovxychart.sxychdescr",
    "XY-Diagramm zur Anzeige von Punkten.\r\n"
    "Die Koordinaten ergeben sich aus den Eingängen X und Y. Ein Punkt wird immer dann eingetragen, wenn im "
    "Eingang X ein neuer Wert eingeht. Alle Y-Kanäle sind passiv. D.h. es muss zuerst der Y-Wert gesendet "
    "werden (die Y-Werte) und anschließend der X-Wert. Über den Steuerkanal kann die Anzeige gelöscht "
    "werden."};
const TResourceString sxychsteuerkanaldescr{
    "uovxychart.sxychsteuerkanaldescr",
    "Über den Steuerkanal kann das Diagramm von der Gegenstelle aus zurückgesetzt werden.\r\n"
    "Die Befehle 'Clear' und 'Reset' löschen alle Werte im Diagramm. Beide Befehle verhalten sich gleich.\r\n"
    "Bsp.: Befehl #7SReset; mit Eingang #7\r\n"
    "\r\n"
    "Die Diagrammgrenzen können mit den Befehlen 'XMin','XMax', 'YMin' und 'YMax' eingestellt werden, die "
    "Skalenteilung mit 'XSpacing' und 'YSpacing'. Die gewünschten Werte müssen als Zahl (F) an den gleichen "
    "Eingang geschickt werden bevor der Befehl selbst abgesetzt wird. \r\n"
    "Die Sequenz #7F200; #7SXMax; mit Eingang #7 setzt die X-Achse auf den Max-Wert 200."};

} // namespace

const TEEChart::TTexts& TEEXYChart::Texts() const {
    // Static, so the table is built on the first call and shared by every TEEXYChart page, and the
    // pointers to the namespace-scope strings stay valid for the whole run. Designated
    // initializers have to follow the member order of TTexts. Members left out take their default
    // member initializer or are value-initialized.
    static const TTexts texts{
        .curveSettings = &sxychkurveneinst,
        .curveColor = &sxychkuvenfarbe,
        .curveStrength = &sxychkurvenstaerke,
        .curveAxis = &sxychyachse,
        .curveDescription = &sxychcurvesettingdescr,
        .curveDescriptionHeight = 140,
        .axes = &sxychachseinst,
        .xAxisSettings = &sxychxachseinst,
        .yAxisQty = &sxychanzyachsen,
        .yAxisSettings = &sxychyachseinst,
        .yAxisGap = "",
        .axisTitle = &sxychachtitel,
        .xRange = &sxychscalex,
        .yRange = &sxychscaley,
        .spacing = &sxychspacing,
        .spacingX = &sxychzeitx,
        .spacingY = &sxychvaly,
        .decimal = &sxychdecimal,
        .fixedDecimals = &sxychfixeddecim,
        .axisColor = &sxychachsfarbe,
        .scaleFont = &sxychskalenfont,
        .titleFont = &sxychtitelfont,
        .arrangement = &sxychanordnung,
        .left = &sxychlinks,
        .controlDescription = &sxychsteuerkanaldescr,
        .controlDescriptionHeight = 300,
        .getXMin = &TOVXYChart::GetScaleXMin,
        .setXMin = &TOVXYChart::SetScaleXMin,
        .getXMax = &TOVXYChart::GetScaleXMax,
        .setXMax = &TOVXYChart::SetScaleXMax,
    };
    return texts;
}

void TEEXYChart::Build() {
    BeginPage();
    AddTitleRow(RS(sxychtitel));
    TEEELinie::Add();
    // The name row uses the TOVChart accessors that all chart kinds share.
    AddNameRow(&TOVChart::GetShowName, &TOVChart::SetShowName);
    TEEELinie::Add();
    // The X input is the element's own source, bound through TOVElement. The Y inputs come from
    // the curve rows added next.
    TEEEEingang::Add(&TOVElement::GetSource, &TOVElement::SetSource)->SetCaption(RS(sovin) + " X");
    TEEELinie::Add();
    // The first text is the curve count's caption; the second is the caption of each curve's
    // input, shown with a " Y" suffix.
    AddCurveRows(RS(sxychanzkurven), RS(sovin) + " Y");
    TEEELinie::Add();
    TEEEZeichenUAuswahl::Add(RS(sovunit), RS(sovshow), &TOVChart::GetUnit, &TOVChart::SetUnit,
                             &TOVChart::GetShowUnit, &TOVChart::SetShowUnit);
    TEEELinie::Add();
    AddPositionRow();
    AddSizeRow();
    TEEELinie::Add();
    AddScaleRows();
    TEEELinie::Add();
    TEEEAuswahlFeld::Add(RS(sxychkurvenlinie), RS(sovshow), &TOVXYChart::GetLineVisible,
                         &TOVXYChart::SetLineVisible);
    TEEELinie::Add();
    AddSubPageRows(RS(sxychachseinst), RS(sxychsteuerkanal));
    TEEELinie::Add();
    TEEEFont::Add(RS(sovfont), &TOVChart::GetFont, &TOVChart::SetFont);
    TEEEFarbe::Add(RS(sxychcurvebackcol), &TOVChart::GetCurveBackColor, &TOVChart::SetCurveBackColor);
    // The getter is TOVElement's but the setter is TOVChart's SetChartBckGnd, so a stored
    // background colour goes through the chart's own setter.
    TEEEFarbe::Add(RS(sovbackcol), &TOVElement::GetBckGndColor, &TOVChart::SetChartBckGnd);
    AddFrameColorRow();
    AddFrameWidthRow();
    AddDescription(180, RS(sxychdescr));
    // Called after the description row and before EndPage.
    AddSubPages();
    EndPage();
}
