/*
 * Builds the text sender's page: name and output channel rows with their show options, position
 * and size, an animation switch, the font, the element background, a separate colour for the text
 * field, frame colour and width, and a description.
 */
#include "editing/uEEOVStringSend.h"

#include "instruments/uOVStringSend.h"

using namespace uovelementbasis;

namespace {

const TResourceString sstrotitel{"uovstringsend.sstrotitel", "Zeichenausgabe"};
const TResourceString sstrocoltextback{"uovstringsend.sstrocoltextback", "Farbe Schriftfeld"};
const TResourceString sstrodescr{
    "uovstringsend.sstrodescr",
    "Sendet beliebige im Textfeld eingegebene Zeichenfolge an den in Signalausgang angegebenen Kanal.\r\n"
    "Bsp: Zeichenfolge \"Test12\" und Ausgang \"#5\" resultiert in Ausgabe \"#5STest12;\""};

} // namespace

void TEEStringSend::Build() {
    BeginPage();
    AddTitleRow(RS(sstrotitel));
    TEEELinie::Add();
    AddNameRow(&TOVStringSend::GetShowName, &TOVStringSend::SetShowName);
    // According to the description, the text "Test12" with output "#5" sends "#5STest12;".
    TEEEAusgangUAuswahl::Add(&TOVElement::GetSource, &TOVElement::SetSource, &TOVStringSend::GetShowSource,
                             &TOVStringSend::SetShowSource);
    TEEELinie::Add();
    AddPositionRow();
    AddSizeRow();
    TEEELinie::Add();
    TEEEAuswahlFeld::Add(RS(sovanimation), RS(sovshow), &TOVAnimElement::GetShowAnim,
                         &TOVAnimElement::SetShowAnim);
    TEEELinie::Add();
    TEEEFont::Add(RS(sovfont), &TOVStringSend::GetFont, &TOVStringSend::SetFont);
    AddBackColorRow();
    // This colour is for the text field alone and is separate from the element background set by
    // the row above.
    TEEEFarbe::Add(RS(sstrocoltextback), &TOVStringSend::GetEditBackColor, &TOVStringSend::SetEditBackColor);
    AddFrameColorRow();
    AddFrameWidthRow();
    AddDescription(120, RS(sstrodescr));
    EndPage();
}
