/*
 * Keeps the property panel's whole state in one function-local TState and implements on it the
 * controller, the listings and sub-listings, the bottom bar, the page objects and the page table.
 * A page object builds in two modes. On its first run TEEListing::Create or TEESubListing::Create
 * sets buildListing and turns rebind mode off, so rows are created onto it. On later runs
 * BeginRefresh turns rebind mode on, and NextRow hands back the existing rows in order.
 * ShowListing binds a listing to an element and a guard, and CurrentElement drops the element once
 * a guard that was set has been destroyed. Pending edits are committed before every switch of
 * element, page or sub-page, and a resize filter keeps every scroll box and the bar laid over the
 * panel.
 */
#include "editing/uPropertyEditor.h"

#include "editing/uEEPictures.h"
#include "editing/uEERows.h"
#include "editing/uEEStrings.h"
#include "editing/uEditMode.h"
#include "workspace/uMain.h"
#include "workspace/uRibbonButton.h"
#include "workspace/uSheet.h"

#include <QApplication>
#include <QEvent>
#include <QPainter>
#include <QScrollArea>
#include <algorithm>

namespace {

constexpr TColor ListingColor = 0xF0F0F0;
constexpr TColor BarColor = 0xE4E4E4;
constexpr TColor FramePen = 0xB3ADAB;
// Used by PlacePanel as the width the panel covers at the window's right side.
constexpr int PanelWidth = 400;
// The sub-pages leave room for the bottom bar.
constexpr int BarRoom = 39;
// At y = panel height − BarRoom − 1 the bar ends on the panel's bottom edge and overlaps the
// sub-page's last pixel row; e.g. a 600-pixel panel gives sub-pages rows 0..560 and the bar rows
// 560..599.
constexpr int BarHeight = 40;

// Lays the listings and the bottom bar out over the panel whenever it changes size.
class TPanelFollower : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject*, QEvent* event) override;
};

// The panel's only state, shared by every static member. The listing pointers here own nothing:
// eeList owns the main listings, and each listing owns its sub-listings. The QPointer members
// become null when their widget is destroyed.
struct TState {
    QPointer<QWidget> panel;
    std::vector<std::unique_ptr<TEEListing>> eeList;
    TEEListing* currentListing = nullptr;
    TEESubListing* currentSubListing = nullptr;
    TPersistent* currentElement = nullptr;
    // guarded tells a guard that has been destroyed (guard null, guarded true) apart from a
    // binding that never had a guard.
    QPointer<QObject> guard;
    bool guarded = false;
    TEEListing* buildListing = nullptr;
    // Re-bind cursor: NextRow takes rows of rebindListing from rowCursor on. The saved pair below
    // holds one level, the main page's place while a sub-page is re-bound.
    bool rebindMode = false;
    TEEListing* rebindListing = nullptr;
    std::size_t rowCursor = 0;
    TEEListing* savedListing = nullptr;
    std::size_t savedCursor = 0;
    QPointer<TFramePanel> bar;
    QPointer<TRibbonButton> backButton;
    // Indexed by TElementRecord and filled by TEEOVControls::SetPage; null where a kind has no
    // page.
    TEEPage* pages[int(TElementRecord::Count)] = {};
};

TState& State() {
    static TState state;
    return state;
}

// Sub-listings stop BarRoom above the bottom to leave room for the bar. For example, a 400x600
// panel gives a main page 400x600 and a sub-page 400x561, and the height never goes below 0.
void PlaceScrollBox(TEEListing* listing) {
    QWidget* panel = State().panel;
    if (!panel || !listing->ScrollBox()) return;
    const bool sub = dynamic_cast<TEESubListing*>(listing) != nullptr;
    listing->ScrollBox()->setGeometry(0, 0, panel->width(),
                                      std::max(0, panel->height() - (sub ? BarRoom : 0)));
}

void PlaceAll() {
    TState& s = State();
    if (!s.panel) return;
    for (const auto& listing : s.eeList) {
        PlaceScrollBox(listing.get());
        for (TEESubListing* sub : listing->SubListings())
            PlaceScrollBox(sub);
    }
    if (s.bar)
        s.bar->setGeometry(0, std::max(0, s.panel->height() - BarRoom - 1), s.panel->width(), BarHeight);
}

// Returns false, so the resize still reaches the panel itself.
bool TPanelFollower::eventFilter(QObject*, QEvent* event) {
    if (event->type() == QEvent::Resize) PlaceAll();
    return false;
}

