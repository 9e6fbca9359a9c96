#pragma once

#include "instruments/uOVElementBasis.h"
#include "persistence/uPersistent.h"

#include <QPointer>
#include <QScrollArea>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

class TEEEintrag;
class TEEListing;
class TEESubListing;
class TRibbonButton;

// The property panel: one page (TEEListing) per instrument kind and one for the sheet
// background, each a column of typed rows (editing/uEERows.h, editing/uEEDialogRows.h) bound to
// getters and setters of the element's class. One page serves every element of its kind: each
// accessor call goes to the element the panel shows (TPropertyEditor::CurrentElement).
//
// Writing the page of an instrument kind:
//
//   class TEELED : public TEEPage {                     // editing/uEEOVLED.h
//   public:
//       void Build() override;
//   private:
//       void ColorQtyChanged(TPersistent* element);
//       TEEEintrag* colorRows[11] = {};                 // rows that hooks show, hide or index
//   };
//
//   void TEELED::Build() {
//       BeginPage();                                    // first run creates, later runs re-bind
//       TEEETitelActive::Add(RS(sledtitel), &TOVElement::GetDisabled, &TOVElement::SetDisabled);
//       TEEELinie::Add();
//       TEEEIntPaar::Add(RS(sovpos), "X =", "Y =", &TOVElement::GetLeft, &TOVElement::SetLeft,
//                        &TOVElement::GetTop, &TOVElement::SetTop)->OnChange = &TEEOVControls::BoundsChanged;
//       TEEEIntFeld::Add(RS(sledcolqty), &TOVLed::GetColorQty, &TOVLed::SetColorQty)
//           ->SetHooks([this](TPersistent* e) { ColorQtyChanged(e); });   // AfterLoad and OnChange
//       for (int n = 1; n <= 10; ++n) {
//           colorRows[n] = TEEEFarbe::Add(..., &TOVLed::GetColor, &TOVLed::SetColor);
//           colorRows[n]->Indexed = true;               // CurrentItemIndex := n before each call
//           colorRows[n]->ItemIndex = n;
//           colorRows[n]->setVisible(n == 1);
//       }
//       EndPage();                                      // hides the page, lays it out
//   }
//
//   editing/uEditorPages.cpp:   static TEELED led; TEEOVControls::SetPage(TElementRecord::LED, &led);
//   the instrument's class:     TEEListing* EditorListing() override {
//                                   return EditingHooks().EditorListing(TElementRecord::LED); }
//
// Rules: Build makes the same Add calls in the same order on every run (re-binding takes the rows
// in order and keeps the accessors of the first run). Accessors are the instrument's member
// functions (TFLGetter/TFLSetter, as in the file sections); an Add takes them as
// &TClass::Getter, &TClass::Setter. Hooks are TEEHook: AfterLoad runs at the end of the row's
// load, OnChange after every finished edit of it. A hook that shows or hides rows ends with
// TPropertyEditor::LayoutCurrent(). Sub-pages come after the main page's last row:
//
//       auto* curveRow = TEEEEingColSub::Add(...);   curveRow->Indexed = true; curveRow->ItemIndex = 4;
//       ...                                          // the rest of the main page
//       BeginSubPage(curvePage);                     // TEESubListing* member; back to the main page
//       TEEEIndexTitel::Add("Einstellungen Kurve ");
//       ...                                          // the sub-page's rows, not indexed themselves
//       EndSubPage();
//       curveRow->SubListing = curvePage;            // several rows may share one sub-page
//
// A sub-page takes the item index of the row that opened it and applies it (CurrentItemIndex)
// before every load and store of its rows, so its rows edit that item whatever ran in between.
//
// Everything here runs on the main thread.

// A change hook of a row: runs with the element the panel shows.
using TEEHook = std::function<void(TPersistent* element)>;

// The class-level controller of the panel; its state is the panel's, one per program.
class TPropertyEditor {
public:
    // Start-up: the panel that pages are shown on (the main window's PanelProperties), hidden.
    static void Init(QWidget* panel);
    // Forgets every page (the page objects build anew); once at start-up, before any page.
    static void EEInit();

    // Page building (TEEPage does these for its builder).
    static void BeginRefresh(TEEListing* listing);
    static TEEEintrag* NextRow();
    static void BeginSubListing(TEESubListing* subListing);
    static void EndSubListing();
    // Whether Add re-binds existing rows (true) or creates them on BuildListing.
    static bool RebindMode();
    static TEEListing* BuildListing();

