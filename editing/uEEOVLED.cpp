/*
 * Builds the LED's property page: name and source rows, position and size, the colour count, one
 * night-colour row for input value 0, and MaxColors indexed light-colour rows. All light-colour
 * rows are created up front. ColorQtyChanged then shows only those up to the colour count and lays
 * the page out again.
 */
#include "editing/uEEOVLED.h"

using namespace uovelementbasis;

namespace {

const TResourceString sledtitel{"uovled.sledtitel", "LED-Anzeige"};
const TResourceString sledcolqty{"uovled.sledcolqty", "Anzahl Farben"};
const TResourceString slednachtcol{"uovled.slednachtcol", "Nachtfarbe"};
const TResourceString sledleuchtcol{"uovled.sledleuchtcol", "LeuchtFarbe"};
const TResourceString sleddescr{
    "uovled.sleddescr",
    "Einzelne LED. Die Anzahl der Leuchtfarben kann bis maximal 10 Farben eingestellt werden. Jeder Farbe "
    "ist ein Index zugeordnet (0;1;2;3...) über welchen sie über den Eingang angewählt werden kann. Ein "
    "Eingangswert von 0 zeigt die Nachtfarbe, ein Wert von 1 die Leuchtfarbe 1 usw.. Zwischenwerte werden "
    "aufgerundet."};

} // namespace

void TEELED::Build() {
    BeginPage();
    AddTitleRow(RS(sledtitel));
    TEEELinie::Add();
    AddNameRow(&TOVLED::GetShowDenom, &TOVLED::SetShowDenom);
    TEEEEingangUAuswahl::Add(&TOVElement::GetSource, &TOVElement::SetSource, &TOVLED::GetShowSource,
                             &TOVLED::SetShowSource);
    TEEELinie::Add();
    AddPositionRow();
    AddSizeRow();
    TEEELinie::Add();
    // The count field's hook is ColorQtyChanged, so each change to the count shows or hides
    // light-colour rows.
    TEEEIntFeld::Add(RS(sledcolqty), &TOVLED::GetColorQty, &TOVLED::SetColorQty)
        ->SetHooks([this](TPersistent* element) { ColorQtyChanged(element); });
    TEEEFarbe::Add(RS(slednachtcol) + QStringLiteral(" (=0)"), &TOVLED::GetLedOff, &TOVLED::SetLedOff);
    // Every row shares the GetLedColor/SetLedColor pair, and Indexed with ItemIndex n picks which
    // colour it edits. colorRows has MaxColors + 1 slots, so n indexes it directly. Only row 1
    // starts visible.
    for (int n = 1; n <= TOVLED::MaxColors; ++n) {
        TEEEintrag* row = TEEEFarbe::Add(RS(sledleuchtcol) + QStringLiteral(" (=%1)").arg(n),
                                         &TOVLED::GetLedColor, &TOVLED::SetLedColor);
        row->Indexed = true;
        row->ItemIndex = n;
        row->setVisible(n == 1);
        colorRows[n] = row;
    }
    TEEELinie::Add();
    TEEEFont::Add(RS(sovfont), &TOVLED::GetFont, &TOVLED::SetFont);
    AddFrameColorRow();
    AddFrameWidthRow();
    AddDescription(160, RS(sleddescr));
    EndPage();
}

// The loop starts at 2 because row 1 is visible at every count. For example, a count of 3 shows
// rows 2 and 3 and hides rows 4 up to MaxColors.
void TEELED::ColorQtyChanged(TPersistent* element) {
    const auto* led = dynamic_cast<TOVLED*>(element);
    // When the element is not a TOVLED, the count falls back to 1, so only row 1 stays visible.
    const int count = led ? led->GetColorQty() : 1;
    for (int n = 2; n <= TOVLED::MaxColors; ++n)
        colorRows[n]->setVisible(n <= count);
    // Lays out the current page again so that it matches the changed set of visible rows.
    TPropertyEditor::LayoutCurrent();
}
