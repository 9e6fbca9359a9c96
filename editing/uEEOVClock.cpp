/*
 * Builds the clocked output's property page. The name, value and output rows share one hook that
 * shows the new height through sizeRow, and the show-value row calls ShowNewHeight as well.
 * sizeRow is assigned after those hooks are made, so it must be set before any of them fires.
 * ShowValueLoaded shows the decimals rows only while the clock's value is shown; the show-value
 * row calls it both after loading and on a change.
 */
#include "editing/uEEOVClock.h"

#include "instruments/uOVClock.h"

using namespace uovelementbasis;

namespace {

const TResourceString sclktitel{"uovclock.sclktitel", "Getaktete Ausgabe"};
const TResourceString sclkvalue{"uovclock.sclkvalue", "Wert"};
const TResourceString sclkcycle{"uovclock.sclkcycle", "Takt in Sekunden"};
const TResourceString sclkoutvalue{"uovclock.sclkoutvalue", "Ausgabewert"};
const TResourceString sclkdecimal{"uovclock.sclkdecimal", "Nachkommastellen"};
const TResourceString sclkfixeddecim{"uovclock.sclkfixeddecim", "Feste Kommastellen"};
const TResourceString sclkonrun{"uovclock.sclkonrun", "Beim Ausführen"};
const TResourceString sclkhide{"uovclock.sclkhide", "ausblenden"};
const TResourceString sclkdescr{
    "uovclock.sclkdescr",
    "Sendet zyklisch einen Zahlenwert an den angegebenen Ausgang; der Takt wird in Sekunden angegeben. Der "
    "Wert "
    "kann eine Konstante oder eine Formel sein und wird im Moment des Sendens berechnet.\r\n"
    "Bsp: Wert \"time()\" sendet die aktuelle Uhrzeit."};

} // namespace

void TEEClock::Build() {
    BeginPage();
    AddTitleRow(RS(sclktitel));
    TEEELinie::Add();
    // The clock's height follows what it shows.
    const TEEHook heightChanged = [this](TPersistent* element) { ShowNewHeight(sizeRow, element); };
    // The same hook object is copied into the OnChange of three rows; it reads sizeRow at call
    // time, not when it is captured.
    AddNameRow(&TOVClock::GetShowDenom, &TOVClock::SetShowDenom)->OnChange = heightChanged;
    TEEEEingangUAuswahl* valueRow =
        TEEEEingangUAuswahl::Add(&TOVClock::GetInSource, &TOVClock::SetInSource, &TOVClock::GetShowInSource,
                                 &TOVClock::SetShowInSource);
    // The input row's captions are replaced so it reads as the clock's value, with a show check
    // box.
    valueRow->SetCaption(RS(sclkvalue));
    valueRow->SetCheckCaption(RS(sovshow));
    valueRow->OnChange = heightChanged;
    TEEEAusgangUAuswahl::Add(&TOVClock::GetOutSource, &TOVClock::SetOutSource, &TOVClock::GetShowOutSource,
                             &TOVClock::SetShowOutSource)
        ->OnChange = heightChanged;
    TEEELinie::Add();
    AddPositionRow();
    sizeRow = AddSizeRowOwnHeight();
    TEEELinie::Add();
    TEEERealFeld::Add(RS(sclkcycle), &TOVClock::GetInterval, &TOVClock::SetInterval);
    TEEELinie::Add();
    TEEEAuswahlFeld* showValue =
        TEEEAuswahlFeld::Add(RS(sclkoutvalue), RS(sovshow), &TOVClock::GetShowValue, &TOVClock::SetShowValue);
    // After a load only the decimals rows are set; the height is left as it is.
    showValue->AfterLoad = [this](TPersistent* element) { ShowValueLoaded(element); };
    // On a user change the decimals rows follow first, then the size row shows the new height.
    showValue->OnChange = [this](TPersistent* element) {
        ShowValueLoaded(element);
        ShowNewHeight(sizeRow, element);
    };
    // Kept so ShowValueLoaded can show or hide these two rows together.
    decimalsRow = TEEEIntFeld::Add(RS(sclkdecimal), &TOVClock::GetDecimals, &TOVClock::SetDecimals);
    fixedDecimalsRow = TEEEAuswahlFeld::Add(RS(sclkfixeddecim), {}, &TOVClock::GetFixedDecimals,
                                            &TOVClock::SetFixedDecimals);
    TEEELinie::Add();
    TEEEAuswahlFeld::Add(RS(sclkonrun), RS(sclkhide), &TOVElement::HideInRun, &TOVElement::HideInRun);
    TEEEAuswahlFeld::Add(RS(sovanimation), RS(sovshow), &TOVAnimElement::GetShowAnim,
                         &TOVAnimElement::SetShowAnim);
    AddDescription(180, RS(sclkdescr));
    EndPage();
}

void TEEClock::ShowValueLoaded(TPersistent* element) {
    const auto* clock = dynamic_cast<TOVClock*>(element);
    // A failed cast (element not a clock) hides the rows, just as an unchecked show value does.
    const bool shown = clock && clock->GetShowValue();
    decimalsRow->setVisible(shown);
    fixedDecimalsRow->setVisible(shown);
    TPropertyEditor::LayoutCurrent();
}
