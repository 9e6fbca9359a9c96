/*
 * Builds the property page for the forwarding element: a title, the name row, input and output
 * source rows, position and size, the hide-in-run and animation switches, and a description. The
 * size row is kept in sizeRow so the name row's change hook can show the new height there.
 */
#include "editing/uEEOVInOut.h"

#include "instruments/uOVInOut.h"

using namespace uovelementbasis;

namespace {

const TResourceString siotitel{"uovinout.siotitel", "Eingabe/Ausgabe"};
const TResourceString sioonrun{"uovinout.sioonrun", "Beim Ausführen"};
const TResourceString siohide{"uovinout.siohide", "ausblenden"};
const TResourceString siodescr{
    "uovinout.siodescr",
    "Eingehende Werte werden nach der in Eingang definierten Berechnungsvorschrift berechnet und sofort an "
    "den "
    "Ausgang weitergegeben. So lassen sich Berechnungen von der Gegenstelle aus anstoßen oder Werte von "
    "einer "
    "Schnittstelle zur nächsten weiterleiten. Ohne Ausgang wird der Eingang trotzdem berechnet."};

} // namespace

void TEEInOut::Build() {
    BeginPage();
    AddTitleRow(RS(siotitel));
    TEEELinie::Add();
    // The name's show check box changes the element's height.
    AddNameRow(&TOVInOut::GetShowDenom, &TOVInOut::SetShowDenom)->OnChange = [this](TPersistent* element) {
        ShowNewHeight(sizeRow, element);
    };
    TEEEEingang::Add(&TOVInOut::GetInSource, &TOVInOut::SetInSource);
    TEEEAusgang::Add(&TOVInOut::GetOutSource, &TOVInOut::SetOutSource);
    TEEELinie::Add();
    AddPositionRow();
    // The name row's hook only captures this and reads sizeRow when it fires, so the row must be
    // stored here before any change reaches that hook.
    sizeRow = AddSizeRowOwnHeight();
    TEEELinie::Add();
    // HideInRun is passed as both the getter and the setter, so that one member serves for reading
    // and for writing.
    TEEEAuswahlFeld::Add(RS(sioonrun), RS(siohide), &TOVElement::HideInRun, &TOVElement::HideInRun);
    TEEEAuswahlFeld::Add(RS(sovsendanim), RS(sovshow), &TOVInOut::GetShowAnim, &TOVInOut::SetShowAnim);
    AddDescription(160, RS(siodescr));
    EndPage();
}
