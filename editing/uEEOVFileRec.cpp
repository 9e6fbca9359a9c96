/*
 * Builds the file recorder's property page. The first source row binds channel 1 through
 * TOVElement::GetSource. The loop adds indexed rows for channels 2..MaxChannels, stores them in
 * channelRows and hides them at first. The channel count row's hooks call ChannelQtyChanged, which
 * shows the rows up to the count and lays out the page again. The remaining rows bind the file
 * name, the recording options, file access, the file format and hiding at run time.
 */
#include "editing/uEEOVFileRec.h"

using namespace uovelementbasis;

namespace {

const TResourceString srectitel{"uovfilerec.srectitel", "Dateirekorder"};
const TResourceString srecchqty{"uovfilerec.srecchqty", "Anzahl Kanäle"};
const TResourceString srecinputs{"uovfilerec.srecinputs", "Eingang Spalte"};
const TResourceString srecfilename{"uovfilerec.srecfilename", "Dateiname"};
const TResourceString srecnummerier{"uovfilerec.srecnummerier", "Nummerierung"};
const TResourceString srecaufzeich{"uovfilerec.srecaufzeich", "Aufzeichnen"};
const TResourceString sreczeitstemp{"uovfilerec.sreczeitstemp", "Zeitstempel"};
const TResourceString srectimemode{"uovfilerec.srectimemode", "Zeitformat"};
const TResourceString srectimerelative{"uovfilerec.srectimerelative", "Sekunden, relativ"};
const TResourceString srectimedatetime{"uovfilerec.srectimedatetime", "Datum und Uhrzeit"};
const TResourceString srectimetime{"uovfilerec.srectimetime", "Uhrzeit"};
const TResourceString srecfileaccess{"uovfilerec.srecfileaccess", "Dateizugriff"};
const TResourceString srecbuffered{"uovfilerec.srecbuffered", "gepuffert"};
const TResourceString srecfiletype{"uovfilerec.srecfiletype", "Dateiformat"};
const TResourceString sreccsv{"uovfilerec.sreccsv", "csv-kompatibel"};
const TResourceString sreconrun{"uovfilerec.sreconrun", "Beim Ausführen"};
const TResourceString srechide{"uovfilerec.srechide", "ausblenden"};
const TResourceString srecdescr{
    "uovfilerec.srecdescr",
    "Schreibt eingehende Zahlenwerte und Texte in eine Datei, auf Wunsch mit laufender Nummer und "
    "Zeitstempel. Jeder Wert des ersten Eingangs ergibt eine Zeile mit den aktuellen Werten aller "
    "Eingänge.\r\n"
    "Nach dem Öffnen des Projekts und nach \"Werte löschen\" wird die Datei beim nächsten Verbinden "
    "überschrieben, bei jedem weiteren Verbinden wird angehängt.\r\n"
    "Gepuffert bleibt die Datei während der Verbindung geöffnet; ungepuffert wird sie nach jedem "
    "Schreiben geschlossen, so dass andere Programme sie mitlesen können.\r\n"
    "csv-kompatibel trennt die Spalten mit \";\" statt mit einem Leerzeichen und beginnt die Datei mit "
    "der Zeile \"sep=;\", so dass eine Tabellenkalkulation sie direkt öffnet."};

} // namespace

void TEEFileRec::Build() {
    BeginPage();
    AddTitleRow(RS(srectitel));
    TEEELinie::Add();
    AddNameRow(&TOVFileRec::GetShowDenom, &TOVFileRec::SetShowDenom);
    TEEELinie::Add();
    // SetHooks hands the channel count to ChannelQtyChanged.
    TEEEIntFeld::Add(RS(srecchqty), &TOVFileRec::GetChannelQty, &TOVFileRec::SetChannelQty)
        ->SetHooks([this](TPersistent* element) { ChannelQtyChanged(element); });
    // Channel 1 is the element's own source, with a show check box; this row is never hidden.
    TEEEEingangUAuswahl::Add(&TOVElement::GetSource, &TOVElement::SetSource, &TOVFileRec::GetShowSource,
                             &TOVFileRec::SetShowSource);
    // Starts at 2 because channel 1 is the row above. channelRows is sized MaxChannels + 1 so that
    // index n fits, which leaves slots 0 and 1 unused.
    for (int n = 2; n <= TOVFileRec::MaxChannels; ++n) {
        TEEEEingang* row = TEEEEingang::Add(&TOVFileRec::GetChannelSource, &TOVFileRec::SetChannelSource);
        // For n = 3 the caption becomes the column text, a space and "3".
        row->SetCaption(RS(srecinputs) + ' ' + QString::number(n));
        // Indexed with ItemIndex n, so this row is the one for channel n.
        row->Indexed = true;
        row->ItemIndex = n;
        // Hidden whether or not in rebind mode; only ChannelQtyChanged shows it.
        row->hide();
        channelRows[n] = row;
    }
    TEEELinie::Add();
    AddPositionRow();
    AddSizeRow();
    TEEELinie::Add();
    TEEEDateiauswahl::Add(RS(srecfilename), &TOVFileRec::GetFile, &TOVFileRec::SetFile);
    TEEELinie::Add();
    TEEEAuswahlFeld::Add(RS(srecnummerier), RS(srecaufzeich), &TOVFileRec::GetOrdinal,
                         &TOVFileRec::SetOrdinal);
    TEEEAuswahlFeld::Add(RS(sreczeitstemp), RS(srecaufzeich), &TOVFileRec::GetTimestamp,
                         &TOVFileRec::SetTimestamp);
    TEEEAuswahlbox::Add(RS(srectimemode), {RS(srectimerelative), RS(srectimedatetime), RS(srectimetime)},
                        &TOVFileRec::GetTimeMode, &TOVFileRec::SetTimeMode);
    TEEELinie::Add();
    TEEEAuswahlFeld::Add(RS(srecfileaccess), RS(srecbuffered), &TOVFileRec::GetWriteBuffered,
                         &TOVFileRec::SetWriteBuffered);
    TEEELinie::Add();
    TEEEAuswahlFeld::Add(RS(srecfiletype), RS(sreccsv), &TOVFileRec::GetCsvFile, &TOVFileRec::SetCsvFile);
    TEEELinie::Add();
    // The same HideInRun name is passed as both getter and setter, as on the other pages; each
    // parameter's type picks the fitting overload.
    TEEEAuswahlFeld::Add(RS(sreconrun), RS(srechide), &TOVElement::HideInRun, &TOVElement::HideInRun);
    // 320 gives room for the four paragraphs of the description.
    AddDescription(320, RS(srecdescr));
    EndPage();
}

void TEEFileRec::ChannelQtyChanged(TPersistent* element) {
    const auto* recorder = dynamic_cast<TOVFileRec*>(element);
    // A non-recorder element counts as one channel, which hides rows 2..MaxChannels; a count of 4
    // shows rows 2 to 4.
    const int count = recorder ? recorder->GetChannelQty() : 1;
    for (int n = 2; n <= TOVFileRec::MaxChannels; ++n)
        channelRows[n]->setVisible(n <= count);
    // Runs after the loop so the page is laid out with the final set of visible rows.
    TPropertyEditor::LayoutCurrent();
}
