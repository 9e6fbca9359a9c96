/*
 * Builds the property page of the analog gauge in Build and wires the rows that affect its layout
 * to callbacks on this page. The mode box drives ModeLoaded, which shows or hides the input and
 * output rows together with their name rows and greys or enables the slider-steps field;
 * ModeChanged runs that and then SizeChanged. Every row that alters the gauge's outer extent
 * shares one hook, which reloads the size row and then reports new bounds. The row pointers the
 * callbacks use are set only in Build, so Build must run before any hook fires.
 */
#include "editing/uEEOVAnalogDisp.h"

#include "instruments/uOVAnalogDisp.h"

#include <QLabel>

using namespace uovelementbasis;

namespace {

const TResourceString sanatitel{"uovanalogdisp.sanatitel", "Analoganzeige/-schieber"};
const TResourceString sananumval{"uovanalogdisp.sananumval", "Numerischen Wert"};
const TResourceString sanashowmarks{"uovanalogdisp.sanashowmarks", "Skalenbeschriftung"};
const TResourceString sanadecimal{"uovanalogdisp.sanadecimal", "Nachkommastellen"};
const TResourceString sanafixeddecim{"uovanalogdisp.sanafixeddecim", "Feste Kommastellen"};
const TResourceString sanalimits{"uovanalogdisp.sanalimits", "Skalenbereich"};
const TResourceString sanaspacing{"uovanalogdisp.sanaspacing", "Teilung"};
const TResourceString sanasubspacing{"uovanalogdisp.sanasubspacing", "Feinteilung"};
const TResourceString sanastaerke{"uovanalogdisp.sanastaerke", "Skalenstärke"};
const TResourceString sanafein{"uovanalogdisp.sanafein", "Fein"};
const TResourceString sanaslidersteps{"uovanalogdisp.sanaslidersteps", "Schritte Schieber"};
const TResourceString sanazeigercol{"uovanalogdisp.sanazeigercol", "Zeigerfarbe"};
const TResourceString sanaskalencol{"uovanalogdisp.sanaskalencol", "Skalenfarbe"};
const TResourceString sanascalebackcol{"uovanalogdisp.sanascalebackcol", "Skalenhintergrund"};
const TResourceString sanadescr{
    "uovanalogdisp.sanadescr",
    "Zeigt Zahlenwert, der sich aus der in Eingang definierten Berechnungsvorschrift bestimmt, auf einer "
    "Analogskala an (Modus Eingang). Alternativ kann das Instrument als Schieberegler konfiguriert werden "
    "(Modus Augang) oder beides gemischt (Modus Ein- und Ausgang). Eingangswerte müssen als Zahlenwert "
    "(\"F\") formatiert sein. \r"
    "Bsp: Eingang \"#5\" führt mit Befehl \"#5F12;\" zur Darstellung des Wertes \"12\" auf der Skala."};

} // namespace

