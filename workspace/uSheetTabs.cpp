/*
 * Draws and manages the row of sheet tabs: a left arrow, a leading piece, the tabs and a right
 * arrow, all children of TSheetTabs and all painted by hand. Each TTab reports presses and clicks
 * to its row. The row selects, adds, deletes, moves and renames tabs, and lays out the visible run
 * of tabs from firstVisible. It reports each change through its OnChange, OnAdd, OnDelete, OnMove
 * and OnRenameDone callbacks. The selected tab is widened by half the row height and shifted left
 * by that much, so it overlaps its left neighbour along a slant. While the row is the global
 * SheetTabs, it publishes the selected index and a tab count bounded by the sheet list.
 */
#include "workspace/uSheetTabs.h"

#include "instruments/uGraphicsHelper.h"
#include "platform/uFont.h"
#include "platform/uResourceStrings.h"
#include "workspace/uSheet.h"

#include <QEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QRegion>
#include <algorithm>
#include <cstdlib>

// This global row is null until set; its destructor clears it.
TSheetTabs* SheetTabs = nullptr;

namespace {

const TResourceString sNew{"usheettabs.snew", "Neues Blatt"};
const TResourceString sDelete{"usheettabs.sdelete", "Blatt Löschen"};
const TResourceString sToLeft{"usheettabs.stoleft", "Nach Links"};
const TResourceString sToRight{"usheettabs.storight", "Nach Rechts"};
const TResourceString sRename{"usheettabs.srename", "Umbenennen"};
const TResourceString sTlBlatt{"usheettabs.stlblatt", "Blatt"};

constexpr TColor lineColor = 0x808080;
constexpr TColor lightLineColor = 0xA0A0A0;
constexpr TColor silver = 0xC0C0C0;
// Tab widths are clamped to 80..200 before the active tab's extra half height.
constexpr int minTabWidth = 80;
constexpr int maxTabWidth = 200;
// A press that travels further than this before the release is no click.
constexpr int clickTolerance = 10;

std::string NumberedCaption(int n) {
    // NumberedCaption(3) gives the translated sheet word followed by " 3".
    return RSUtf8(sTlBlatt) + " " + std::to_string(n);
}

// A name that the project file keeps: it can hold neither a double quote nor a line break.
bool SavableName(const std::string& text) {
    // Both rename paths refuse such text and keep the old caption.
    return text.find_first_of("\"\r\n") == std::string::npos;
}

TFontData CaptionFont(bool bold) {
    TFontData font;
    font.Bold = bold;
    return font;
}

void Pixel(QPainter& p, int x, int y, TColor c) {
    p.fillRect(x, y, 1, 1, ToQColor(c));
}

void DrawCaption(QPainter& p, const std::string& caption, const TFontData& font, int x, int height) {
    // The text is centred vertically; a height of 20 with a text height of 14 gives y = 3.
    const int y = (height - GetTextHeight(font)) / 2;
    const QFont qfont = font.ToQFont();
    p.setFont(qfont);
    p.setPen(font.TextColor());
    // drawText takes the baseline, hence the ascent added to the top.
    p.drawText(x, y + QFontMetrics(qfont).ascent(), QString::fromStdString(caption));
}

// The four arrow pictures, made once: a triangle pointing the arrow's way, dark while
// the arrow can scroll and grey while it cannot.
QImage MakeArrowPicture(bool right, bool active) {
    // Each picture has the row's background and its top line, so it blends into the row.
    QImage img(TTabArrow::ArrowWidth, TTabArrow::ArrowHeight, QImage::Format_RGB32);
    img.fill(ToQColor(TSheetTabs::RowColor));
    QPainter p(&img);
    p.fillRect(0, 0, img.width(), 1, ToQColor(lineColor));
    const QColor fill = ToQColor(active ? 0x404040 : 0xB0B0B0);
    // Columns 7..13 hold the triangle: 11 pixels high at its base, 1 at its tip.
    for (int k = 0; k < 6; ++k) {
        // For the right arrow, k = 0 paints column 7 at rows 5..15 and k = 5 paints column 12 at
        // row 10. The left arrow mirrors this from column 13.
        const int x = right ? 7 + k : 13 - k;
        p.fillRect(x, 5 + k, 1, 11 - 2 * k, fill);
    }
    return img;
}

const QImage& ArrowPicture(bool right, bool active) {
    // Built on first use and indexed [right][active], with each bool as 0 or 1.
    static const QImage pictures[2][2] = {{MakeArrowPicture(false, false), MakeArrowPicture(false, true)},
                                          {MakeArrowPicture(true, false), MakeArrowPicture(true, true)}};
    return pictures[right][active];
}

} // namespace