// The bar is created once, by the first sub-listing, and stays hidden until ShowSubListing. The
// click connection uses the button as context, so it ends with the button.
void CreateBar() {
    TState& s = State();
    if (s.bar || !s.panel) return;
    s.bar = new TFramePanel(s.panel);
    s.bar->Color = BarColor;
    s.backButton = new TRibbonButton(s.bar);
    s.backButton->setGeometry(5, 5, 100, 30);
    s.backButton->SetCaption(RS(upropertyeditor::seeback));
    s.backButton->SetTextLeft(32);
    s.backButton->SetPicture(ArrowLeftPicture());
    s.backButton->SetPicTop(3);
    QObject::connect(s.backButton, &TRibbonButton::OnClick, s.backButton,
                     [] { TPropertyEditor::BackClick(); });
    s.bar->hide();
    PlaceAll();
}

// BackClick uses this to tell whether the back target is another sub-page of the same page, in
// which case the bar stays, or the main page.
bool IsSubListingOf(const TEEListing* candidate, const TEEListing* parent) {
    if (!parent) return false;
    for (TEESubListing* sub : parent->SubListings())
        if (sub == candidate) return true;
    return false;
}

// Hides the panel. Keys it held go to the shown sheet, or else to the window itself: a focused
// control that is hidden hands the keys on along the window, to a push button on the sheet where
// Space presses it, or to none, and the sheet's keys (Delete, Ctrl+S) are lost.
void HideKeepingKeys(QWidget* panel) {
    const QWidget* focus = QApplication::focusWidget();
    if (focus && panel->isAncestorOf(focus)) {
        if (CurrentSheet && CurrentSheet->isVisible())
            CurrentSheet->setFocus(Qt::OtherFocusReason);
        else
            panel->window()->setFocus(Qt::OtherFocusReason);
    }
    panel->hide();
}

} // namespace

// Controller.

void TPropertyEditor::Init(QWidget* panel) {
    // The filter is parented to the panel, so it lives exactly as long as the panel.
    TState& s = State();
    s.panel = panel;
    if (!panel) return;
    panel->hide();
    panel->installEventFilter(new TPanelFollower(panel));
}

void TPropertyEditor::EEInit() {
    // Pages forget first, so their stored listing and sub-page pointers are null before
    // eeList.clear() destroys those objects. The scroll boxes are children of the panel, not of
    // the listings, so they are deleted here explicitly.
    TState& s = State();
    for (TEEPage* page : s.pages)
        if (page) page->Forget();
    for (const auto& listing : s.eeList) {
        for (TEESubListing* sub : listing->SubListings())
            delete sub->ScrollBox();
        delete listing->ScrollBox();
    }
    s.eeList.clear();
    s.currentListing = nullptr;
    s.currentSubListing = nullptr;
    s.currentElement = nullptr;
    s.guard = nullptr;
    s.guarded = false;
    s.buildListing = nullptr;
    s.rebindListing = nullptr;
    s.rebindMode = false;
    if (s.panel) s.panel->hide();
}

void TPropertyEditor::BeginRefresh(TEEListing* listing) {
    TState& s = State();
    s.rowCursor = 0;
    s.rebindMode = true;
    s.rebindListing = listing;
}

// Returns null once the listing's rows run out; with 5 rows, the sixth call gives null.
TEEEintrag* TPropertyEditor::NextRow() {
    TState& s = State();
    if (!s.rebindListing || s.rowCursor >= s.rebindListing->Rows().size()) return nullptr;
    return s.rebindListing->Rows()[s.rowCursor++];
}

void TPropertyEditor::BeginSubListing(TEESubListing* subListing) {
    TState& s = State();
    s.savedListing = s.rebindListing;
    s.savedCursor = s.rowCursor;
    s.rebindListing = subListing;
    s.rowCursor = 0;
}

void TPropertyEditor::EndSubListing() {
    TState& s = State();
    s.rebindListing = s.savedListing;
    s.rowCursor = s.savedCursor;
}

bool TPropertyEditor::RebindMode() {
    return State().rebindMode;
}

TEEListing* TPropertyEditor::BuildListing() {
    return State().buildListing;
}

