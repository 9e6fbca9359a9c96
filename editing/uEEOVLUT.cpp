/*
 * Builds the lookup table's page: a name row in NameRowColor, position and size, the table file
 * chooser, the interpolation and hide-in-run switches, and a description. A sub-page holding an
 * array viewer of the table's status line and its x and y values is built after the main rows. It
 * is then hung on the values sub-lister row, which opens it.
 */
#include "editing/uEEOVLUT.h"

#include "instruments/uOVLUT.h"

using namespace uovelementbasis;

namespace {

const TResourceString sluttitel{"uovlut.sluttitel", "Lookup-Tabelle"};
const TResourceString slutfile{"uovlut.slutfile", "Tabellendatei"};
const TResourceString slutwerte{"uovlut.slutwerte", "Tabellenwerte"};
const TResourceString slutzwischenwert{"uovlut.slutzwischenwert", "Zwischenwerte"};
const TResourceString slutinterpolier{"uovlut.slutinterpolier", "linear interpolieren"};
const TResourceString slutonrun{"uovlut.slutonrun", "Beim Ausführen"};
const TResourceString sluthide{"uovlut.sluthide", "ausblenden"};
const TResourceString slutdescr{
    "uovlut.slutdescr",
    "Die Tabelle wird als Datei mit Name und Pfad angegeben. Sie hat zwei Spalten, getrennt durch ein "
    "Leerzeichen oder TAB: in der ersten Spalte die x-Werte in aufsteigender Reihenfolge, in der zweiten "
    "die zugehörigen y-Werte.\r\n"
    "Die Tabelle wird unter ihrem Namen wie eine Funktion mit x als Argument aufgerufen und liefert y.\r\n"
    "Bsp: Name \"kennlinie\", Eingang eines Instruments \"kennlinie(#1)\".\r\n"
    "Ohne Interpolation wird x auf den nächstkleineren Tabellenwert abgerundet; mit linearer Interpolation "
    "wird zwischen den benachbarten Zeilen gerechnet."};

} // namespace

void TEELUT::Build() {
    BeginPage();
    AddTitleRow(RS(sluttitel));
    TEEELinie::Add();
    // According to the description, the table is called by this name like a function, for example
    // "kennlinie(#1)". The colour marks the row for that role.
    AddNameRow(&TOVLUT::GetShowDenom, &TOVLUT::SetShowDenom)->SetRowColor(NameRowColor);
    TEEELinie::Add();
    AddPositionRow();
    AddSizeRow();
    TEEELinie::Add();
    TEEEDateiOeffnen::Add(RS(slutfile), &TOVLUT::GetFileName, &TOVLUT::SetFileName);
    // Kept so that its SubListing can be pointed at the sub-page once that page has been built.
    TEEESubLister* values = TEEESubLister::Add(RS(slutwerte));
    TEEELinie::Add();
    TEEEAuswahlFeld::Add(RS(slutzwischenwert), RS(slutinterpolier), &TOVLUT::GetInterpolate,
                         &TOVLUT::SetInterpolate);
    TEEELinie::Add();
    TEEEAuswahlFeld::Add(RS(slutonrun), RS(sluthide), &TOVElement::HideInRun, &TOVElement::HideInRun);
    // The description covers the file format: two columns separated by a space or TAB, with x
    // ascending. Without interpolation, x rounds down to the next smaller table value.
    AddDescription(320, RS(slutdescr));

    // Rows added between BeginSubPage and EndSubPage go to valuesPage and not to the main page.
    BeginSubPage(valuesPage);
    TEEEArrayViewer::Add(&TOVLUT::StatusLine, &TOVLUT::XValues, &TOVLUT::YValues);
    EndSubPage();
    // The link is made after EndSubPage and before EndPage closes the main page.
    values->SubListing = valuesPage;
    EndPage();
}