// TTab

TTab::TTab(TSheetTabs* row) : QWidget(row), row(row) {
    // The tab paints every pixel itself, so Qt need not erase its background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TTab::SetCaption(const std::string& value) {
    caption = value;
    // The cached bold width is dropped and measured again on next use.
    boldCaptionWidth = -1;
    update();
}

int TTab::BoldCaptionWidth() const {
    // Every tab is measured in bold, so selecting a tab changes its width only by the half height.
    if (boldCaptionWidth < 0) boldCaptionWidth = GetTextWidth(caption, CaptionFont(true));
    return boldCaptionWidth;
}

void TTab::changeEvent(QEvent* event) {
    // A font change invalidates the cached width as well.
    if (event->type() == QEvent::FontChange) boldCaptionWidth = -1;
    QWidget::changeEvent(event);
}

void TTab::SetActive(bool value) {
    active = value;
    UpdateMask();
    update();
}

void TTab::UpdateMask() {
    if (!active) {
        clearMask();
        return;
    }
    // The active tab ends along its slant: what lies below the diagonal from the top-left
    // corner belongs to the tab behind.
    QRegion shape;
    // On a 20x100 tab, row 0 spans x 0..99 and row 19 starts at x 19. The width bound stops the
    // loop on tabs narrower than they are high.
    for (int y = 0; y < height() && y < width(); ++y)
        shape += QRect(y, y, width() - y, 1);
    setMask(shape);
}

void TTab::resizeEvent(QResizeEvent*) {
    UpdateMask();
    QLineEdit* edit = row->RenameEdit();
    // The rename edit follows the tab's size while it sits on the tab.
    if (edit && edit->parentWidget() == this) edit->setGeometry(rect());
}

void TTab::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const int w = width();
    const int h = height();
    if (active) {
        p.fillRect(rect(), ToQColor(row->TabColor()));
        const TFontData font = CaptionFont(true);
        // The caption is centred in the part right of the slant. With h = 20, w = 130 and a
        // caption 60 wide, x = (10 + 130 + 3 - 60) / 2 = 41.
        DrawCaption(p, caption, font, (h / 2 + w + 3 - GetTextWidth(caption, font)) / 2, h);
        for (int i = 0; i < h; ++i) {
            // A dark diagonal with a lighter line right of it draws the slant from the top-left
            // corner.
            Pixel(p, i, i, lineColor);
            Pixel(p, i + 1, i, lightLineColor);
        }
    } else {
        p.fillRect(rect(), ToQColor(silver));
        const TFontData font = CaptionFont(false);
        // The inactive caption sits a little right of centre, by h / 6 halved.
        DrawCaption(p, caption, font, (h / 6 + w - GetTextWidth(caption, font)) / 2, h);
        const int half = h / 2;
        // The inactive slant begins at mid-height: with h = 20, row 10 starts at x 0 and row 19 at
        // x 9, and the row colour fills left of it.
        for (int y = half; y < h; ++y) {
            const int x = y - half;
            p.fillRect(0, y, x, 1, ToQColor(TSheetTabs::RowColor));
            Pixel(p, x, y, lineColor);
            Pixel(p, x + 1, y, lightLineColor);
        }
    }
    // Right and bottom border lines close every tab.
    p.fillRect(w - 1, 0, 1, h, ToQColor(lineColor));
    p.fillRect(0, h - 1, w, 1, ToQColor(lineColor));
}

void TTab::mousePressEvent(QMouseEvent* event) {
    // A press records where and with which button, and clears the moved flag.
    downPos = event->position().toPoint();
    downButton = event->button();
    moved = false;
    // Any running rename ends on a press on any tab.
    row->TabMouseDown();
}

void TTab::mouseMoveEvent(QMouseEvent* event) {
    const QPoint d = event->position().toPoint() - downPos;
    // Once the press has travelled beyond the tolerance, moved stays set until the next press.
    if (std::abs(d.x()) > clickTolerance || std::abs(d.y()) > clickTolerance) moved = true;
}