void TEEAnalogDisp::Build() {
    using G = TOVAnalogDisp;
    // One hook is shared by every row whose value changes the gauge's extent. It captures this, so
    // the rows holding it must not outlive the page.
    const TEEHook sizeChanged = [this](TPersistent* element) { SizeChanged(element); };
    BeginPage();
    AddTitleRow(RS(sanatitel));
    TEEELinie::Add();
    // The name, output name, input and output rows are kept because ModeLoaded toggles them. Each
    // also gets the size hook, since showing or hiding their text changes the gauge's size.
    nameRow = AddNameRow(&G::GetShowName, &G::SetShowName);
    nameRow->OnChange = sizeChanged;
    outNameRow = TEEEZeichenUAuswahl::Add(RS(sovnameout), RS(sovshow), &G::GetOutDenom, &G::SetOutDenom,
                                          &G::GetShowOutName, &G::SetShowOutName);
    outNameRow->OnChange = sizeChanged;
    inputRow = TEEEEingangUAuswahl::Add(&TOVElement::GetSource, &TOVElement::SetSource, &G::GetShowSource,
                                        &G::SetShowSource);
    inputRow->OnChange = sizeChanged;
    outputRow = TEEEAusgangUAuswahl::Add(&G::GetOutSource, &G::SetOutSource, &G::GetShowOutSource,
                                         &G::SetShowOutSource);
    outputRow->OnChange = sizeChanged;
    TEEEZeichenUAuswahl::Add(RS(sovunit), RS(sovshow), &G::GetUnit, &G::SetUnit, &G::GetShowUnit,
                             &G::SetShowUnit)
        ->OnChange = sizeChanged;
    TEEELinie::Add();
    TEEEAuswahlbox* mode =
        TEEEAuswahlbox::Add(RS(sovmodus), {RS(sovin), RS(sovout), RS(sovinout)}, &G::GetMode, &G::SetMode);
    // The two hooks differ: ModeLoaded only sets which rows show and which are enabled, while
    // ModeChanged goes on to reload the size and report bounds.
    mode->AfterLoad = [this](TPersistent* element) { ModeLoaded(element); };
    mode->OnChange = [this](TPersistent* element) { ModeChanged(element); };
    // Orientation does not use the shared size hook. OrientationChanged reports bounds and then
    // refreshes every row, not just the size row.
    TEEEAuswahlbox::Add(RS(sovorient), {RS(sovhorz), RS(sovvert)}, &G::GetOrientation, &G::SetOrientation)
        ->OnChange = [this](TPersistent* element) { OrientationChanged(element); };
    TEEELinie::Add();
    TEEEAuswahlFeld::Add(RS(sananumval), RS(sovshow), &G::GetShowNumeric, &G::SetShowNumeric)->OnChange =
        sizeChanged;
    TEEEAuswahlFeld::Add(RS(sanashowmarks), RS(sovshow), &G::GetScaleLabeling, &G::SetScaleLabeling)
        ->OnChange = sizeChanged;
    TEEEIntFeld::Add(RS(sanadecimal), &G::GetDecimal, &G::SetDecimal)->OnChange = sizeChanged;
    // Unlike the decimal count above it, the fixed-decimals switch has no hook, so toggling it
    // triggers no size reload.
    TEEEAuswahlFeld::Add(RS(sanafixeddecim), {}, &G::GetFixedDecimal, &G::SetFixedDecimal);
    TEEELinie::Add();
    AddPositionRow();
    // Kept so SizeChanged can reload it after another row changes the gauge's extent.
    sizeRow = AddSizeRow();
    TEEELinie::Add();
    TEEERealPaar::Add(RS(sanalimits), QStringLiteral("Min"), QStringLiteral("Max"), &G::GetMinScale,
                      &G::SetMinScale, &G::GetMaxScale, &G::SetMaxScale);
    TEEELinie::Add();
    TEEEIntDoppel::Add(RS(sanaspacing), RS(sanasubspacing), &G::GetSpacing, &G::SetSpacing, &G::GetSubspacing,
                       &G::SetSubspacing);
    TEEERealDoppel::Add(RS(sanastaerke), RS(sanafein), &G::GetThickness, &G::SetThickness,
                        &G::GetSubThickness, &G::SetSubThickness);
    TEEELinie::Add();
    // Kept so ModeLoaded can grey its edit and caption when the mode has no output.
    sliderStepsRow = TEEEIntFeld::Add(RS(sanaslidersteps), &G::GetSlideSpacing, &G::SetSlideSpacing);
    TEEEAuswahlFeld::Add(RS(sovanimation), RS(sovshow), &TOVAnimElement::GetShowAnim,
                         &TOVAnimElement::SetShowAnim);
    TEEELinie::Add();
    TEEEFont::Add(RS(sovfont), &G::GetFont, &G::SetFont);
    TEEEFarbe::Add(RS(sanazeigercol), &G::GetNeedleColor, &G::SetNeedleColor);
    TEEEFarbe::Add(RS(sanaskalencol), &G::GetScaleColor, &G::SetScaleColor);
    AddBackColorRow();
    TEEEFarbe::Add(RS(sanascalebackcol), &G::GetScaleBckGndColor, &G::SetScaleBckGndColor);
    AddFrameColorRow();
    AddFrameWidthRow();
    AddDescription(200, RS(sanadescr));
    EndPage();
}

void TEEAnalogDisp::ModeLoaded(TPersistent* element) {
    const auto* gauge = dynamic_cast<TOVAnalogDisp*>(element);
    // With no gauge the mode falls back to imIn. That shows only the input and name rows and greys
    // the slider steps.
    const std::int32_t mode = gauge ? gauge->GetMode() : std::int32_t(imIn);
    // Each flag excludes just one pure mode. imOut gives in=false and out=true, imIn gives in=true
    // and out=false, and any other mode, such as imInOut, shows both groups.
    const bool in = mode != imOut;
    const bool out = mode != imIn;
    inputRow->setVisible(in);
    nameRow->setVisible(in);
    outputRow->setVisible(out);
    outNameRow->setVisible(out);
    // Greyed, not hidden; the field alone, so that the page title's switch keeps its say.
    sliderStepsRow->Edit()->setEnabled(out);
    sliderStepsRow->CaptionLabel()->setEnabled(out);
    // Relayout comes after all the visibility changes, so the page is laid out once with the final
    // set of rows.
    TPropertyEditor::LayoutCurrent();
}

void TEEAnalogDisp::ModeChanged(TPersistent* element) {
    // Visibility is settled first, so the size reload and bounds report see the rows that now
    // apply.
    ModeLoaded(element);
    SizeChanged(element);
}

void TEEAnalogDisp::OrientationChanged(TPersistent* element) {
    // Bounds are reported first, then every row is reloaded, so each row shows values taken after
    // the change.
    TEEOVControls::BoundsChanged(element);
    TPropertyEditor::RefreshAll();
}

void TEEAnalogDisp::SizeChanged(TPersistent* element) {
    // The size row is reloaded before BoundsChanged, so the page shows the new size by the time
    // bounds are reported.
    sizeRow->Load(element);
    TEEOVControls::BoundsChanged(element);
}