    // Shows the page for the element (an instrument, or a sheet's background), on its main page,
    // beside the element. guard is the object whose end ends the binding (default: the element
    // itself when it is a QObject).
    static void ShowListing(TEEListing* listing, TPersistent* element, QObject* guard = nullptr);
    // Stores a typed value that is not stored yet, then hides the panel.
    static void HidePanel();
    // Stores every typed value of the shown rows that is not stored yet.
    static void CommitPendingEdit();
    // The element is going away: the panel lets go of it without storing anything.
    static void ForgetElement(const TPersistent* element);
    // Every row of the shown main page loads again (while the panel is visible).
    static void RefreshAll();
    static void LayoutCurrent();
    // The arrow button of a sub-page row; from is that row (its item index goes to the sub-page).
    static void ShowSubListing(TEESubListing* subListing, const TEEEintrag* from = nullptr);
    static void BackClick();
    static void HideSubListings();
    // The back button's caption again, after a language switch.
    static void LangUpdate();
    // Left edge when the element is an instrument lying in the panel's room at the right.
    static void PlacePanel(TPersistent* element);

    static TEEListing* CurrentListing();
    static TEESubListing* CurrentSubListing();
    // The element shown; null when none or when it has gone.
    static TPersistent* CurrentElement();
    // The object whose end ends the binding of the shown page; null when none.
    static QObject* CurrentGuard();
    static QWidget* Panel();
    static bool PanelVisible();
    static QWidget* SubListingBar();
    static TRibbonButton* BackButton();
};

// A page: the rows in building order on a scroll box that covers the panel.
class TEEListing : public TPropertyEditor {
public:
    // A new, empty page, entered in the page list; the rows added next go on it.
    static TEEListing* Create();
    virtual ~TEEListing();
    TEEListing(const TEEListing&) = delete;
    TEEListing& operator=(const TEEListing&) = delete;

    QScrollArea* ScrollBox() const { return scrollBox; }
    // The widget the rows lie on.
    QWidget* Content() const { return content; }
    const std::vector<TEEEintrag*>& Rows() const { return rows; }
    std::vector<TEESubListing*> SubListings() const;

    // Stacks the rows that are not hidden from the top; hidden ones take no room.
    static void Layout(TEEListing* listing);
    // Every row from the third on (rows 0 and 1 are the title and its line).
    static void SetRowsEnabled(TEEListing* listing, bool enabled);
    // Every row loads from the element, in row order.
    void LoadRows(TPersistent* element);
    // Every row stores what was typed and not stored yet.
    void CommitRows();

protected:
    explicit TEEListing(bool subListing);

private:
    friend class TEEEintrag;
    friend class TEESubListing;

    QPointer<QScrollArea> scrollBox;
    QPointer<QWidget> content;
    std::vector<TEEEintrag*> rows;
    std::vector<std::unique_ptr<TEESubListing>> subListings;
    int rowTop = 0;
};

// A sub-page of a page: slides over it, above the shared bottom bar with "Zurück".
class TEESubListing : public TEEListing {
public:
    // Owned by parentListing; its back button returns to backListing (the main page or another
    // sub-page of it). The rows added next go on it.
    static TEESubListing* Create(TEEListing* parentListing, TEEListing* backListing);

    TEEListing* ParentListing = nullptr;
    TEEListing* BackListing = nullptr;
    // The sub-item it edits, taken from the indexed row that opened it.
    bool HasItem = false;
    std::int32_t ItemIndex = 0;

private:
    TEESubListing() : TEEListing(true) {}
};

// The bottom bar of the sub-pages: a framed panel.
class TFramePanel : public QWidget {
public:
    explicit TFramePanel(QWidget* parent);
    TColor Color = 0xE4E4E4;

protected:
    void paintEvent(QPaintEvent* event) override;
};

// The page object of one instrument kind (or of the sheet background).
class TEEPage {
public:
    virtual ~TEEPage() = default;
    // Adds the rows in page order; at start-up and after every language switch.
    virtual void Build() = 0;
    // Drops the listing and sub-page pointers, so that the next Build creates them anew.
    void Forget();

    TEEListing* Listing = nullptr;

protected:
    // First run: a new listing; later runs: the listing re-bound.
    void BeginPage();
    // After the last row of the main page: the sub-page (created into sub on the first run),
    // whose back button returns to back (the main page when null); Adds fill it until EndSubPage.
    void BeginSubPage(TEESubListing*& sub, TEEListing* back = nullptr);
    void EndSubPage();
    // Hides the page and lays out its listings.
    void EndPage();

private:
    std::vector<TEESubListing**> subSlots;
};

// The page table and the change hooks shared by the pages.
class TEEOVControls {
public:
    // Registers the page of an instrument kind; its Build runs in RebuildEditorPages.
    static void SetPage(TElementRecord kind, TEEPage* page);
    static TEEPage* Page(TElementRecord kind);
    // The kind's listing, null when it has no page.
    static TEEListing* ListingOf(TElementRecord kind);
    // Builds every registered page in the order of TElementRecord: creates them at start-up,
    // re-binds and re-captions them after a language switch.
    static void RebuildEditorPages();

    // Position and size rows: edit mode's selection frames follow the images.
    static void BoundsChanged(TPersistent* element);
    // One edit changes what other rows show: the page loads again.
    static void RefreshPage(TPersistent* element);
    static void RefreshFramesAndPage(TPersistent* element);
};
