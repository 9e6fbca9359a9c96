/*
 * Builds the time chart's page on the shared TEEChart helpers, which Texts feeds with this chart's
 * labels and the time-axis limit accessors. Build lays out the name, curve rows, unit, position
 * and size, the sample period, the scale rows, the time-and-date switch, the rows that open the
 * axis and control sub-pages, and the styling rows. AddSubPages then builds those sub-pages before
 * EndPage closes the main page.
 */
#include "editing/uEEOVTimeChart.h"

#include "instruments/uOVTimeChart.h"

using namespace uovelementbasis;

namespace {

const TResourceString smchtitel{"uovtimechart.smchtitel", "Zeitdiagramm"};
const TResourceString smchanzkurven{"uovtimechart.smchanzkurven", "Anzahl Kurven"};
const TResourceString smchin{"uovtimechart.smchin", "Eingang Kurve"};
const TResourceString smchperiode{"uovtimechart.smchperiode", "Abtastperiode/Sek"};
const TResourceString smchscalex{"uovtimechart.smchscalex", "Zeitskala X"};
const TResourceString smchscaley{"uovtimechart.smchscaley", "Werteskala Y"};
const TResourceString smchspacing{"uovtimechart.smchspacing", "Skalenteilung"};
const TResourceString smchzeitx{"uovtimechart.smchzeitx", "Zeit X"};
const TResourceString smchvaly{"uovtimechart.smchvaly", "Wert Y"};
const TResourceString smchtimedate{"uovtimechart.smchtimedate", "Uhrzeit und Datum"};
const TResourceString smchachseinst{"uovtimechart.smchachseinst", "Achseneinstellungen"};
const TResourceString smchcurvebackcol{"uovtimechart.smchcurvebackcol", "Kurvenhintergrund"};
const TResourceString smchkurveneinst{"uovtimechart.smchkurveneinst", "Einstellungen Kurve"};
const TResourceString smchkuvenfarbe{"uovtimechart.smchkuvenfarbe", "Kurvenfabe"};
const TResourceString smchkurvenstaerke{"uovtimechart.smchkurvenstaerke", "Linienstärke"};
const TResourceString smchyachse{"uovtimechart.smchyachse", "Y-Achse"};
const TResourceString smchtachseinst{"uovtimechart.smchtachseinst", "Einstellungen Zeitachse"};
const TResourceString smchanzyachsen{"uovtimechart.smchanzyachsen", "Anzahl Y-Achsen"};
const TResourceString smchyachseinst{"uovtimechart.smchyachseinst", "Einstellungen Y-Achse "};
const TResourceString smchachtitel{"uovtimechart.smchachtitel", "Achsentitel"};
const TResourceString smchdecimal{"uovtimechart.smchdecimal", "Nachkommastellen"};
const TResourceString smchfixeddecim{"uovtimechart.smchfixeddecim", "Feste Kommastellen"};
const TResourceString smchachsfarbe{"uovtimechart.smchachsfarbe", "Achsfarbe"};
const TResourceString smchskalenfont{"uovtimechart.smchskalenfont", "Skalenbeschriftung"};
const TResourceString smchtitelfont{"uovtimechart.smchtitelfont", "Titelschriftart"};
const TResourceString smchanordnung{"uovtimechart.smchanordnung", "Anordnung"};
const TResourceString smchlinks{"uovtimechart.smchlinks", "linksseitig"};
const TResourceString smchdescr{
    "uovtimechart.smchdescr",
    "Zeichnet Zahlenwerte (\"F\") auf, die sich aus der in Eingang definierten Berechnungsvorschrift "
    "bestimmen. Die Aufzeichnung erfolgt in Intervallen definiert in \"Abtastperiode\" (in Sekunden) aus dem "
    "internen Speicher, es ist keine Aktualisierung über den Eingang in gleichem Maße erforderlich. Es sind "
    "bis zu 10 Kurven mit mit bis zu 6 Y-Achsen möglich.\r\n"
    "Bsp: Eingang \"#5\" führt mit Befehl \"#5F12,3;\" zur Aufzeichnung von \"12,3\""};
const TResourceString smchsteuerkanaldescr{
    "uovtimechart.smchsteuerkanaldescr",
    "Über den Steuerkanal kann das Diagramm von der Gegenstelle aus zurückgesetzt werden.\r\n"
    "Der Befehl 'clear' löscht alle Kurven, behält jedoch die Zeit seit Aufzeichnungsbeginn. Der Befehl "
    "'Reset' löscht die Kurven und setzt die Zeit auf null zurück.\r\n"
    "Bsp.: Befehl #7SReset; mit Eingang #7\r\n"
    "\r\n"
    "Die Diagrammgrenzen können mit den Befehlen 'XMin','XMax', 'YMin' und 'YMax' eingestellt werden, die "
    "Skalenteilung mit 'XSpacing' und 'YSpacing'. Die gewünschten Werte müssen als Zahl (F) an den gleichen "
    "Eingang geschickt werden bevor der Befehl selbst abgesetzt wird. \r\n"
    "Die Sequenz #7F200; #7SXMax; mit Eingang #7 setzt die Zeitachse auf den Max-Wert 200."};

} // namespace

