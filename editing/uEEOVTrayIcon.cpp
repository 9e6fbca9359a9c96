/*
 * Builds the property page of a tray icon instrument and keeps two of its rows in step with the
 * element shown. Build adds the rows in a fixed order and keeps the click output row and every
 * icon file row in members. TrayModeChanged hides the output row while tray mode is on.
 * IconQtyChanged shows as many icon file rows as the icon count asks for. Both run after a load
 * and after each edit of their row. Picture rows get a slot lookup, so a file that could not be
 * read is reported right after the edit.
 */
#include "editing/uEEOVTrayIcon.h"

#include "editing/uEEPictureRows.h"
#include "instruments/uOVTrayIcon.h"

using namespace uovelementbasis;

namespace {

const TResourceString straytitel{"uovtrayicon.straytitel", "Taskleistensymbol"};
const TResourceString strayausgangklick{"uovtrayicon.strayausgangklick", "Ausgang (Klick)"};
const TResourceString straytraymodus{"uovtrayicon.straytraymodus", "Tray-Modus"};
const TResourceString strayofflineiconfile{"uovtrayicon.strayofflineiconfile", "Offlinesymbol"};
const TResourceString strayiconqty{"uovtrayicon.strayiconqty", "Anzahl Symbole"};
const TResourceString strayiconfile{"uovtrayicon.strayiconfile", "Symboldatei"};
const TResourceString straydescr{
    "uovtrayicon.straydescr",
    "Taskleistensymbol. Im verbundenen Zustand ein Symbol statisch oder umschaltbar über den Eingang bei "
    "mehreren hinterlegten Symbolen. Das erste Symbol wird mit Index 0 ausgewählt. Im unverbundenen Zustand "
    "wird das \"OfflineSymbol\" angezeigt. Als Symbole sollten png-Dateien verwendet werden, Transparenz ist "
    "zulässig. Klicks auf das Taskleistensymbol können über den Ausgang gesendet werden (jeweils Wert 1). Im "
    "Tray-Modus versteckt sich Orvelan bei Klicks außerhalb des Fensters und öffnet sich bei Klick auf das "
    "Symbol. Der Tray-Modus braucht einen Desktop mit Infobereich (System Tray)."};

// Yields null when the element is not a tray icon, so every helper below falls back instead of
// dereferencing.
const TOVTrayIcon* TrayIconOf(TPersistent* element) {
    return dynamic_cast<TOVTrayIcon*>(element);
}

// Captures n by value, so each icon row gets a lookup bound to its own icon index. The slot is
// looked up again on every call, for whatever element is shown at that moment.
TPictureSlotOf IconSlot(int n) {
    return [n](TPersistent* element) -> const TPictureSlot* {
        const TOVTrayIcon* icon = TrayIconOf(element);
        return icon ? &icon->IconSlot(n) : nullptr;
    };
}

const TPictureSlot* OfflineSlot(TPersistent* element) {
    const TOVTrayIcon* icon = TrayIconOf(element);
    return icon ? &icon->OfflineSlot() : nullptr;
}

} // namespace

void TEETrayIcon::Build() {
    BeginPage();
    AddTitleRow(RS(straytitel));
    TEEELinie::Add();
    AddNameRow(&TOVTrayIcon::GetShowDenom, &TOVTrayIcon::SetShowDenom);
    TEEEEingangUAuswahl::Add(&TOVElement::GetSource, &TOVElement::SetSource, &TOVTrayIcon::GetShowSource,
                             &TOVTrayIcon::SetShowSource);
    // Kept in a member so TrayModeChanged can hide it. The caption set next replaces the output
    // caption that Add gives the row.
    clickOutputRow = TEEEAusgang::Add(&TOVTrayIcon::GetOutSource, &TOVTrayIcon::SetOutSource);
    clickOutputRow->SetCaption(RS(strayausgangklick));
    TEEELinie::Add();
    TEEEAuswahlFeld* trayModeRow = TEEEAuswahlFeld::Add(RS(straytraymodus), RS(sovaktiv),
                                                        &TOVTrayIcon::GetTrayMode, &TOVTrayIcon::SetTrayMode);
    trayModeRow->AfterLoad = [this](TPersistent* element) { TrayModeChanged(element); };
    // The setter may refuse (another tray icon holds tray mode, or the desktop has no tray): the
    // page loads again, so that the box shows what the instrument has.
    trayModeRow->OnChange = [this](TPersistent* element) {
        TPropertyEditor::RefreshAll();
        TrayModeChanged(element);
    };
    TEEELinie::Add();
    AddPositionRow();
    AddSizeRow();
    TEEELinie::Add();
    AddPictureRow(RS(strayofflineiconfile), &TOVTrayIcon::GetOfflineIconFile,
                  &TOVTrayIcon::SetOfflineIconFile, &OfflineSlot, &TEEOVControls::BoundsChanged);
    TEEELinie::Add();
    // SetHooks puts the same hook in AfterLoad and OnChange, so the visible icon rows follow the
    // count both when an element is shown and when the count is edited.
    TEEEIntFeld::Add(RS(strayiconqty), &TOVTrayIcon::GetPicQty, &TOVTrayIcon::SetPicQty)
        ->SetHooks([this](TPersistent* element) { IconQtyChanged(element); });
    // Every possible icon row is built at once, and only the first starts visible. Indexed with
    // ItemIndex n makes SelectItem point TFileLoad::CurrentItemIndex at n, so one getter and
    // setter pair serves each icon.
    for (int n = 0; n < TOVTrayIcon::MaxIcons; ++n) {
        TEEEintrag* row =
            AddPictureRow(RS(strayiconfile) + " (=" + QString::number(n) + ")", &TOVTrayIcon::GetIconFile,
                          &TOVTrayIcon::SetIconFile, IconSlot(n), &TEEOVControls::BoundsChanged);
        row->Indexed = true;
        row->ItemIndex = n;
        row->setVisible(n == 0);
        iconFileRows[n] = row;
    }
    AddDescription(260, RS(straydescr));
    EndPage();
}

void TEETrayIcon::TrayModeChanged(TPersistent* element) {
    const TOVTrayIcon* icon = TrayIconOf(element);
    // In tray mode a click brings the window back and sends nothing.
    clickOutputRow->setVisible(!icon || !icon->GetTrayMode());
    TPropertyEditor::LayoutCurrent();
}

void TEETrayIcon::IconQtyChanged(TPersistent* element) {
    const TOVTrayIcon* icon = TrayIconOf(element);
    // Without a tray icon element the count is taken as 1, so only the first row shows. With a
    // count of 3, rows 0, 1 and 2 show and the rest are hidden.
    const int count = icon ? icon->GetPicQty() : 1;
    // Starts at 1, so row 0 stays visible whatever the count, even 0.
    for (int n = 1; n < TOVTrayIcon::MaxIcons; ++n)
        iconFileRows[n]->setVisible(n < count);
    TPropertyEditor::LayoutCurrent();
}
