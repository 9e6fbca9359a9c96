/*
 * Builds the beeper's property page row by row between BeginPage and EndPage, binding each row to
 * a TOVBeep or TOVElement getter and setter. Two rows are kept in fields for hooks to use later.
 * sizeRow lets the name row's change hook show the new height. onTimeRow is shown or hidden by
 * ModeChanged, which the mode box's hooks call.
 */
#include "editing/uEEOVBeep.h"

#include "instruments/uOVBeep.h"

using namespace uovelementbasis;

namespace {

// Each resource string pairs a lookup key with the default text that RS turns into a caption.
const TResourceString sbeeptitel{"uovbeep.sbeeptitel", "Signalton"};
const TResourceString sbeepdauerton{"uovbeep.sbeepdauerton", "Dauerton"};
const TResourceString sbeepintervton{"uovbeep.sbeepintervton", "Intervallton"};
const TResourceString sbeepimpulston{"uovbeep.sbeepimpulston", "Einzelimpuls"};
const TResourceString sbeepeindauer{"uovbeep.sbeepeindauer", "Signaldauer (Sek)"};
const TResourceString sbeepfreq{"uovbeep.sbeepfreq", "Tonfrequenz (Hz)"};
const TResourceString sbeeponrun{"uovbeep.sbeeponrun", "Beim Ausführen"};
const TResourceString sbeephide{"uovbeep.sbeephide", "ausblenden"};
const TResourceString sbeepanim{"uovbeep.sbeepanim", "Tonausgabe"};
const TResourceString sbeepdescr{
    "uovbeep.sbeepdescr",
    "Tongeber mit einstellbarer Tonfrequenz.\r\n"
    "Dauerton: ein Eingangswert größer 0 startet den Ton, ein Wert von 0 oder kleiner beendet ihn.\r\n"
    "Intervallton: wie Dauerton, der Ton wird jedoch im Takt der Signaldauer unterbrochen.\r\n"
    "Einzelimpuls: jeder Eingangswert größer 0 gibt einen Tonimpuls von der Länge der Signaldauer."};

} // namespace

void TEEBeep::Build() {
    BeginPage();
    AddTitleRow(RS(sbeeptitel));
    TEEELinie::Add();
    // The name's show check box changes the beeper's height.
    AddNameRow(&TOVBeep::GetShowDenom, &TOVBeep::SetShowDenom)->OnChange = [this](TPersistent* element) {
        ShowNewHeight(sizeRow, element);
    };
    TEEEEingang::Add(&TOVElement::GetSource, &TOVElement::SetSource);
    TEEELinie::Add();
    AddPositionRow();
    // The name row's hook reads sizeRow only when it fires, not when it is made, so assigning it
    // here, after the hook was set, still reaches the right row.
    sizeRow = AddSizeRowOwnHeight();
    TEEELinie::Add();
    // The three entries are continuous tone, interval tone and single pulse; the hooks hand every
    // mode change to ModeChanged.
    TEEEAuswahlbox::Add(RS(sovmodus), {RS(sbeepdauerton), RS(sbeepintervton), RS(sbeepimpulston)},
                        &TOVBeep::GetMode, &TOVBeep::SetMode)
        ->SetHooks([this](TPersistent* element) { ModeChanged(element); });
    TEEELinie::Add();
    // Kept so ModeChanged can hide the on time while the tone is continuous.
    onTimeRow = TEEERealFeld::Add(RS(sbeepeindauer), &TOVBeep::GetOnTime, &TOVBeep::SetOnTime);
    TEEEIntFeld::Add(RS(sbeepfreq), &TOVBeep::GetFrequency, &TOVBeep::SetFrequency);
    TEEELinie::Add();
    TEEEAuswahlFeld::Add(RS(sbeeponrun), RS(sbeephide), &TOVElement::HideInRun, &TOVElement::HideInRun);
    TEEEAuswahlFeld::Add(RS(sbeepanim), RS(sovshow), &TOVBeep::GetShowAnim, &TOVBeep::SetShowAnim);
    AddDescription(240, RS(sbeepdescr));
    EndPage();
}

void TEEBeep::ModeChanged(TPersistent* element) {
    const auto* beeper = dynamic_cast<TOVBeep*>(element);
    // Both the interval tone and the single pulse use the on time as their length, so only
    // bmContinuous hides the row; a cast that fails (element not a TOVBeep) hides it as well.
    onTimeRow->setVisible(beeper && beeper->GetMode() != TOVBeep::bmContinuous);
    // Runs after the visibility change so the current page is laid out with the changed set of
    // rows.
    TPropertyEditor::LayoutCurrent();
}