// Commits before the element changes, so the typed value goes to the element it was typed for. The
// guard defaults to the element when that is a QObject, and guarded is set only when a guard
// exists. Whether or not the page changed, it opens on the main page with no sub-page shown.
// LoadRows runs before Layout because load hooks may show or hide rows.
void TPropertyEditor::ShowListing(TEEListing* listing, TPersistent* element, QObject* guard) {
    TState& s = State();
    if (!listing || !s.panel) return;
    // An edit in progress belongs to the element shown so far.
    CommitPendingEdit();
    PlacePanel(element);
    s.panel->show();
    s.panel->raise();
    s.currentElement = element;
    s.guard = guard ? guard : dynamic_cast<QObject*>(element);
    s.guarded = !s.guard.isNull();
    if (listing != s.currentListing) {
        if (s.currentListing && s.currentListing->ScrollBox()) s.currentListing->ScrollBox()->hide();
        HideSubListings();
    }
    s.currentListing = listing;
    HideSubListings();
    listing->LoadRows(element);
    TEEListing::Layout(listing);
    if (listing->ScrollBox()) listing->ScrollBox()->show();
}

void TPropertyEditor::HidePanel() {
    TState& s = State();
    // Nothing is committed when the panel is already hidden or was never set up.
    if (!s.panel || s.panel->isHidden()) return;
    CommitPendingEdit();
    HideKeepingKeys(s.panel);
}

void TPropertyEditor::CommitPendingEdit() {
    TState& s = State();
    // Going through CurrentElement skips the commit when the guarded element is gone. Only
    // sub-pages whose scroll box is shown commit.
    if (!s.currentListing || !CurrentElement()) return;
    s.currentListing->CommitRows();
    for (TEESubListing* sub : s.currentListing->SubListings())
        if (sub->ScrollBox() && !sub->ScrollBox()->isHidden()) sub->CommitRows();
}

void TPropertyEditor::ForgetElement(const TPersistent* element) {
    TState& s = State();
    // Compared by address only. Nothing is stored, since the element is going away.
    if (!element || s.currentElement != element) return;
    s.currentElement = nullptr;
    s.guard = nullptr;
    s.guarded = false;
    if (s.panel) HideKeepingKeys(s.panel);
}

void TPropertyEditor::RefreshAll() {
    TState& s = State();
    // Only the main page's rows reload, and only while the panel shows a live element.
    if (!s.panel || s.panel->isHidden() || !s.currentListing || !CurrentElement()) return;
    s.currentListing->LoadRows(CurrentElement());
}

void TPropertyEditor::LayoutCurrent() {
    TState& s = State();
    if (s.currentListing) TEEListing::Layout(s.currentListing);
    if (s.currentSubListing) TEEListing::Layout(s.currentSubListing);
}

// The item index comes from the opening row when that row is indexed. Otherwise it comes from the
// sub-page the row lies on, when that one has an item. For example, a curve row with ItemIndex 4
// gives the sub-page item 4, and a plain row on that sub-page that opens a further sub-page passes
// 4 on. The bar must exist, which TEESubListing::Create ensures. Focus goes to the back button.
void TPropertyEditor::ShowSubListing(TEESubListing* subListing, const TEEEintrag* from) {
    TState& s = State();
    if (!subListing || !s.bar) return;
    CommitPendingEdit();
    if (from && from->Indexed) {
        subListing->HasItem = true;
        subListing->ItemIndex = from->ItemIndex;
    } else if (const auto* outer = from ? dynamic_cast<const TEESubListing*>(from->Listing) : nullptr;
               outer && outer->HasItem) {
        subListing->HasItem = true;
        subListing->ItemIndex = outer->ItemIndex;
    } else {
        subListing->HasItem = false;
    }
    s.currentSubListing = subListing;
    subListing->LoadRows(CurrentElement());
    TEEListing::Layout(subListing);
    if (subListing->ScrollBox()) {
        subListing->ScrollBox()->show();
        subListing->ScrollBox()->raise();
    }
    s.bar->show();
    s.bar->raise();
    s.backButton->setFocus();
}

// When the back target is a sub-page of the same parent, that sub-page becomes current and the bar
// stays; otherwise the bar hides and the main page is current. RefreshAll then reloads the main
// page so it shows what the sub-page changed.
void TPropertyEditor::BackClick() {
    TState& s = State();
    TEESubListing* sub = s.currentSubListing;
    if (!sub) return;
    CommitPendingEdit();
    if (sub->ScrollBox()) sub->ScrollBox()->hide();
    if (IsSubListingOf(sub->BackListing, sub->ParentListing)) {
        s.currentSubListing = static_cast<TEESubListing*>(sub->BackListing);
    } else {
        if (s.bar) s.bar->hide();
        s.currentSubListing = nullptr;
    }
    RefreshAll();
}