void TTab::mouseReleaseEvent(QMouseEvent* event) {
    const Qt::MouseButton button = downButton;
    downButton = Qt::NoButton;
    // downButton is cleared first. A drag, or a release of a different button, is no click.
    if (moved || event->button() != button) return;
    // The global position is where the context menu pops up.
    row->TabClick(this, button, event->globalPosition().toPoint());
}

// TTabDummy

TTabDummy::TTabDummy(QWidget* owner) : QWidget(owner) {
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TTabDummy::SetActive(bool value) {
    active = value;
    update();
}

void TTabDummy::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const int w = width();
    const int h = height();
    if (!active) {
        p.fillRect(rect(), ToQColor(silver));
        p.setPen(ToQColor(lineColor));
        // While tabs are scrolled away, the piece is a plain silver box.
        p.drawRect(0, 0, w - 1, h - 1);
        return;
    }
    p.fillRect(rect(), ToQColor(TSheetTabs::RowColor));
    p.fillRect(0, 0, w, 1, ToQColor(lineColor));
    // The upper start of the first tab's slant, which meets the tab's own lower half.
    for (int y = 0; 10 + y < w; ++y) {
        Pixel(p, 10 + y, y, lineColor);
        if (11 + y < w) Pixel(p, 11 + y, y, lightLineColor);
        if (12 + y < w) p.fillRect(12 + y, y, w - 12 - y, 1, ToQColor(silver));
    }
}

void TTabDummy::mouseReleaseEvent(QMouseEvent* event) {
    // A click counts only if the release lands inside the piece.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) emit OnClick();
}

// TTabArrow

TTabArrow::TTabArrow(QWidget* owner, bool direction) : QWidget(owner), direction(direction) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    resize(ArrowWidth, ArrowHeight);
}

void TTabArrow::SetActive(bool value) {
    // An unchanged state skips the repaint.
    if (value == active) return;
    active = value;
    update();
}

void TTabArrow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), ToQColor(TSheetTabs::RowColor));
    // The arrow picture is drawn over the row colour, which fills any area beyond its size.
    p.drawImage(0, 0, ArrowPicture(direction, active));
}

void TTabArrow::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) emit OnClick();
}

// TSheetTabs

TSheetTabs::TSheetTabs(QWidget* owner) : QWidget(owner) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    // These sizes come from the widget's size at construction; resizeEvent recomputes them.
    halfHeight = height() / 2;

    leftArrow = new TTabArrow(this, false);
    leftArrow->move(0, 0);
    connect(leftArrow, &TTabArrow::OnClick, this, &TSheetTabs::ScrollLeft);
    rightArrow = new TTabArrow(this, true);
    rightArrow->move(width() - rightArrow->width(), 0);
    connect(rightArrow, &TTabArrow::OnClick, this, &TSheetTabs::ScrollRight);

    leadingPiece = new TTabDummy(this);
    // The leading piece is halfHeight + 10 wide, so the first tab's slant meets it.
    leadingPiece->setGeometry(leftArrow->width(), 0, halfHeight + 10, height());
    connect(leadingPiece, &TTabDummy::OnClick, this, &TSheetTabs::LeadingClick);

    auto* first = new TTab(this);
    // Relayout replaces this geometry with the computed one.
    first->setGeometry(30, 0, 150, height());
    first->SetActive(true);
    first->SetCaption(NumberedCaption(1));
    tabs.push_back(first);
    Relayout();

    menu = new QMenu(this);
    // menuItems keeps the separators at 2 and 5, so LangUpdate's indexes 0, 1, 3, 4 and 6 reach
    // the actions.
    menuItems.push_back(menu->addAction(RS(sNew), this, &TSheetTabs::AddTab));
    menuItems.push_back(menu->addAction(RS(sDelete), this, &TSheetTabs::TabDelete));
    menuItems.push_back(menu->addSeparator());
    menuItems.push_back(menu->addAction(RS(sToLeft), this, &TSheetTabs::MoveLeft));
    menuItems.push_back(menu->addAction(RS(sToRight), this, &TSheetTabs::MoveRight));
    menuItems.push_back(menu->addSeparator());
    menuItems.push_back(menu->addAction(RS(sRename), this, &TSheetTabs::Rename));

    renameEdit = new QLineEdit(this);
    renameEdit->setFrame(false);
    renameEdit->setAlignment(Qt::AlignCenter);
    renameEdit->hide();
    connect(renameEdit, &QLineEdit::returnPressed, this, &TSheetTabs::EndRename);
    // The filter ends the rename when the edit loses focus.
    renameEdit->installEventFilter(this);

    // The context menu is available until SetEditFlag turns it off.
    editFlag = true;
}

