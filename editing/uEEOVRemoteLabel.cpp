/*
 * Builds the remote label's page. The name is edited in a plain text field with no show option,
 * and the source in a plain input row. The initial text is the page's other content row.
 */
#include "editing/uEEOVRemoteLabel.h"

#include "instruments/uOVRemoteLabel.h"

using namespace uovelementbasis;

namespace {

const TResourceString srlbltitel{"uovremotelabel.srlbltitel", "Fernanzeige"};
const TResourceString srlbldescr{
    "uovremotelabel.srlbldescr",
    "Zeigt Zeichenfolge (\"S\") an, die über den in Signaleingang definierten Kanal eingeht.\r\n"
    "Bsp: Mit Eingang \"#5\" erscheint die Anzeige \"Eins\" beim Befehl \"#5SEins;\""};

} // namespace

void TEERemoteLabel::Build() {
    BeginPage();
    AddTitleRow(RS(srlbltitel));
    TEEELinie::Add();
    TEEEZeichenfeld::Add(RS(sovname), &TOVElement::GetName, &TOVElement::SetName);
    // According to the description, this channel carries strings (S). With input "#5", the command
    // "#5SEins;" shows "Eins".
    TEEEEingang::Add(&TOVElement::GetSource, &TOVElement::SetSource);
    TEEELinie::Add();
    AddPositionRow();
    AddSizeRow();
    TEEELinie::Add();
    TEEEZeichenfeld::Add(RS(sovinitval), &TOVRemoteLabel::GetInitText, &TOVRemoteLabel::SetInitText);
    TEEELinie::Add();
    TEEEFont::Add(RS(sovfont), &TOVRemoteLabel::GetFont, &TOVRemoteLabel::SetFont);
    AddBackColorRow();
    AddFrameColorRow();
    AddFrameWidthRow();
    AddDescription(100, RS(srlbldescr));
    EndPage();
}
