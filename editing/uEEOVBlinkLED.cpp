/*
 * Builds the blink LED's property page as a fixed sequence of rows, each bound to a TOVBlinkLED
 * (B) or TOVElement getter and setter. The page keeps no state of its own. Only the light colour
 * row has a hook, which refreshes the whole page after a change.
 */
#include "editing/uEEOVBlinkLED.h"

#include "instruments/uOVBlinkLED.h"

using namespace uovelementbasis;

namespace {

const TResourceString sbledtitel{"uovblinkled.sbledtitel", "Blink-LED"};
const TResourceString sblednachtcol{"uovblinkled.sblednachtcol", "Nachtfarbe"};
const TResourceString sbledleuchtcol{"uovblinkled.sbledleuchtcol", "LeuchtFarbe"};
const TResourceString sbledeindauer{"uovblinkled.sbledeindauer", "Einschaltdauer/Sek."};
const TResourceString sbleddescr{
    "uovblinkled.sbleddescr",
    "Blink-LED. Löst immer dann ein Blinkvorgang mit eingestellter Leuchtdauer aus, wenn ein Wert größer 0 "
    "eingeht. Die Pausenzeit ist mindestens so lange wie die Leuchtdauer. Der erste während einem aktiven "
    "Blinkvorgang eingehende Wert wird gespeichert und löst sofort nach der Pausenzeit ein neues Blinken "
    "aus. So wird ein gleichmäßiges Blinken erreicht, wenn viele Befehle schnell hintereinander eingehen."};

} // namespace

void TEEBlinkLED::Build() {
    using B = TOVBlinkLED;
    BeginPage();
    AddTitleRow(RS(sbledtitel));
    TEEELinie::Add();
    AddNameRow(&B::GetShowDenom, &B::SetShowDenom);
    TEEEEingangUAuswahl::Add(&TOVElement::GetSource, &TOVElement::SetSource, &B::GetShowSource,
                             &B::SetShowSource);
    TEEELinie::Add();
    AddPositionRow();
    AddSizeRow();
    TEEELinie::Add();
    // The "(=0)" and "(=1)" suffixes are appended to the translated caption as plain literals, so
    // they read the same in every language.
    TEEEFarbe::Add(RS(sblednachtcol) + QStringLiteral("  (=0)"), &B::GetLedOffColor, &B::SetLedOffColor);
    // A new light colour brings a night colour derived from it, which the row above shows at once.
    TEEEFarbe::Add(RS(sbledleuchtcol) + QStringLiteral(" (=1)"), &B::GetLedColor, &B::SetLedColor)->OnChange =
        &TEEOVControls::RefreshPage;
    TEEELinie::Add();
    // A real field, so the on time can take fractions of a second.
    TEEERealFeld::Add(RS(sbledeindauer), &B::GetOnTime, &B::SetOnTime);
    TEEELinie::Add();
    TEEEFont::Add(RS(sovfont), &B::GetFont, &B::SetFont);
    AddFrameColorRow();
    AddFrameWidthRow();
    // 180 is this page's description height; each page passes its own, the beeper for example 240.
    AddDescription(180, RS(sbleddescr));
    EndPage();
}