TSheetTabs::~TSheetTabs() {
    // Only the published row clears the global and the published values.
    if (SheetTabs != this) return;
    SheetTabs = nullptr;
    publishedSelected = 0;
    publishedCount = 0;
}

int TSheetTabs::IndexOf(const TTab* tab) const {
    const auto it = std::find(tabs.begin(), tabs.end(), tab);
    return it == tabs.end() ? -1 : int(it - tabs.begin());
}

int TSheetTabs::TabWidth(const TTab* tab) const {
    const int w = halfHeight + tab->BoldCaptionWidth() + 6;
    // With halfHeight 10, a caption 40 wide gives 56, clamped to 80, and the active tab gets 90. A
    // caption 250 wide gives 200.
    return std::clamp(w, minTabWidth, maxTabWidth) + (tab->Active() ? halfHeight : 0);
}

void TSheetTabs::SetWidths() {
    for (TTab* tab : tabs)
        tab->setGeometry(tab->x(), 0, TabWidth(tab), height());
}

void TSheetTabs::Relayout() {
    SetWidths();
    // Widths first, because the layout reads them, and then the published values.
    LayoutFrom(firstVisible);
    Publish();
}

void TSheetTabs::Publish() {
    if (SheetTabs != this) return;
    publishedSelected.store(selected, std::memory_order_relaxed);
    // Bounding the count by SheetList keeps a selection request off any tab without a sheet.
    publishedCount.store(std::min(TabCount(), SheetList.Count()), std::memory_order_relaxed);
}

void TSheetTabs::LayoutFrom(int f) {
    const int count = TabCount();
    // A first index past the end (after deletions) would show no tab at all.
    f = std::clamp(f, 0, count - 1);
    // The active tab stands in front of all tabs, the right arrow in front of everything.
    if (TTab* active = Tab(selected)) active->raise();
    rightArrow->raise();
    firstVisible = f;
    for (int i = 0; i < f; ++i)
        tabs[i]->hide();
    int x = leftArrow->width() + leadingPiece->width();
    lastVisible = f - 1;
    for (int i = f; i < count; ++i) {
        TTab* tab = tabs[i];
        // The active tab steps back by halfHeight onto its left neighbour.
        if (tab->Active()) x -= halfHeight;
        tab->move(x, 0);
        tab->show();
        x = tab->x() + tab->width();
        // A tab may reach 10 pixels under the right arrow. The first tab beyond that stays shown,
        // partly covered, but is not counted in lastVisible.
        if (x > width() - rightArrow->width() + 10) {
            lastVisible = i - 1;
            break;
        }
        lastVisible = i;
    }
    // Hiding starts at lastVisible + 2, so the partly covered tab stays visible.
    for (int i = lastVisible + 2; i < count; ++i)
        tabs[i]->hide();
    // The arrows and the leading piece turn active only while there is something to scroll to.
    leftArrow->SetActive(firstVisible > 0);
    leadingPiece->SetActive(firstVisible == 0);
    rightArrow->SetActive(lastVisible < count - 1);
}

int TSheetTabs::FirstForEnd(int n) const {
    // The fixed pieces count in, less the 10 pixels a tab may run under the right arrow.
    int w = leadingPiece->width() + leftArrow->width() + rightArrow->width() - 10;
    for (int i = n; i >= 0; --i) {
        const TTab* tab = tabs[i];
        // The active tab's extra half height overlaps its neighbour, so it is left out.
        w += tab->width() - (tab->Active() ? halfHeight : 0);
        // Tab n itself is always shown, even in a row too narrow for it.
        if (w > width()) return std::min(i + 1, n);
    }
    return 0;
}

int TSheetTabs::FirstForStart(int s) const {
    // The first tab starts at s if the tabs from s onward overflow the row.
    if (s <= 0) return 0;
    int w = leadingPiece->width() + leftArrow->width() + rightArrow->width() - 10;
    for (int i = s; i < TabCount(); ++i) {
        const TTab* tab = tabs[i];
        w += tab->width() - (tab->Active() ? halfHeight : 0);
        if (w > width()) return s;
    }
    // Otherwise the row starts where the last tab ends it, so no empty space is left on the right.
    return FirstForEnd(TabCount() - 1);
}

