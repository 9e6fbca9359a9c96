/*
 * Keeps the sheets of the run sheet: each is a scroll area whose client holds its instruments,
 * learns every child's reach through event filters on the client and its children, and resizes the
 * client on a deferred pass to cover the visible area and every reach. SheetList holds the sheets
 * in tab order and CurrentSheet the shown one; the tab row made by CreateSheetTabs adds, switches,
 * deletes and moves sheets through the static routines. Each sheet pairs its element list with a
 * set for lookups. A project load asks NextLoadSheet for each sheet section, which fills the start
 * sheet first and then adds tabs.
 */
#include "workspace/uSheet.h"

#include "instruments/uOVElementBasis.h"
#include "persistence/uFileLoader.h"
#include "platform/uAnchors.h"
#include "workspace/uSheetTabs.h"

#include <QApplication>
#include <QChildEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTimer>
#include <algorithm>

TPtrList<TSheet> SheetList;
TSheet* CurrentSheet = nullptr;
bool FirstLoadSheetPending = false;

namespace {

// The room below the sheets that the 20-pixel tab row takes.
constexpr int TabRowRoom = 21;

void PlaceOnRunSheet(TSheet* sheet, QWidget* runSheet) {
    // With a run sheet 400 high the sheet is 379 high, and the tab row placed by CreateSheetTabs
    // starts at 379.
    sheet->setGeometry(0, 0, runSheet->width(), runSheet->height() - TabRowRoom);
    SetAnchors(sheet, {.Left = true, .Top = true, .Right = true, .Bottom = true});
}

// The sheet's client: the parent of the instruments, painted with the sheet's background.
class TSheetClient : public QWidget {
public:
    explicit TSheetClient(TSheet& sheet) : sheet(sheet) { setAttribute(Qt::WA_OpaquePaintEvent); }

protected:
    void paintEvent(QPaintEvent* event) override {
        QPainter p(this);
        // Only the exposed part is filled, because the paint is marked opaque.
        p.fillRect(event->rect(), ToQColor(sheet.Background().GetColor()));
        const QImage& picture = sheet.Background().ScaledPicture();
        if (picture.isNull()) return;
        // At the top-left corner, cut at the client: no tiling, no centring.
        const QRect shown = QRect(0, 0, picture.width(), picture.height()) & event->rect();
        if (!shown.isEmpty()) p.drawImage(shown.topLeft(), picture, shown);
    }

private:
    TSheet& sheet;
};

// Without the instrument base's hook: the element is deleted when it is a direct child of
// the sheet's client. An instrument's QObject part starts at its own address (QWidget is its
// first base); anything else is left alone.
void FreeAsChild(TSheet* sheet, TOVElement* element) {
    for (QObject* child : sheet->Client()->children())
        if (static_cast<const void*>(child) == static_cast<const void*>(element)) {
            // Returns at once, because deleting the child changes the children list being walked.
            delete child;
            return;
        }
}

void SetTabColorOfCurrentSheet() {
    if (SheetTabs && CurrentSheet) SheetTabs->SetTabColor(CurrentSheet->Background().GetColor());
}

} // namespace

TSheet::TSheet(QWidget* owner)
    : QScrollArea(owner), client(new TSheetClient(*this)), background(std::make_unique<TSheetBckgnd>(this)) {
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(false);
    setWidget(client);
    client->setAutoFillBackground(false);
    // Through this filter the sheet sees children added and removed and the client's own resizes.
    client->installEventFilter(this);
    setFocusPolicy(Qt::ClickFocus);
    hide();
    SheetList.Add(this);
}