void TPropertyEditor::HideSubListings() {
    TState& s = State();
    if (s.currentListing)
        for (TEESubListing* sub : s.currentListing->SubListings())
            if (sub->ScrollBox()) sub->ScrollBox()->hide();
    if (s.bar) s.bar->hide();
    s.currentSubListing = nullptr;
}

void TPropertyEditor::LangUpdate() {
    if (TRibbonButton* back = State().backButton) back->SetCaption(RS(upropertyeditor::seeback));
}

// Only for the main window's properties panel. With a client width of 1200, an instrument at left
// 900 and width 100 has its right edge 1000 > 800 and its left ≥ 401, so the panel goes left. One
// at left 300 keeps the panel on the right.
void TPropertyEditor::PlacePanel(TPersistent* element) {
    TState& s = State();
    if (!MainForm || s.panel != MainForm->PanelProperties) return;
    const int clientWidth = MainForm->centralWidget()->width();
    bool left = false;
    if (const auto* instrument = dynamic_cast<const TOVElement*>(element))
        left = instrument->GetLeft() >= PanelWidth + 1 &&
               instrument->GetLeft() + instrument->GetWidth() > clientWidth - PanelWidth;
    MainForm->PlacePanelProperties(left);
}

QObject* TPropertyEditor::CurrentGuard() {
    return State().guard.data();
}

TEEListing* TPropertyEditor::CurrentListing() {
    return State().currentListing;
}

TEESubListing* TPropertyEditor::CurrentSubListing() {
    return State().currentSubListing;
}

// The element is dropped lazily here, on the first read after its guard was destroyed.
TPersistent* TPropertyEditor::CurrentElement() {
    TState& s = State();
    if (s.guarded && s.guard.isNull()) {
        s.currentElement = nullptr;
        s.guarded = false;
    }
    return s.currentElement;
}

QWidget* TPropertyEditor::Panel() {
    return State().panel;
}

bool TPropertyEditor::PanelVisible() {
    const TState& s = State();
    return s.panel && !s.panel->isHidden();
}

QWidget* TPropertyEditor::SubListingBar() {
    return State().bar;
}

TRibbonButton* TPropertyEditor::BackButton() {
    return State().backButton;
}

// Listings.

TEEListing::TEEListing(bool) {
    // Init must run before any page is built. The palette goes on the scroll area, its content and
    // its viewport so the listing color fills all three. The content has width RowWidth and height
    // 0 until Layout, and the box stays hidden until ShowListing.
    QWidget* panel = State().panel;
    if (!panel) qFatal("property page created before the property panel");
    scrollBox = new QScrollArea(panel);
    scrollBox->setFrameShape(QFrame::NoFrame);
    scrollBox->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scrollBox->setFocusPolicy(Qt::ClickFocus);
    QPalette p = scrollBox->palette();
    p.setColor(QPalette::Window, ToQColor(ListingColor));
    scrollBox->setPalette(p);
    scrollBox->setAutoFillBackground(true);
    content = new QWidget;
    content->setPalette(p);
    content->resize(TEEEintrag::RowWidth, 0);
    scrollBox->setWidget(content);
    scrollBox->viewport()->setAutoFillBackground(true);
    scrollBox->viewport()->setPalette(p);
    scrollBox->hide();
}

TEEListing::~TEEListing() = default;

// eeList owns the listing. Setting buildListing and clearing rebind mode makes the following Adds
// create rows on it.
TEEListing* TEEListing::Create() {
    TState& s = State();
    auto* listing = new TEEListing(false);
    s.eeList.emplace_back(listing);
    s.buildListing = listing;
    s.rebindMode = false;
    PlaceScrollBox(listing);
    return listing;
}

// Raw pointers only; the listing keeps ownership.
std::vector<TEESubListing*> TEEListing::SubListings() const {
    std::vector<TEESubListing*> subs;
    subs.reserve(subListings.size());
    for (const auto& sub : subListings)
        subs.push_back(sub.get());
    return subs;
}

// Rows with heights 30, 2 and 25 where the middle one is hidden get tops 0 and 30, and the content
// height becomes 55.
void TEEListing::Layout(TEEListing* listing) {
    if (!listing) return;
    int top = 0;
    for (TEEEintrag* row : listing->rows) {
        if (row->isHidden()) continue;
        row->move(0, top);
        top += row->height();
    }
    if (listing->content) listing->content->resize(TEEEintrag::RowWidth, top);
}

