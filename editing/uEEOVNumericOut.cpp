/*
 * Builds the numeric entry's page. The element writes to its channel, so the source row is an
 * output row bound to the same GetSource/SetSource pair that input elements use. Besides position,
 * size and styling, it offers an integer-only switch and an animation switch from TOVAnimElement.
 */
#include "editing/uEEOVNumericOut.h"

#include "instruments/uOVNumericOut.h"

using namespace uovelementbasis;

namespace {

const TResourceString snumotitel{"uovnumericout.snumotitel", "Numerische Ausgabe"};
const TResourceString snumonatval{"uovnumericout.snumonatval", "Nur Ganzzahlen"};
const TResourceString snumodescr{
    "uovnumericout.snumodescr",
    "Zur Ausgabe von Zahlenwerten an den angegebenen Kanal. Die Formatierung erfolgt als Zahlenwert (F). "
    "Bsp: Ausgang \"#5\" führt mit Eingabe von 12,3 zum Befehl \"#5F12,3;\""};

} // namespace

void TEENumericOut::Build() {
    BeginPage();
    AddTitleRow(RS(snumotitel));
    TEEELinie::Add();
    AddNameRow(&TOVNumericOut::GetShowName, &TOVNumericOut::SetShowName);
    // Output row. According to the description, output "#5" with the entry 12,3 sends "#5F12,3;".
    TEEEAusgangUAuswahl::Add(&TOVElement::GetSource, &TOVElement::SetSource, &TOVNumericOut::GetShowSource,
                             &TOVNumericOut::SetShowSource);
    TEEEZeichenUAuswahl::Add(RS(sovunit), RS(sovshow), &TOVNumericOut::GetUnit, &TOVNumericOut::SetUnit,
                             &TOVNumericOut::GetShowUnit, &TOVNumericOut::SetShowUnit);
    TEEELinie::Add();
    AddPositionRow();
    AddSizeRow();
    TEEELinie::Add();
    // The integer-only switch has no side caption, because an empty text is passed.
    TEEEAuswahlFeld::Add(RS(snumonatval), {}, &TOVNumericOut::GetIntOnly, &TOVNumericOut::SetIntOnly);
    TEEEAuswahlFeld::Add(RS(sovanimation), RS(sovshow), &TOVAnimElement::GetShowAnim,
                         &TOVAnimElement::SetShowAnim);
    TEEELinie::Add();
    TEEEFont::Add(RS(sovfont), &TOVNumericOut::GetFont, &TOVNumericOut::SetFont);
    AddBackColorRow();
    AddFrameColorRow();
    AddFrameWidthRow();
    AddDescription(100, RS(snumodescr));
    EndPage();
}