// Returns a function-local static that is built once, on the first call, and shared by every
// TEETimeChart. The reference stays valid for the life of the program. Its pointers refer to
// namespace-scope resource strings, which have static storage and so outlive the struct.
const TEEChart::TTexts& TEETimeChart::Texts() const {
    // Designated initialisers must follow the declaration order of the TTexts members, or the code
    // does not compile.
    static const TTexts texts{
        .curveSettings = &smchkurveneinst,
        .curveColor = &smchkuvenfarbe,
        .curveStrength = &smchkurvenstaerke,
        .curveAxis = &smchyachse,
        .curveDescription = nullptr,
        .curveDescriptionHeight = 0,
        .axes = &smchachseinst,
        .xAxisSettings = &smchtachseinst,
        .yAxisQty = &smchanzyachsen,
        .yAxisSettings = &smchyachseinst,
        .yAxisGap = " ",
        .axisTitle = &smchachtitel,
        .xRange = &smchscalex,
        .yRange = &smchscaley,
        .spacing = &smchspacing,
        .spacingX = &smchzeitx,
        .spacingY = &smchvaly,
        .decimal = &smchdecimal,
        .fixedDecimals = &smchfixeddecim,
        .axisColor = &smchachsfarbe,
        .scaleFont = &smchskalenfont,
        .titleFont = &smchtitelfont,
        .arrangement = &smchanordnung,
        .left = &smchlinks,
        .controlDescription = &smchsteuerkanaldescr,
        .controlDescriptionHeight = 340,
        .getXMin = &TOVTimeChart::GetScaleTMin,
        .setXMin = &TOVTimeChart::SetScaleTMin,
        .getXMax = &TOVTimeChart::GetScaleTMax,
        .setXMax = &TOVTimeChart::SetScaleTMax,
    };
    return texts;
}

void TEETimeChart::Build() {
    BeginPage();
    AddTitleRow(RS(smchtitel));
    TEEELinie::Add();
    AddNameRow(&TOVChart::GetShowName, &TOVChart::SetShowName);
    TEEELinie::Add();
    AddCurveRows(RS(smchanzkurven), RS(smchin) + " ");
    TEEELinie::Add();
    TEEEZeichenUAuswahl::Add(RS(sovunit), RS(sovshow), &TOVChart::GetUnit, &TOVChart::SetUnit,
                             &TOVChart::GetShowUnit, &TOVChart::SetShowUnit);
    TEEELinie::Add();
    AddPositionRow();
    AddSizeRow();
    TEEELinie::Add();
    // Sample period in seconds. According to the description, values are recorded from internal
    // memory at this interval, so the input need not update at the same rate.
    TEEERealFeld::Add(RS(smchperiode), &TOVTimeChart::GetDutyCycle, &TOVTimeChart::SetDutyCycle);
    TEEELinie::Add();
    AddScaleRows();
    TEEELinie::Add();
    TEEEAuswahlFeld::Add(RS(smchtimedate), RS(sovshow), &TOVTimeChart::GetUseTimeDate,
                         &TOVTimeChart::SetUseTimeDate);
    TEEELinie::Add();
    // Adds the rows that open the axis-settings and control sub-pages. The pages themselves are
    // built by AddSubPages below.
    AddSubPageRows(RS(smchachseinst), RS(sovsteuerkanal));
    TEEELinie::Add();
    TEEEFont::Add(RS(sovfont), &TOVChart::GetFont, &TOVChart::SetFont);
    TEEEFarbe::Add(RS(smchcurvebackcol), &TOVChart::GetCurveBackColor, &TOVChart::SetCurveBackColor);
    // This row reads the colour through TOVElement's getter but writes it through SetChartBckGnd.
    TEEEFarbe::Add(RS(sovbackcol), &TOVElement::GetBckGndColor, &TOVChart::SetChartBckGnd);
    AddFrameColorRow();
    AddFrameWidthRow();
    AddDescription(200, RS(smchdescr));
    // The sub-pages are built after all the main rows and the description, and before EndPage.
    AddSubPages();
    EndPage();
}
