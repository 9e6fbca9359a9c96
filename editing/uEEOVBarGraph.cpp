/*
 * Builds the property page of the bar graph and keeps the input and output rows, which ModeChanged
 * shows by mode. Rows that alter the drawn frame, namely name, input, orientation and scale
 * labels, call the static RefreshFramesAndPage directly. The size row is added without a hook, so
 * this page never reloads it. The output row is a plain output field with no show toggle, unlike
 * the input row.
 */
#include "editing/uEEOVBarGraph.h"

#include "instruments/uOVBargraph.h"

using namespace uovelementbasis;

namespace {

const TResourceString sbartitel{"uovbargraph.sbartitel", "Balkenanzeige"};
const TResourceString sbarscalemarks{"uovbargraph.sbarscalemarks", "Skalenbeschriftung"};
const TResourceString sbarscalelimits{"uovbargraph.sbarscalelimits", "Skalenbereich"};
const TResourceString sbarsteps{"uovbargraph.sbarsteps", "Anzahl Stufen"};
const TResourceString sbarstepclear{"uovbargraph.sbarstepclear", "Stufenabstand"};
const TResourceString sbarframeclear{"uovbargraph.sbarframeclear", "Randabstand"};
const TResourceString sbarlighteffect{"uovbargraph.sbarlighteffect", "Leuchteffekt"};
const TResourceString sbarlightcol{"uovbargraph.sbarlightcol", "Leuchtfarbe"};
const TResourceString sbardarkcol{"uovbargraph.sbardarkcol", "Schattenfarbe"};
const TResourceString sbarbackgnd{"uovbargraph.sbarbackgnd", "Balkenhintergrund"};
const TResourceString sbardescr{
    "uovbargraph.sbardescr",
    "Die Balkenanzeige kann als Anzeigeinstrument oder zur Ausgabe verwendet werden (entsprechend Modus "
    "einstellen). Bei Verwendung als Ausgabe wird der Wert bei Loslassen der Maustaste gesendet.\r\n"
    "Dieses Instrument verarbeitet und sendet als Zahlenwert (\"F\") formatierte Werte. "};

} // namespace

void TEEBarGraph::Build() {
    using B = TOVBargraph;
    BeginPage();
    AddTitleRow(RS(sbartitel));
    TEEELinie::Add();
    // The name row's pointer is not kept; ModeChanged never hides it.
    AddNameRow(&B::GetShowName, &B::SetShowName)->OnChange = &TEEOVControls::RefreshFramesAndPage;
    inputRow =
        TEEEEingangUAuswahl::Add(&B::GetInSource, &B::SetInSource, &B::GetShowSource, &B::SetShowSource);
    inputRow->OnChange = &TEEOVControls::RefreshFramesAndPage;
    // Kept only for ModeChanged. It is a bare output field without a show-source switch.
    outputRow = TEEEAusgang::Add(&B::GetOutSource, &B::SetOutSource);
    TEEEZeichenUAuswahl::Add(RS(sovunit), RS(sovshow), &B::GetUnit, &B::SetUnit, &B::GetShowUnit,
                             &B::SetShowUnit);
    TEEELinie::Add();
    TEEEAuswahlbox::Add(RS(sovmodus), {RS(sovin), RS(sovout), RS(sovinout)}, &B::GetMode, &B::SetMode)
        ->SetHooks([this](TPersistent* element) { ModeChanged(element); });
    TEEEAuswahlbox::Add(RS(sovorient), {RS(sovhorz), RS(sovvert)}, &B::GetOrientation, &B::SetOrientation)
        ->OnChange = &TEEOVControls::RefreshFramesAndPage;
    TEEELinie::Add();
    AddPositionRow();
    // The return value is dropped, so no row here reloads the size after a change.
    AddSizeRow();
    TEEELinie::Add();
    TEEEAuswahlFeld::Add(RS(sbarscalemarks), RS(sovshow), &B::GetShowMarks, &B::SetShowMarks)->OnChange =
        &TEEOVControls::RefreshFramesAndPage;
    TEEELinie::Add();
    TEEERealPaar::Add(RS(sbarscalelimits), QStringLiteral("Min"), QStringLiteral("Max"), &B::GetMinScale,
                      &B::SetMinScale, &B::GetMaxScale, &B::SetMaxScale);
    TEEELinie::Add();
    // The step count, step clearance and frame clearance have no hooks and trigger no refresh of
    // the frame or page.
    TEEEIntFeld::Add(RS(sbarsteps), &B::GetStepQty, &B::SetStepQty);
    TEEEIntFeld::Add(RS(sbarstepclear), &B::GetStepClearance, &B::SetStepClearance);
    TEEEIntPaar::Add(RS(sbarframeclear), QStringLiteral("X="), QStringLiteral("Y="), &B::GetClearanceX,
                     &B::SetClearanceX, &B::GetClearanceY, &B::SetClearanceY);
    TEEELinie::Add();
    TEEEAuswahlFeld::Add(RS(sovanimation), RS(sovshow), &TOVAnimElement::GetShowAnim,
                         &TOVAnimElement::SetShowAnim);
    TEEELinie::Add();
    // The two effect switches share the same caption and differ only in their second text and in
    // the property they set.
    TEEEAuswahlFeld::Add(RS(sbarlighteffect), RS(sbarlightcol), &B::GetEffectA, &B::SetEffectA);
    TEEEAuswahlFeld::Add(RS(sbarlighteffect), RS(sbardarkcol), &B::GetEffectB, &B::SetEffectB);
    TEEELinie::Add();
    TEEEFarbe::Add(RS(sbarlightcol), &B::GetLightColor, &B::SetLightColor);
    TEEEFarbe::Add(RS(sbardarkcol), &B::GetDarkColor, &B::SetDarkColor);
    TEEEFarbe::Add(RS(sbarbackgnd), &B::GetScaleBckGndColor, &B::SetScaleBckGndColor);
    AddBackColorRow();
    AddFrameColorRow();
    AddFrameWidthRow();
    AddDescription(140, RS(sbardescr));
    EndPage();
}

void TEEBarGraph::ModeChanged(TPersistent* element) {
    const auto* bar = dynamic_cast<TOVBargraph*>(element);
    // With no bar graph the mode falls back to imInOut, which shows both rows. imIn hides the
    // output row and imOut hides the input row.
    const std::int32_t mode = bar ? bar->GetMode() : std::int32_t(imInOut);
    inputRow->setVisible(mode != imOut);
    outputRow->setVisible(mode != imIn);
    // The page is laid out again once both rows have their visibility set.
    TPropertyEditor::LayoutCurrent();
}
