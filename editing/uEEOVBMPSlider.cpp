/*
 * Builds the property page of the bitmap slider. It keeps no row state, so its callbacks come only
 * from shared helpers. AddShownSizeRow yields a hook that only the background picture and the
 * frame width receive, since the shown size follows those two. Four picture rows reach the
 * slider's pictures through SlotOf instances. The remaining rows for end offsets, axial offset,
 * steps, limits and decimals are plain fields without hooks.
 */
#include "editing/uEEOVBMPSlider.h"

#include "editing/uEEPictureRows.h"
#include "instruments/uOVBMPSlider.h"
#include "instruments/uPictureSlot.h"

using namespace uovelementbasis;

namespace {

const TResourceString sbmpslititel{"uovbmpslider.sbmpslititel", "Bitmap-Schieberegler"};
const TResourceString sbmpslihintergr{"uovbmpslider.sbmpslihintergr", "Hintergrund"};
const TResourceString sbmpslischieber{"uovbmpslider.sbmpslischieber", "Schieber"};
const TResourceString sbmpslihtgrmark{"uovbmpslider.sbmpslihtgrmark", "Hintergr. markiert"};
const TResourceString sbmpslimark{"uovbmpslider.sbmpslimark", "Schieber markiert"};
const TResourceString sbmpsliversatzanschl{"uovbmpslider.sbmpsliversatzanschl", "Versatz Anschlag"};
const TResourceString sbmpsliunterer{"uovbmpslider.sbmpsliunterer", "unterer"};
const TResourceString sbmpslioberer{"uovbmpslider.sbmpslioberer", "oberer"};
const TResourceString sbmpsliachsversatz{"uovbmpslider.sbmpsliachsversatz", "Achsenversatz"};
const TResourceString sbmpslislidersteps{"uovbmpslider.sbmpslislidersteps", "Schritte Schieber"};
const TResourceString sbmpslilimits{"uovbmpslider.sbmpslilimits", "Skalenbereich"};
const TResourceString sbmpslidescr{
    "uovbmpslider.sbmpslidescr",
    "Die Bitmap-Instrumente können durch die zugewiesenen Bilddateien eine beliebige Gestalt annehmen. Die "
    "Größe bestimmt sich aus der Bitmap.\r\n"
    "Schieberegler sendet beim Loslassen der Maus die aktuelle Stellung als Zahlenwert (\"F\")."};

// The slot of one of the slider's pictures.
template <TPictureControl& (TOVBmpSlider::*picture)() const>
const TPictureSlot* SlotOf(TPersistent* element) {
    // A null result stands for an element that is not a TOVBmpSlider. The template argument picks
    // the picture accessor at compile time, so one function serves all four picture rows.
    const auto* slider = dynamic_cast<TOVBmpSlider*>(element);
    return slider ? &(slider->*picture)().Slot() : nullptr;
}

} // namespace

void TEEBMPSlider::Build() {
    BeginPage();
    AddTitleRow(RS(sbmpslititel));
    TEEELinie::Add();
    AddNameRow(&TOVBmpSlider::GetShowDenom, &TOVBmpSlider::SetShowDenom);
    TEEEAusgangUAuswahl::Add(&TOVElement::GetSource, &TOVElement::SetSource, &TOVBmpSlider::GetShowSource,
                             &TOVBmpSlider::SetShowSource);
    TEEELinie::Add();
    AddPositionRow();
    // The returned hook is passed only to the rows whose change alters the shown size.
    const TEEHook sizeChanged = AddShownSizeRow();
    TEEELinie::Add();
    TEEEAuswahlbox::Add(RS(sovorient), {RS(sovhorz), RS(sovvert)}, &TOVBmpSlider::GetIsVert,
                        &TOVBmpSlider::SetIsVert)
        ->OnChange = &TEEOVControls::RefreshFramesAndPage;
    TEEELinie::Add();
    TEEESubTitel::Add(RS(sovbmpdarstellung));
    AddPictureRow(RS(sbmpslihintergr), &TOVBmpSlider::GetFileImage1, &TOVBmpSlider::SetFileImage1,
                  &SlotOf<&TOVBmpSlider::Background>, sizeChanged);
    AddPictureRow(RS(sbmpslischieber), &TOVBmpSlider::GetFileImage2, &TOVBmpSlider::SetFileImage2,
                  &SlotOf<&TOVBmpSlider::Knob>);
    AddPictureRow(RS(sbmpslihtgrmark), &TOVBmpSlider::GetFileImage3, &TOVBmpSlider::SetFileImage3,
                  &SlotOf<&TOVBmpSlider::MarkedBackground>);
    // The four picture rows go through separate accessors (Background, Knob, MarkedBackground,
    // MarkedKnob) and separate file getters and setters numbered 1 to 4.
    AddPictureRow(RS(sbmpslimark), &TOVBmpSlider::GetFileImage4, &TOVBmpSlider::SetFileImage4,
                  &SlotOf<&TOVBmpSlider::MarkedKnob>);
    TEEELinie::Add();
    // Lower and upper end offsets are edited as one pair row, each half with its own getter and
    // setter.
    TEEEIntPaar::Add(RS(sbmpsliversatzanschl), RS(sbmpsliunterer), RS(sbmpslioberer),
                     &TOVBmpSlider::GetEndOffset1, &TOVBmpSlider::SetEndOffset1, &TOVBmpSlider::GetEndOffset2,
                     &TOVBmpSlider::SetEndOffset2);
    TEEEIntFeld::Add(RS(sbmpsliachsversatz), &TOVBmpSlider::GetAxialOffset, &TOVBmpSlider::SetAxialOffset);
    TEEELinie::Add();
    // The step count, scale limits, decimal count and fixed-decimal switch have no hooks, so
    // changing them reloads nothing else on the page.
    TEEEIntFeld::Add(RS(sbmpslislidersteps), &TOVBmpSlider::GetSlideSteps, &TOVBmpSlider::SetSlideSteps);
    TEEERealPaar::Add(RS(sbmpslilimits), QStringLiteral("Min"), QStringLiteral("Max"),
                      &TOVBmpSlider::GetMinScale, &TOVBmpSlider::SetMinScale, &TOVBmpSlider::GetMaxScale,
                      &TOVBmpSlider::SetMaxScale);
    TEEEIntFeld::Add(RS(sovdecimal), &TOVBmpSlider::GetDecimal, &TOVBmpSlider::SetDecimal);
    TEEEAuswahlFeld::Add(RS(sovfixeddecim), {}, &TOVBmpSlider::GetFixedDecimal,
                         &TOVBmpSlider::SetFixedDecimal);
    TEEELinie::Add();
    TEEEAuswahlFeld::Add(RS(sovanimation), RS(sovshow), &TOVAnimElement::GetShowAnim,
                         &TOVAnimElement::SetShowAnim);
    TEEELinie::Add();
    TEEEFont::Add(RS(sovfont), &TOVBmpSlider::GetFont, &TOVBmpSlider::SetFont);
    AddFrameColorRow();
    // The frame lies around the background: the size grows with it.
    AddFrameWidthRow()->OnChange = sizeChanged;
    AddDescription(120, RS(sbmpslidescr));
    EndPage();
}
