/*
 * Builds the LED bar's property page. Changes to the name, to the source or its show option, and
 * to the numeric-value option all go through TitleChanged, which refreshes every property editor
 * and reports the element's new bounds. A change to the light colour refreshes the page. The frame
 * row writes through SetFrameAndGapColor, so one value sets both the frame colour and the gap
 * colour.
 */
#include "editing/uEEOVMultiLED.h"

#include "instruments/uOVMultiLED.h"

using namespace uovelementbasis;

namespace {

const TResourceString smledtitel{"uovmultiled.smledtitel", "LED-Leiste"};
const TResourceString smlednumval{"uovmultiled.smlednumval", "Numerischen Wert"};
const TResourceString smledanzahl{"uovmultiled.smledanzahl", "Bitbreite"};
const TResourceString smlednachtcol{"uovmultiled.smlednachtcol", "Nachtfarbe"};
const TResourceString smledleuchtcol{"uovmultiled.smledleuchtcol", "Leuchtfarbe"};
const TResourceString smleddescr{
    "uovmultiled.smleddescr",
    "LED-Leiste zur binären Anzeige von Zahlen. Die über den Eingang empfangene Zahl wird auf ganze Zahlen "
    "gerundet und setzt oder löscht das Bit entsprechend ihrer Binärdarstellung. Zahlen die den "
    "Wertebereich übersteigen, werden innerhalb des gültigen Bereiches berücksichtigt. Die Bitbreite und "
    "damit die Anzahl der LEDs kann eingestellt werden. \r"
    "Beispiel: Ein Eingangswert von 5 setzt die 1. und 3. LED von rechts."};

} // namespace

void TEEMultiLED::Build() {
    using M = TOVMultiLED;
    BeginPage();
    AddTitleRow(RS(smledtitel));
    TEEELinie::Add();
    // TitleChanged is static, so it can be assigned as a plain function with no captured this.
    AddNameRow(&M::GetShowDenom, &M::SetShowDenom)->OnChange = &TitleChanged;
    TEEEEingangUAuswahl::Add(&TOVElement::GetSource, &TOVElement::SetSource, &M::GetShowSource,
                             &M::SetShowSource)
        ->OnChange = &TitleChanged;
    TEEELinie::Add();
    TEEEAuswahlFeld::Add(RS(smlednumval), RS(sovshow), &M::GetShowValue, &M::SetShowValue)->OnChange =
        &TitleChanged;
    TEEELinie::Add();
    AddPositionRow();
    AddSizeRow();
    TEEELinie::Add();
    // According to the description, the bit width is the number of LEDs. An input of 5 (binary
    // 101) lights the first and third LED from the right.
    TEEEIntFeld::Add(RS(smledanzahl), &M::GetBits, &M::SetBits);
    TEEEFarbe::Add(RS(smlednachtcol), &M::GetLedOffColor, &M::SetLedOffColor);
    // The night colour follows the light colour.
    TEEEFarbe::Add(RS(smledleuchtcol), &M::GetLedColor, &M::SetLedColor)->OnChange =
        &TEEOVControls::RefreshPage;
    TEEELinie::Add();
    TEEEFont::Add(RS(sovfont), &M::GetFont, &M::SetFont);
    AddBackColorRow();
    // The frame colour is also the colour between the LEDs.
    TEEEFarbe::Add(RS(sovframecol), &TOVElement::GetFrameColor, &M::SetFrameAndGapColor);
    AddFrameWidthRow();
    AddDescription(200, RS(smleddescr));
    EndPage();
}

// Refreshes all editors first, then passes the element to BoundsChanged so that its changed size
// is taken up.
void TEEMultiLED::TitleChanged(TPersistent* element) {
    TPropertyEditor::RefreshAll();
    TEEOVControls::BoundsChanged(element);
}