void TSheetTabs::ScrollRight() {
    if (lastVisible >= TabCount() - 1) return;
    // Widths are refreshed before the fitting counts them.
    SetWidths();
    // Scrolling right brings the first tab not counted as visible to the front.
    LayoutFrom(FirstForStart(lastVisible + 1));
}

void TSheetTabs::ScrollLeft() {
    if (firstVisible <= 0) return;
    SetWidths();
    // Scrolling left makes the tab before the first one shown the last tab that fits.
    LayoutFrom(FirstForEnd(firstVisible - 1));
}

void TSheetTabs::LeadingClick() {
    // The piece is active only when firstVisible is 0, and then a click does nothing.
    if (leadingPiece->Active() || firstVisible <= 0) return;
    // This selects the tab just before the view, then lays the row out from it.
    SelectTab(firstVisible - 1);
    LayoutFrom(FirstForStart(selected));
}

void TSheetTabs::SelectTab(int n) {
    // The bound by SheetList refuses tabs that have no sheet.
    const int count = std::min(TabCount(), SheetList.Count());
    if (n == selected || n < 0 || n > count - 1) return;
    previous = selected;
    selected = n;
    if (TTab* old = Tab(previous)) {
        old->SetActive(false);
        // The old tab moves back right by halfHeight while the new one moves left by it, so the
        // other tabs keep their places.
        old->setGeometry(old->x() + halfHeight, 0, TabWidth(old), height());
    }
    TTab* tab = tabs[n];
    tab->raise();
    tab->SetActive(true);
    tab->setGeometry(tab->x() - halfHeight, 0, TabWidth(tab), height());
    rightArrow->raise();
    // The row scrolls only when the new tab lies past lastVisible.
    if (lastVisible < selected) LayoutFrom(FirstForEnd(selected));
    Publish();
    // OnChange runs after the new index is published.
    if (OnChange) OnChange(this);
}

void TSheetTabs::TabMouseDown() {
    if (renaming) EndRename();
}

void TSheetTabs::TabClick(TTab* tab, Qt::MouseButton button, QPoint globalPos) {
    if (button == Qt::LeftButton) {
        SelectTab(IndexOf(tab));
    } else if (button == Qt::RightButton && editFlag) {
        menuTab = tab;
        menu->popup(globalPos);
    }
}

void TSheetTabs::AddTab() {
    // Adding stops at MaxTabCount.
    if (TabCount() >= MaxTabCount) return;
    const TTab* last = tabs.back();
    auto* tab = new TTab(this);
    tab->SetCaption(NumberedCaption(TabCount() + 1));
    // The new tab is placed after the last one; Relayout then positions it.
    tab->setGeometry(last->x() + last->width(), 0, TabWidth(tab), height());
    tabs.push_back(tab);
    // OnAdd runs before Relayout publishes the new count.
    if (OnAdd) OnAdd(this);
    Relayout();
}

void TSheetTabs::DestroyTab(TTab* tab) {
    // The rename edit may sit on the tab; it stays with the row.
    if (renameEdit && renameEdit->parentWidget() == tab) {
        renaming = false;
        renameEdit->hide();
        renameEdit->setParent(this);
    }
    // The tab leaves the list before it is deleted, so no layout reaches a freed tab.
    std::erase(tabs, tab);
    delete tab;
}

void TSheetTabs::TabDelete() {
    const int a = IndexOf(menuTab);
    if (TabCount() <= 1 || a < 0) return;
    TTab* tab = tabs[a];
    if (tab->Active()) {
        if (a > 0) {
            // A deleted active tab hands the selection to its left neighbour. Deleting active tab
            // 0 of 3 selects tab 1, which fires OnChange with 1.
            SelectTab(a - 1);
        } else {
            SelectTab(1);
            selected = 0; // the index that tab has once tab 0 is gone
        }
    } else if (a < selected) {
        // A deletion left of the selection shifts the selected index down by one.
        --selected;
    }
    DestroyTab(tab);
    Relayout();
    // OnDelete gets the deleted index after the layout.
    if (OnDelete) OnDelete(this, a);
}

void TSheetTabs::ExchangeTabs(int a, int b) {
    std::swap(tabs[a], tabs[b]);
}

