/*
 * Builds the sheet-background property page from its rows, in order, and keeps the page's size
 * pair in step with the picture mode. Build lists the rows through the row classes' Add functions
 * between BeginPage and EndPage. The mode row and the size row both run UpdateSizeRow after a load
 * and after a change. The picture-file row runs it only after a change. ShowFor binds the page's
 * listing to one sheet's background.
 */
#include "editing/uEESheetBckgnd.h"

#include "editing/uEERowEdit.h"
#include "persistence/uMessageSink.h"
#include "workspace/uSheet.h"
#include "workspace/uSheetBckgnd.h"

using namespace uovelementbasis;

TEESheetBckgnd SheetBackgroundPage;

namespace {

const TResourceString ssbktitel{"usheetbckgnd.ssbktitel", "Blatthintergrund"};
const TResourceString ssbfarbe{"usheetbckgnd.ssbfarbe", "Farbe"};
const TResourceString ssbkmodus{"usheetbckgnd.ssbkmodus", "Bildmodus"};
const TResourceString ssbkmstretch{"usheetbckgnd.ssbkmstretch", "Strecken"};
const TResourceString ssbkmfixwidth{"usheetbckgnd.ssbkmfixwidth", "Feste Breite"};
const TResourceString ssbkmfixheight{"usheetbckgnd.ssbkmfixheight", "Feste Höhe"};
const TResourceString ssbkmorig{"usheetbckgnd.ssbkmorig", "Originalgröße"};
const TResourceString ssbkpicfile{"usheetbckgnd.ssbkpicfile", "Bilddatei"};
const TResourceString ssbkdescr{"usheetbckgnd.ssbkdescr",
                                "Hintergrundfarben und Hintergrundbild.\r\n"
                                "Die Einstellungen beziehen sich nur auf das aktuelle Blatt. Weitere Blätter "
                                "werden getrennt eingestellt."};

} // namespace

void TEESheetBckgnd::Build() {
    BeginPage();
    // Both hooks call back into the page that built the rows, so the size pair is redrawn
    // whichever of the two rows loads or stores.
    const TEEHook sizeRowFollows = [this](TPersistent* element) { UpdateSizeRow(element); };
    TEEETitel::Add(RS(ssbktitel));
    TEEELinie::Add();
    TEEEFarbe::Add(RS(ssbfarbe), &TSheetBckgnd::GetColor, &TSheetBckgnd::SetColor)->OnChange =
        [](TPersistent* element) {
            // The sheet's tab shows the new colour too.
            if (auto* background = dynamic_cast<TSheetBckgnd*>(element))
                background->SetTabColorFromSheet(background->GetColor());
        };
    TEEELinie::Add();
    TEEEAuswahlbox::Add(RS(ssbkmodus),
                        {RS(ssbkmstretch), RS(ssbkmfixwidth), RS(ssbkmfixheight), RS(ssbkmorig)},
                        &TSheetBckgnd::GetPicMode, &TSheetBckgnd::SetPicMode)
        ->SetHooks(sizeRowFollows);
    // Kept so that UpdateSizeRow can reach the two edits; the getters return the shown size, while
    // the setters set the picture size.
    SizeRow = TEEEIntPaar::Add(RS(sovsize), RS(sovwidth), RS(sovheight), &TSheetBckgnd::GetShownWidth,
                               &TSheetBckgnd::SetPicWidth, &TSheetBckgnd::GetShownHeight,
                               &TSheetBckgnd::SetPicHeight);
    SizeRow->SetHooks(sizeRowFollows);
    TEEEBildDatei::Add(RS(ssbkpicfile), &TSheetBckgnd::GetPicFile, &TSheetBckgnd::SetPicFile)->OnChange =
        [this](TPersistent* element) {
            UpdateSizeRow(element);
            // A picture left out for its size says why; other failures stay silent.
            const auto* background = dynamic_cast<const TSheetBckgnd*>(element);
            // Only a picture refused for its size gives a message, as the file name followed by
            // the load error.
            if (background && (background->OverBudget() || background->TooLarge()))
                MessageSink().ShowMessage(background->GetPicFile() + ": " + background->LoadError().Utf8());
        };
    TEEELinie::Add();
    TEEEBeschreibung::Add(80, RS(ssbkdescr));
    TEEELinie::Add();
    EndPage();
}

void TEESheetBckgnd::ShowFor(TSheet* sheet) {
    // A null sheet shows nothing; the element bound is the sheet's own background, not the sheet.
    if (sheet) TPropertyEditor::ShowListing(SheetBackgroundPage.Listing, &sheet->Background(), sheet);
}

void TEESheetBckgnd::UpdateSizeRow(TPersistent* element) {
    const auto* background = dynamic_cast<TSheetBckgnd*>(element);
    // Does nothing for any element that is not a sheet background, or before Build has set
    // SizeRow.
    if (!background || !SizeRow) return;
    const std::int32_t mode = background->GetPicMode();
    // Stretch enables both fields, fixed width only the width and fixed height only the height;
    // any other mode, such as original size, leaves both fields shown but disabled.
    const bool widthSet = mode == TSheetBckgnd::pmStretch || mode == TSheetBckgnd::pmFixWidth;
    const bool heightSet = mode == TSheetBckgnd::pmStretch || mode == TSheetBckgnd::pmFixHeight;
    SizeRow->Edit(0)->Show(QString::number(background->GetShownWidth()));
    SizeRow->Edit(1)->Show(QString::number(background->GetShownHeight()));
    SizeRow->Edit(0)->setEnabled(widthSet);
    SizeRow->Edit(1)->setEnabled(heightSet);
}
