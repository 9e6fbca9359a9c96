/*
 * Builds the console instrument's property page as a fixed list of rows bound to TOVConsole and
 * TOVElement getters and setters. No row has a hook, and the page keeps no state of its own. The
 * rows run from name and input through position and size to the line buffer and the numbering and
 * timestamp options. The separator, font and colour rows follow, then the frame rows and the
 * description.
 */
#include "editing/uEEOVConsole.h"

#include "instruments/uOVConsole.h"

using namespace uovelementbasis;

namespace {

const TResourceString skonstitel{"uovconsole.skonstitel", "Konsoleninstrument"};
const TResourceString ckonszeilenpuffer{"uovconsole.ckonszeilenpuffer", "Zeilenpuffer"};
const TResourceString skonsnummerier{"uovconsole.skonsnummerier", "Nummerierung"};
const TResourceString skonszeitstemp{"uovconsole.skonszeitstemp", "Zeitstempel"};
const TResourceString skonstimemode{"uovconsole.skonstimemode", "Zeitformat"};
const TResourceString skonstimerelative{"uovconsole.skonstimerelative", "Sekunden, relativ"};
const TResourceString skonstimedatetime{"uovconsole.skonstimedatetime", "Datum und Uhrzeit"};
const TResourceString skonstimetime{"uovconsole.skonstimetime", "Uhrzeit"};
const TResourceString skonstrennzeichen{"uovconsole.skonstrennzeichen", "Trennzeichen"};
const TResourceString skonstagcolor{"uovconsole.skonstagcolor", "Schriftfarbe 2"};
const TResourceString skonsdescr{
    "uovconsole.skonsdescr",
    "Listet eingehende Texte und Zahlenwerte untereinander auf. Nummerierung und Zeitstempel werden in "
    "\"Schriftfarbe 2\" dargestellt.\r\n"
    "Das Trennzeichen steht zwischen Nummerierung, Zeitstempel und Text (Vorgabe: ein Leerzeichen)."};

} // namespace

void TEEConsole::Build() {
    BeginPage();
    AddTitleRow(RS(skonstitel));
    TEEELinie::Add();
    // Binds GetShowName and SetShowName, where the other pages bind a ShowDenom pair.
    AddNameRow(&TOVConsole::GetShowName, &TOVConsole::SetShowName);
    TEEEEingangUAuswahl::Add(&TOVElement::GetSource, &TOVElement::SetSource, &TOVConsole::GetShowSource,
                             &TOVConsole::SetShowSource);
    TEEELinie::Add();
    AddPositionRow();
    AddSizeRow();
    TEEELinie::Add();
    // The line buffer is an integer field for the greatest number of lines.
    TEEEIntFeld::Add(RS(ckonszeilenpuffer), &TOVConsole::GetMaxLineQty, &TOVConsole::SetMaxLineQty);
    TEEELinie::Add();
    TEEEAuswahlFeld::Add(RS(skonsnummerier), RS(sovshow), &TOVConsole::GetOrdinal, &TOVConsole::SetOrdinal);
    TEEEAuswahlFeld::Add(RS(skonszeitstemp), RS(sovshow), &TOVConsole::GetTimestamp,
                         &TOVConsole::SetTimestamp);
    // Three entries: relative seconds, date and time, and time alone; the box reads and writes the
    // choice through GetTimeMode and SetTimeMode.
    TEEEAuswahlbox::Add(RS(skonstimemode), {RS(skonstimerelative), RS(skonstimedatetime), RS(skonstimetime)},
                        &TOVConsole::GetTimeMode, &TOVConsole::SetTimeMode);
    // A free text field; the description gives a single space as its default.
    TEEEZeichenfeld::Add(RS(skonstrennzeichen), &TOVConsole::GetSeparator, &TOVConsole::SetSeparator);
    TEEELinie::Add();
    TEEEFont::Add(RS(sovfont), &TOVConsole::GetFont, &TOVConsole::SetFont);
    // The description says this second font colour is the one used for the numbering and the
    // timestamp.
    TEEEFarbe::Add(RS(skonstagcolor), &TOVConsole::GetTagColor, &TOVConsole::SetTagColor);
    TEEEFarbe::Add(RS(sovbackcol), &TOVConsole::GetBoxColor, &TOVConsole::SetBoxColor);
    AddFrameColorRow();
    AddFrameWidthRow();
    // 160 is this page's description height.
    AddDescription(160, RS(skonsdescr));
    EndPage();
}