void TEEListing::SetRowsEnabled(TEEListing* listing, bool enabled) {
    if (!listing) return;
    for (std::size_t i = 2; i < listing->rows.size(); ++i)
        // A help text never takes focus or clicks.
        if (!dynamic_cast<TEEEBeschreibung*>(listing->rows[i])) listing->rows[i]->setEnabled(enabled);
}

void TEEListing::LoadRows(TPersistent* element) {
    for (TEEEintrag* row : rows)
        row->Load(element);
}

void TEEListing::CommitRows() {
    for (TEEEintrag* row : rows)
        row->CommitPending();
}

// A null backListing returns to the parent. The sub-listing is owned by parentListing's
// subListings only when a parent is given.
TEESubListing* TEESubListing::Create(TEEListing* parentListing, TEEListing* backListing) {
    TState& s = State();
    auto* sub = new TEESubListing;
    sub->ParentListing = parentListing;
    sub->BackListing = backListing ? backListing : parentListing;
    if (parentListing) parentListing->subListings.emplace_back(sub);
    CreateBar();
    s.buildListing = sub;
    s.rebindMode = false;
    PlaceScrollBox(sub);
    return sub;
}

// The bottom bar.

TFramePanel::TFramePanel(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_OpaquePaintEvent);
}

// An outer frame in FramePen, then a white closed line one pixel inside it. fillRect covers the
// whole widget, which the opaque-paint attribute relies on.
void TFramePanel::paintEvent(QPaintEvent*) {
    const int w = width();
    const int h = height();
    QPainter p(this);
    p.fillRect(rect(), ToQColor(Color));
    p.setPen(ToQColor(FramePen));
    p.drawRect(0, 0, w - 1, h - 1);
    p.setPen(ToQColor(clWhite));
    const QPoint inner[] = {{1, 1}, {1, h - 2}, {w - 2, h - 2}, {w - 2, 1}, {1, 1}};
    p.drawPolyline(inner, 5);
}

// Page objects.

void TEEPage::Forget() {
    // subSlots point at the page's own TEESubListing* members. Nulling them makes the next
    // BeginSubPage create the sub-page again.
    Listing = nullptr;
    for (TEESubListing** slot : subSlots)
        *slot = nullptr;
    subSlots.clear();
}

void TEEPage::BeginPage() {
    if (!Listing)
        Listing = TEEListing::Create();
    else
        TPropertyEditor::BeginRefresh(Listing);
}

// The slot is recorded only on the creating run, so Forget can null it later. On later runs the
// re-bind cursor starts at the sub-page's first row.
void TEEPage::BeginSubPage(TEESubListing*& sub, TEEListing* back) {
    if (!sub) {
        sub = TEESubListing::Create(Listing, back ? back : Listing);
        subSlots.push_back(&sub);
    } else {
        TPropertyEditor::BeginRefresh(sub);
    }
    TPropertyEditor::BeginSubListing(sub);
}

void TEEPage::EndSubPage() {
    TPropertyEditor::EndSubListing();
}

void TEEPage::EndPage() {
    // Every listing of the page is laid out once all its rows exist.
    if (!Listing) return;
    if (Listing->ScrollBox()) Listing->ScrollBox()->hide();
    TEEListing::Layout(Listing);
    for (TEESubListing* sub : Listing->SubListings())
        TEEListing::Layout(sub);
}

// Page table and shared hooks.

void TEEOVControls::SetPage(TElementRecord kind, TEEPage* page) {
    const int index = int(kind);
    // Kinds outside 0..Count−1 are ignored; Page returns null for them.
    if (index >= 0 && index < int(TElementRecord::Count)) State().pages[index] = page;
}

TEEPage* TEEOVControls::Page(TElementRecord kind) {
    const int index = int(kind);
    return index >= 0 && index < int(TElementRecord::Count) ? State().pages[index] : nullptr;
}

TEEListing* TEEOVControls::ListingOf(TElementRecord kind) {
    TEEPage* page = Page(kind);
    return page ? page->Listing : nullptr;
}

// Entries without a page are skipped.
void TEEOVControls::RebuildEditorPages() {
    for (TEEPage* page : State().pages)
        if (page) page->Build();
}

// These hooks ignore their argument and act on the panel's current element and page.
void TEEOVControls::BoundsChanged(TPersistent*) {
    RedrawSelectionFrames();
}

void TEEOVControls::RefreshPage(TPersistent*) {
    TPropertyEditor::RefreshAll();
}

void TEEOVControls::RefreshFramesAndPage(TPersistent*) {
    RedrawSelectionFrames();
    TPropertyEditor::RefreshAll();
}