void TSheetTabs::MoveLeft() {
    const int r = IndexOf(menuTab);
    if (TabCount() <= 1 || r <= 0) return;
    // The selection follows the swap: if the active tab is at r = 2, selected becomes 1.
    if (tabs[r - 1]->Active()) ++selected;
    if (tabs[r]->Active()) --selected;
    ExchangeTabs(r - 1, r);
    Relayout();
    // OnMove gets the two swapped indexes, the left one first.
    if (OnMove) OnMove(this, r - 1, r);
}

void TSheetTabs::MoveRight() {
    const int a = IndexOf(menuTab);
    if (TabCount() <= 1 || a < 0 || a >= TabCount() - 1) return;
    if (tabs[a]->Active()) ++selected;
    if (tabs[a + 1]->Active()) --selected;
    ExchangeTabs(a, a + 1);
    Relayout();
    if (OnMove) OnMove(this, a, a + 1);
}

void TSheetTabs::Rename() {
    if (!menuTab || !renameEdit) return;
    // The edit is moved onto the tab so that it covers it exactly.
    renameEdit->setParent(menuTab);
    renameEdit->setGeometry(menuTab->rect());
    renameEdit->setText(QString::fromStdString(menuTab->Caption()));
    renaming = true;
    renameEdit->show();
    renameEdit->setFocus();
}

void TSheetTabs::EndRename() {
    if (!renaming || !renameEdit) return;
    // renaming is cleared before the focus moves, because moving the focus sends the edit a
    // focus-out that calls EndRename again.
    renaming = false;
    auto* tab = qobject_cast<TTab*>(renameEdit->parentWidget());
    // A hidden field with the keys would pass them along the window's tab chain.
    const bool hadKeys = renameEdit->hasFocus();
    if (hadKeys) setFocus(Qt::OtherFocusReason);
    renameEdit->hide();
    const std::string text = renameEdit->text().toStdString();
    // Unsavable text is dropped silently; Relayout follows because the caption width may change.
    if (tab && SavableName(text)) tab->SetCaption(text);
    Relayout();
    // OnRenameDone runs only when the edit held the keyboard.
    if (hadKeys && OnRenameDone) OnRenameDone(this);
}

bool TSheetTabs::eventFilter(QObject* watched, QEvent* event) {
    if (watched == renameEdit && event->type() == QEvent::FocusOut) EndRename();
    // Returning false lets the edit still receive every event.
    return false;
}

void TSheetTabs::Reset() {
    // Every tab but the first is destroyed and the first is activated; no callback fires.
    selected = 0;
    while (TabCount() > 1)
        DestroyTab(tabs.back());
    TTab* first = tabs.front();
    first->SetActive(true);
    first->SetCaption(NumberedCaption(1));
    Relayout();
}

std::string TSheetTabs::GetTabCaption(int index) const {
    const TTab* tab = Tab(index);
    // An index without a tab gives "-".
    return tab ? tab->Caption() : "-";
}

void TSheetTabs::SetTabCaption(int index, const std::string& text) {
    TTab* tab = Tab(index);
    if (!tab || !SavableName(text)) return;
    tab->SetCaption(text);
    Relayout();
}

void TSheetTabs::SetTabColor(TColor color) {
    // An unchanged colour skips the repaint of the row and the tabs.
    if (color == tabColor) return;
    tabColor = color;
    update();
    for (TTab* tab : tabs)
        tab->update();
}

void TSheetTabs::LangUpdate() {
    menuItems[0]->setText(RS(sNew));
    menuItems[1]->setText(RS(sDelete));
    menuItems[3]->setText(RS(sToLeft));
    menuItems[4]->setText(RS(sToRight));
    menuItems[6]->setText(RS(sRename));
}

void TSheetTabs::resizeEvent(QResizeEvent*) {
    // halfHeight follows the height, and with it the leading piece's width and the right arrow's
    // place.
    halfHeight = height() / 2;
    leadingPiece->setGeometry(leftArrow->width(), 0, halfHeight + 10, height());
    rightArrow->move(width() - rightArrow->width(), 0);
    for (TTab* tab : tabs)
        tab->update();
    Relayout();
}

void TSheetTabs::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // The row paints its background and top line; the children cover the rest.
    p.fillRect(rect(), ToQColor(RowColor));
    p.fillRect(0, 0, width(), 1, ToQColor(lineColor));
}
