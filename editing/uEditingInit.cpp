/*
 * Installs the edit mode's links to the rest of the program: the instruments reach editing through
 * a TEditingLink, and the sheets, the project commands, the language switch and the channel table
 * get lambdas that forward to the edit panels, the selection and the property editor. InitEditMode
 * has to run before any of those hooks fire, because several of them use EditMode without a null
 * check. Across a language switch, keptPage holds the shown page between the hook that runs before
 * the switch and the one that runs after it.
 */
#include "editing/uEditingInit.h"

#include "editing/uCopyPaste.h"
#include "editing/uEESheetBckgnd.h"
#include "editing/uEditMode.h"
#include "editing/uEditorPages.h"
#include "editing/uPropertyEditor.h"
#include "instruments/uElementHooks.h"
#include "instruments/uOVElementBasis.h"
#include "persistence/uProjectHooks.h"
#include "workspace/uChannelTable.h"
#include "workspace/uLangUpdate.h"
#include "workspace/uMain.h"
#include "workspace/uRibbonButton.h"
#include "workspace/uRunSheet.h"
#include "workspace/uSheet.h"
#include "workspace/uSheetSelect.h"

#include <QPointer>
#include <utility>

namespace {

// What the instruments ask of editing.
class TEditingLink : public TEditingHooks {
public:
    // With no current sheet no image is made and null is returned. Otherwise the image goes on the
    // current sheet's panel, which Of creates the first time it is asked for.
    QWidget* CreateEditImage(TOVElement* element) override {
        if (!CurrentSheet) return nullptr;
        return new TEditComp(TEditPanel::Of(CurrentSheet), element);
    }
    // The dynamic_cast turns a null image, or a widget that is not a TEditComp, into a no-op.
    void RefreshEditImage(QWidget* image, TOVElement*) override {
        if (auto* comp = dynamic_cast<TEditComp*>(image)) comp->UpdateImage();
    }
    bool EditModeActive() override { return EditMode && EditMode->Active; }
    void RebuildEditorPages() override { RebuildEditingTexts(); }
    TEEListing* EditorListing(TElementRecord kind) override { return TEEOVControls::ListingOf(kind); }
};

void RefreshCurrentSheetImages() {
    if (CurrentSheet) TEditPanel::Of(CurrentSheet)->RefreshImages();
}

// The page shown when a language switch began: after it, the same page shows again, re-captioned,
// for the same element; a value typed but not stored is stored before anything changes.
struct TKeptPage {
    TEEListing* Listing = nullptr;
    TPersistent* Element = nullptr;
    QPointer<QObject> Guard;
    bool Guarded = false;
};

TKeptPage keptPage;

// keptPage is reset first, so a switch made while no page shows leaves nothing for ShowKeptPage to
// reopen. The pending edit is committed before the visibility check, so it is stored even when the
// panel is hidden.
void KeepPageAcrossSwitch() {
    keptPage = {};
    TPropertyEditor::CommitPendingEdit();
    if (!TPropertyEditor::PanelVisible() || !TPropertyEditor::CurrentElement()) return;
    keptPage.Listing = TPropertyEditor::CurrentListing();
    keptPage.Element = TPropertyEditor::CurrentElement();
    keptPage.Guard = TPropertyEditor::CurrentGuard();
    // Guarded records whether there was a guard at all. After the switch, a guard that has since
    // gone null (its object destroyed) can then be told apart from a page that never had one.
    keptPage.Guarded = !keptPage.Guard.isNull();
}

void ShowKeptPage() {
    // std::exchange empties keptPage, so one kept page is shown at most once.
    const TKeptPage kept = std::exchange(keptPage, {});
    if (!kept.Listing || (kept.Guarded && kept.Guard.isNull())) return;
    TPropertyEditor::ShowListing(kept.Listing, kept.Element, kept.Guard);
}

} // namespace

// TEditMode::Init comes first: the SetActive and language hooks dereference EditMode.
void InitEditMode(TRunSheet* runSheet) {
    static TEditingLink link;
    TEditMode::Init(runSheet);
    InstallEditingHooks(&link);
    TSheet::EditHooks.SetActive = [](bool on) { EditMode->SetActive(on); };
    TSheet::EditHooks.RefreshImages = [](TSheet& sheet) { TEditPanel::Of(&sheet)->RefreshImages(); };
    // The property panel and the selection belong to the sheet being left, so both go before the
    // change.
    TSheet::EditHooks.BeforeSheetChange = [] {
        TPropertyEditor::HidePanel();
        ClearSelection();
    };
    ProjectHooks.HidePropertyPanel = [] { TPropertyEditor::HidePanel(); };
    ProjectHooks.CommitPropertyEdit = [] { TPropertyEditor::CommitPendingEdit(); };
    ProjectHooks.ClearSelection = [] { ClearSelection(); };
    ProjectHooks.ShowEditPanel = [] { RefreshCurrentSheetImages(); };
    TLanguage::SetPropertyPanelHooks(KeepPageAcrossSwitch, ShowKeptPage);
    TLanguage::AddHook([] {
        if (EditMode) EditMode->Popup.LangUpdate();
        // Instruments may show texts of the language. The switch ends before anything paints, so
        // the pictures drawn next show the new texts.
        for (TSheet* sheet : SheetList.Items)
            for (TEditComp* image : TEditPanel::Of(sheet)->Images)
                image->UpdateImage();
    });
    // Outside edit mode a selection from the channel table is ignored. Otherwise it replaces the
    // whole selection rather than adding to it.
    TChannelTable::SelectInstruments = [](const std::vector<TOVElement*>& instruments) {
        if (!EditMode || !EditMode->Active) return;
        ClearSelection();
        for (TOVElement* instrument : instruments)
            SelectElement(instrument);
    };
}

// A second call keeps the existing object.
void CreateCopyPaste() {
    if (!CopyPaste) CopyPaste = new TCopyPaste;
}

void InitPropertyPanel(TMainForm& form) {
    TPropertyEditor::Init(form.PanelProperties);
    TPropertyEditor::EEInit();
    RegisterEditorPages();
    SheetBackgroundPage.Build();

    form.ButtonDelete->setEnabled(true);
    QObject::connect(form.ButtonDelete, &TRibbonButton::OnClick, &form, [] { DeleteSelected(); });
    form.ButtonHintergrund->setEnabled(true);
    // The channel table and the property panel are hidden before the sheet-background page opens
    // for the current sheet.
    QObject::connect(form.ButtonHintergrund, &TRibbonButton::OnClick, &form, [] {
        ModeHooks().HideChannelTable();
        TPropertyEditor::HidePanel();
        TEESheetBckgnd::ShowFor(CurrentSheet);
    });
}

// The panel hides first so no page shows while its texts are rebuilt. The background page is
// rebuilt only if it was built once already (its Listing is set).
void RebuildEditingTexts() {
    TPropertyEditor::HidePanel();
    if (SheetBackgroundPage.Listing) SheetBackgroundPage.Build();
    TEEOVControls::RebuildEditorPages();
    TPropertyEditor::LangUpdate();
}