TSheet::~TSheet() {
    // Taken off first, so that the deletions below feed no more reaches into a sheet that is going
    // away.
    client->removeEventFilter(this);
    DeleteElements(this);
    // What is left goes now, while the sheet is still whole for anything that looks at it.
    for (QWidget* child : client->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        delete child;
    std::erase(SheetList.Items, this);
    if (CurrentSheet == this) CurrentSheet = nullptr;
}

QSize TSheet::ContentSize() const {
    return client->size();
}

void TSheet::SetOverlay(QWidget* layer) {
    overlay = layer;
    if (!layer) return;
    layer->setParent(client);
    layer->setGeometry(client->rect());
    // Were it a child before, its reach no longer counts.
    ChildChanged(layer);
}

void TSheet::resizeEvent(QResizeEvent* event) {
    QScrollArea::resizeEvent(event);
    // At once with the extent known, so that the client always covers the visible area.
    client->resize(viewport()->size().expandedTo(extent));
}

bool TSheet::eventFilter(QObject* watched, QEvent* event) {
    if (watched == client) {
        if (event->type() == QEvent::Resize && overlay) {
            overlay->setGeometry(client->rect());
        } else if (event->type() == QEvent::ChildAdded) {
            QObject* child = static_cast<QChildEvent*>(event)->child();
            if (child->isWidgetType()) {
                // Each new widget child gets the filter too, so its moves, resizes, shows and
                // hides reach ChildChanged.
                child->installEventFilter(this);
                ChildChanged(static_cast<QWidget*>(child));
            }
        } else if (event->type() == QEvent::ChildRemoved) {
            ChildLeft(static_cast<QChildEvent*>(event)->child());
        }
    } else if (watched->parent() == client && watched != overlay) {
        switch (event->type()) {
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Show:
        case QEvent::Hide:
            ChildChanged(static_cast<QWidget*>(watched));
            break;
        default:
            break;
        }
    }
    // Never consumes an event; the watched objects still receive it.
    return QScrollArea::eventFilter(watched, event);
}

QSize TSheet::ReachOf(const QWidget* child) const {
    if (child->isHidden() || child == overlay) return {0, 0};
    return {child->x() + child->width(), child->y() + child->height()};
}

void TSheet::ChildChanged(const QWidget* child) {
    const QSize now = ReachOf(child);
    // A child seen for the first time gets a 0×0 entry here, so its first change is a plain
    // growth.
    QSize& was = reaches[child];
    Reached(was, now);
    was = now;
}

void TSheet::ChildLeft(const QObject* child) {
    const auto it = reaches.find(child);
    if (it == reaches.end()) return;
    Reached(it->second, {0, 0});
    reaches.erase(it);
}

void TSheet::Reached(QSize was, QSize now) {
    // Only a child that held the extent and draws back can make it smaller.
    if ((was.width() >= extent.width() && now.width() < was.width()) ||
        (was.height() >= extent.height() && now.height() < was.height()))
        measureAgain = true;
    // The extent only grows here; it shrinks only in FitClient.
    extent = extent.expandedTo(now);
    ScheduleFit();
}

void TSheet::ScheduleFit() {
    // A fit already queued covers this change too.
    if (fitPending) return;
    fitPending = true;
    // The context object drops the call if the sheet is destroyed first.
    QTimer::singleShot(0, this, [this] { FitClient(); });
}

void TSheet::FitClient() {
    fitPending = false;
    if (measureAgain) {
        measureAgain = false;
        QSize size(0, 0);
        // The new extent is the largest reach in each direction over the kept children.
        for (const auto& [child, reach] : reaches)
            size = size.expandedTo(reach);
        extent = size;
    }
    client->resize(viewport()->size().expandedTo(extent));
}

int TSheet::Index() const {
    const auto& items = SheetList.Items;
    const auto it = std::find(items.begin(), items.end(), this);
    return it == items.end() ? -1 : int(it - items.begin());
}

void TSheet::AddElement(TOVElement* element) {
    // A null element or one already held is ignored, so the list has no duplicates.
    if (element && members.insert(element).second) elements.Add(element);
}

void TSheet::RemoveElement(TOVElement* element) {
    // Only an element the set held is taken out of the list.
    if (members.erase(element)) elements.Remove(element);
}

void TSheet::MoveElementToFront(TOVElement* element) {
    // An element not in the list stays out rather than being added.
    if (!elements.Remove(element)) return;
    elements.Add(element);
}

void TSheet::MoveElementToBack(TOVElement* element) {
    if (!elements.Remove(element)) return;
    // The start of the list is drawn first, so the element goes beneath all others.
    elements.Items.insert(elements.Items.begin(), element);
}

void TSheet::CreateStartSheet(QWidget* runSheet) {
    auto* sheet = new TSheet(runSheet);
    PlaceOnRunSheet(sheet, runSheet);
    sheet->show();
    CurrentSheet = sheet;
    FirstLoadSheetPending = true;
}

void TSheet::AddSheet() {
    // The run sheet is found as the first sheet's parent; with no sheets nothing is added. The new
    // sheet starts hidden and appends itself to SheetList.
    QWidget* runSheet = SheetList.Count() > 0 ? SheetList[0]->parentWidget() : nullptr;
    if (!runSheet) return;
    PlaceOnRunSheet(new TSheet(runSheet), runSheet);
}

void TSheet::SheetChange() {
    if (!SheetTabs) return;
    const int n = SheetTabs->Selected();
    // A selection outside SheetList changes nothing.
    if (n < 0 || n >= SheetList.Count()) return;
    if (EditHooks.BeforeSheetChange) EditHooks.BeforeSheetChange();
    if (CurrentSheet) CurrentSheet->HideKeepingKeys();
    CurrentSheet = SheetList[n];
    CurrentSheet->show();
    if (EditHooks.RefreshImages) EditHooks.RefreshImages(*CurrentSheet);
    SetTabColorOfCurrentSheet();
    FocusCurrent();
}

void TSheet::HideKeepingKeys() {
    QWidget* focus = QApplication::focusWidget();
    if (focus && (focus == this || isAncestorOf(focus)) && parentWidget())
        parentWidget()->setFocus(Qt::OtherFocusReason);
    hide();
}

void TSheet::FocusCurrent() {
    if (CurrentSheet && CurrentSheet->isVisible()) CurrentSheet->setFocus(Qt::OtherFocusReason);
}

void TSheet::SheetDelete(int index) {
    // The last remaining sheet is never deleted.
    if (index < 0 || index >= SheetList.Count() || SheetList.Count() < 2) return;
    // The destructor takes the sheet out of SheetList and clears CurrentSheet if it was the shown
    // one.
    delete SheetList[index];
    // The tab row shows a neighbour before it deletes; should the shown sheet still have
    // gone, the selected one takes its place.
    if (!CurrentSheet) {
        // With three sheets, deleting the last while tab 2 is selected leaves two sheets, and the
        // clamp turns 2 into 1.
        const int n = SheetTabs ? std::clamp(SheetTabs->Selected(), 0, SheetList.Count() - 1) : 0;
        CurrentSheet = SheetList[n];
        CurrentSheet->show();
    }
}

void TSheet::MoveSheet(int from, int to) {
    const int count = SheetList.Count();
    if (from < 0 || to < 0 || from >= count || to >= count) return;
    // Only the two entries change places: with from 0 and to 2, [A,B,C] becomes [C,B,A].
    std::swap(SheetList.Items[std::size_t(from)], SheetList.Items[std::size_t(to)]);
}

void TSheet::DeleteElements(TSheet* sheet) {
    if (!sheet) return;
    // Freeing a host takes its attached elements along, and each leaves the list as it
    // goes; the copy keeps the walk steady and the list tells who is still there.
    const std::vector<TOVElement*> snapshot = sheet->elements.Items;
    for (auto it = snapshot.rbegin(); it != snapshot.rend(); ++it) {
        TOVElement* element = *it;
        // An element already taken along with its host is skipped.
        if (!sheet->HoldsElement(element)) continue;
        if (IsAttachedElement && IsAttachedElement(element)) continue;
        // Removed before it is freed, so whatever runs while it is freed no longer finds it on the
        // sheet.
        sheet->RemoveElement(element);
        if (FreeElement)
            FreeElement(element);
        else
            FreeAsChild(sheet, element);
    }
    // Both the list and the set end empty, whatever the hooks did.
    sheet->elements.Clear();
    sheet->members.clear();
}

int TSheet::IndexOfControl(const TOVElement* control) {
    for (int i = 0; i < SheetList.Count(); ++i)
        if (SheetList[i]->HoldsElement(control)) return i;
    return -1;
}

int TSheet::ElementCount() {
    int count = 0;
    for (const TSheet* sheet : SheetList.Items)
        count += sheet->elements.Count();
    return count;
}

TSheet* TSheet::NextLoadSheet() {
    // The first section of a load fills the start sheet instead of adding one.
    if (FirstLoadSheetPending) {
        FirstLoadSheetPending = false;
        return CurrentSheet;
    }
    // Without a tab row every section fills the current sheet.
    if (!SheetTabs) return CurrentSheet;
    if (SheetTabs->TabCount() >= TSheetTabs::MaxTabCount) {
        // No further sheet: the section's keys are dropped and the instruments that follow
        // join the last sheet.
        SheetTabs->SelectTab(SheetList.Count() - 1);
        return nullptr;
    }
    SheetTabs->AddTab();
    SheetTabs->SelectTab(SheetList.Count() - 1);
    // The sheet to fill is the last one in SheetList, and it becomes current.
    CurrentSheet = SheetList[SheetList.Count() - 1];
    return CurrentSheet;
}

void TSheet::LeaveEditMode() {
    if (EditHooks.SetActive) EditHooks.SetActive(false);
    for (TSheet* sheet : SheetList.Items)
        sheet->editModeActive = false;
    SetTabColorOfCurrentSheet();
}

void TSheet::EnterEditMode() {
    for (TSheet* sheet : SheetList.Items) {
        // SetActive(true) runs once for each sheet, before that sheet's images are refreshed.
        if (EditHooks.SetActive) EditHooks.SetActive(true);
        sheet->editModeActive = true;
        if (EditHooks.RefreshImages) EditHooks.RefreshImages(*sheet);
    }
    if (CurrentSheet) CurrentSheet->setFocus();
    SetTabColorOfCurrentSheet();
}

void TSheet::LanguageUpdateAll() {
    for (TSheet* sheet : SheetList.Items)
        for (TOVElement* element : sheet->Elements().Items)
            element->LanguageUpdate();
}

void TSheet::DefineSection() {
    // The section's object is the sheet NextLoadSheet gives, or null once the tab row is full.
    TFLSet::Create("OVSHEET", [] { return static_cast<TPersistent*>(NextLoadSheet()); });
    TFLEString::Create("name", &TSheet::GetName, &TSheet::SetName);
    TFLEString::Create("picFile", &TSheet::GetPicFile, &TSheet::SetPicFile).FileName = true;
    TFLEEnum::Create("picMode", &TSheet::GetPicMode, &TSheet::SetPicMode,
                     {"stretch", "fixWidth", "fixHeight", "orig"});
    TFLEInteger::Create("picWidth", &TSheet::GetPicWidth, &TSheet::SetPicWidth);
    TFLEInteger::Create("picHeight", &TSheet::GetPicHeight, &TSheet::SetPicHeight);
    TFLEColor::Create("bckColor", &TSheet::GetBckColor, &TSheet::SetBckColor);
}

std::string TSheet::GetName() const {
    // Without a tab row the name reads as "-", and SetName does nothing.
    return SheetTabs ? SheetTabs->GetTabCaption(Index()) : "-";
}

void TSheet::SetName(const std::string& name) {
    if (SheetTabs) SheetTabs->SetTabCaption(Index(), name);
}

std::string TSheet::GetPicFile() const {
    return background->GetPicFile();
}

void TSheet::SetPicFile(const std::string& file) {
    background->SetPicFile(file);
}

std::int32_t TSheet::GetPicMode() const {
    return background->GetPicMode();
}

void TSheet::SetPicMode(std::int32_t mode) {
    background->SetPicMode(mode);
}

std::int32_t TSheet::GetPicWidth() const {
    return background->GetPicWidth();
}

void TSheet::SetPicWidth(std::int32_t width) {
    background->SetPicWidth(width);
}

std::int32_t TSheet::GetPicHeight() const {
    return background->GetPicHeight();
}

void TSheet::SetPicHeight(std::int32_t height) {
    background->SetPicHeight(height);
}

TColor TSheet::GetBckColor() const {
    return background->GetColor();
}

void TSheet::SetBckColor(TColor color) {
    background->SetColor(color);
    // The colour also goes to the sheet's tab.
    background->SetTabColorFromSheet(color);
}

TSheetTabs* CreateSheetTabs(QWidget* runSheet) {
    auto* row = new TSheetTabs(runSheet);
    // The row sits in the last 21 pixels and is 20 high: with a run sheet 400 high it starts at
    // 379.
    row->setGeometry(0, runSheet->height() - TabRowRoom, runSheet->width(), 20);
    SetAnchors(row, {.Left = true, .Top = false, .Right = true, .Bottom = true});
    row->OnChange = [](TSheetTabs*) { TSheet::SheetChange(); };
    row->OnAdd = [](TSheetTabs*) { TSheet::AddSheet(); };
    row->OnDelete = [](TSheetTabs*, int index) { TSheet::SheetDelete(index); };
    row->OnMove = [](TSheetTabs*, int from, int to) { TSheet::MoveSheet(from, to); };
    row->OnRenameDone = [](TSheetTabs*) { TSheet::FocusCurrent(); };
    row->show();
    // SheetTabs is set before Publish, so the sheet routines can already reach the row.
    SheetTabs = row;
    row->Publish();
    return row;
}
