/*
 * Builds the numeric display's property page. It holds the name and input source rows with their
 * show options, the unit with its show switch, position and size, the decimal places and
 * fixed-decimal switch, the font, background and frame rows, and a description. There are no
 * hooks: each row reads and writes its property only through the getter and setter pair passed to
 * it.
 */
#include "editing/uEEOVNumericDisp.h"

#include "instruments/uOVNumericDisp.h"

using namespace uovelementbasis;

namespace {

const TResourceString snumititel{"uovnumericdisp.snumititel", "Numerische Digitalanzeige"};
const TResourceString snumidecimal{"uovnumericdisp.snumidecimal", "Nachkommastellen"};
const TResourceString snumifixeddecim{"uovnumericdisp.snumifixeddecim", "Feste Kommastellen"};
const TResourceString snumidescr{
    "uovnumericdisp.snumidescr",
    "Zeigt Zahlenwert numerisch an, der sich aus der in Eingang definierten Berechnungsvorschrift bestimmt. "
    "Eingangswerte müssen als Zahlenwert (\"F\") formatiert sein \r"
    "Bsp: Eingang \"#5+1\" führt mit Befehl \"#5F12,3;\" zur Anzeige \"13,3\""};

} // namespace

void TEENumericDisp::Build() {
    BeginPage();
    AddTitleRow(RS(snumititel));
    TEEELinie::Add();
    AddNameRow(&TOVNumericDisp::GetShowName, &TOVNumericDisp::SetShowName);
    TEEEEingangUAuswahl::Add(&TOVElement::GetSource, &TOVElement::SetSource, &TOVNumericDisp::GetShowSource,
                             &TOVNumericDisp::SetShowSource);
    // The unit row combines a text field with a show switch, each bound to its own getter and
    // setter pair.
    TEEEZeichenUAuswahl::Add(RS(sovunit), RS(sovshow), &TOVNumericDisp::GetUnit, &TOVNumericDisp::SetUnit,
                             &TOVNumericDisp::GetShowUnit, &TOVNumericDisp::SetShowUnit);
    TEEELinie::Add();
    AddPositionRow();
    AddSizeRow();
    TEEELinie::Add();
    TEEEIntFeld::Add(RS(snumidecimal), &TOVNumericDisp::GetDecimal, &TOVNumericDisp::SetDecimal);
    // An empty text is passed where other switches on these pages pass a caption such as the show
    // text.
    TEEEAuswahlFeld::Add(RS(snumifixeddecim), {}, &TOVNumericDisp::GetFixedDecimal,
                         &TOVNumericDisp::SetFixedDecimal);
    TEEELinie::Add();
    TEEEFont::Add(RS(sovfont), &TOVNumericDisp::GetFont, &TOVNumericDisp::SetFont);
    AddBackColorRow();
    AddFrameColorRow();
    AddFrameWidthRow();
    // According to the description, input "#5+1" with the command "#5F12,3;" displays 13,3.
    // Incoming values must be formatted as numbers (F).
    AddDescription(140, RS(snumidescr));
    EndPage();
}
