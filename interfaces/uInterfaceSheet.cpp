/*
 * Builds the interface page and the tiles that stand for ports in its left column. Each port gets
 * its tile through the page hooks that CreateInterfaceSheet installs, and TPortBoxHandle holds
 * that tile for the port. The tile registers itself in PortBoxList, and ArrangePortBoxes stacks
 * the list from top to bottom. A click selects a tile and, while disconnected, brings up the
 * settings page of its kind; Delete posts a message so the port is freed after the key event, and
 * freeing the port destroys its tile. SelectedPortBox and CurrentPortBox are shared globals that a
 * tile's destructor clears.
 */
#include "interfaces/uInterfaceSheet.h"

#include "channels/uTerminal.h"
#include "interfaces/uFramePortSettingsCOMPort.h"
#include "interfaces/uFramePortSettingsTCPConn.h"
#include "interfaces/uFramePortSettingsTCPServ.h"
#include "interfaces/uFramePortSettingsUDPPort.h"
#include "interfaces/uFramePortSettingsURLPort.h"
#include "interfaces/uFramePortSettingsWebVisu.h"
#include "interfaces/uOVPorts.h"
#include "interfaces/uPortPictures.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <algorithm>

TInterfaceSheet* InterfaceSheet = nullptr;
std::vector<TPortBox*> PortBoxList;
TPortBox* SelectedPortBox = nullptr;
TPortBox* CurrentPortBox = nullptr;

namespace {

constexpr TColor BackgroundColor = 0xD2EAEC;
constexpr TColor PageColor = 0xC2D9FE;
constexpr TColor TileColor = 0xDEDEDE;
constexpr TColor BandColor = 0xA0A0A0;
constexpr TColor ReasonColor = 0x0000C0;
// Pixel geometry of the page: the column starts at Margin and is ColumnWidth wide, and the
// notebook starts at NotebookX, which leaves 8 px between them (16 + 352 + 8 = 376).
constexpr int Margin = 16;
constexpr int ColumnWidth = 352;
constexpr int NotebookX = 376;
constexpr int NotebookWidth = 504;
constexpr int NotebookHeight = 392;
// The TCP client's settings with the filter rows shown.
constexpr int TallestPanel = 310 + TSettingsFrame::FilterRowsHeight;
constexpr int IndicatorWidth = 6;

// False before the terminal exists, so until then the page behaves as disconnected.
bool Connected() {
    return Terminal && Terminal->Connected();
}

// The page's message: delete the marked port.
QEvent::Type DeleteMarkedEvent() {
    // Offsetting from QEvent::User keeps the posted type apart from Qt's own; event() compares
    // against this same value.
    return QEvent::Type(QEvent::User + TInterfaceSheet::MsgDeleteMarked);
}

// The port's hold on its tile. The tile may already be gone with the page at the end.
class TPortBoxHandle final : public TPortTile {
public:
    explicit TPortBoxHandle(TPortBox* box) : box(box) {}
    // The QPointer goes null once the tile area has deleted the tile as its child, and this delete
    // then does nothing. Otherwise the tile's destructor drops it from PortBoxList and from the
    // selection globals.
    ~TPortBoxHandle() override { delete box.data(); }

    // Every forwarder checks the pointer, so a port that outlives its tile, or whose kind made no
    // tile, calls into nothing.
    void ShowIndicator(TColor color) override {
        if (box) box->ShowIndicator(color);
    }
    void HideIndicator() override {
        if (box) box->HideIndicator();
    }
    void SetControlsEnabled(bool enabled) override {
        if (box) box->SetControlsEnabled(enabled);
    }
    void UpdateSummary() override {
        if (box) box->UpdateSummary();
    }

private:
    QPointer<TPortBox> box;
};

// Makes one tile class per kind; an unknown kind gives null, and the handle then holds no tile.
TPortBox* NewTile(TOVPort& port, TPortKind kind) {
    switch (kind) {
    case TPortKind::Com:
        return new TPBCom(port);
    case TPortKind::Udp:
        return new TPBUDP(port);
    case TPortKind::Url:
        return new TPBURL(port);
    case TPortKind::TcpServer:
        return new TPBTCPServ(port);
    case TPortKind::TcpConnection:
        return new TPBTCPConn(port);
    case TPortKind::WebVisu:
        return new TPBWebVisu(port);
    }
    return nullptr;
}

class TInterfacePageHooks final : public TPortPageHooks {
public:
    std::unique_ptr<TPortTile> CreateTile(TOVPort& port, TPortKind kind) override {
        // Ports created before the page exists, or after it is gone, get no tile, so their
        // CreateTile also skips UpdateSummary.
        if (!InterfaceSheet) return nullptr;
        return std::make_unique<TPortBoxHandle>(NewTile(port, kind));
    }
    void ClearSelection() override { ClearPortSelection(); }
    void ArrangeTiles() override { ArrangePortBoxes(); }
};

TInterfacePageHooks pageHooks;

// The tile's top in the column; the band grows to its foot.
int ArrangePosition(const TPortBox& tile) {
    // The tile must already be in PortBoxList, which the constructor ensures by pushing it before
    // it calls this.
    const auto at = std::find(PortBoxList.begin(), PortBoxList.end(), &tile);
    // With 55 px tiles the first tile's top is 1 and the band reaches 57; the second sits at 1 +
    // 55 + 1 = 57 and the band reaches 113. Each call reads the previous tile's current place, so
    // tiles must be placed in list order.
    const int top = at == PortBoxList.begin() ? 1 : (*(at - 1))->y() + (*(at - 1))->height() + 1;
    // The band and the minimum height follow whichever tile was placed last, so after a full pass
    // they end at the last tile's foot and the scroll area can reach it.
    if (InterfaceSheet) {
        const int band = top + tile.height() + 1;
        InterfaceSheet->Frame->resize(InterfaceSheet->TileArea->width(), band);
        InterfaceSheet->TileArea->setMinimumHeight(band);
    }
    return top;
}

} // namespace

// Requires the page to exist: the parent, the width and the settings frame all come from
// InterfaceSheet, and the frame is indexed by the kind.
TPortBox::TPortBox(TOVPort& port, TPortKind kind, const TResourceString& caption, int panelHeight)
    : QWidget(InterfaceSheet->TileArea), Port(&port),
      SettingsFrame(InterfaceSheet->SettingsFrameList[std::size_t(kind)]), PageIndex(int(kind)),
      PanelHeight(panelHeight), caption(caption) {
    // The tile is pushed and resized before it is placed, because ArrangePosition looks for it in
    // the list and uses its height.
    PortBoxList.push_back(this);
    SetColor(TileColor);
    setFocusPolicy(Qt::ClickFocus);
    resize(InterfaceSheet->TileArea->width(), TileHeight);
    move(0, ArrangePosition(*this));

    Icon = new QLabel(this);
    Icon->setPixmap(QPixmap::fromImage(PortTilePicture(kind)));
    Icon->setGeometry(5, 20, 44, 12);
    CaptionLabel = new QLabel(RS(caption), this);
    CaptionLabel->move(55, 5);
    CaptionLabel->adjustSize();
    // A placeholder until ShowRange writes the port's filter range or empties it.
    RangeLabel = new QLabel("50 - 999", this);
    RangeLabel->setGeometry(200, 5, 140, 20);
    RangeLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    SummaryLabel = new QLabel(this);
    // The 61 px cover the left offset of 55 plus the indicator strip; resizeEvent keeps the same
    // sum.
    SummaryLabel->setGeometry(55, 30, width() - 61, 20);
    Indicator = new QWidget(this);
    Indicator->setGeometry(width() - IndicatorWidth, 0, IndicatorWidth, TileHeight);
    Indicator->hide();
    show();
}

TPortBox::~TPortBox() {
    // Clearing both globals keeps a destroyed tile from being marked or edited. Losing the current
    // tile also hides the settings it was showing.
    std::erase(PortBoxList, this);
    if (SelectedPortBox == this) SelectedPortBox = nullptr;
    if (CurrentPortBox == this) {
        CurrentPortBox = nullptr;
        if (InterfaceSheet) InterfaceSheet->NotebookPorts->hide();
    }
}

void TPortBox::LangUpdate() {
    CaptionLabel->setText(RS(caption));
    CaptionLabel->adjustSize();
    // Showing the stored summary again also reads the reason's text in the new language.
    ShowSummary(summary);
}

void TPortBox::SetColor(TColor color) {
    SetWindowColor(this, color);
}

void TPortBox::SetSelected(bool selected) {
    SetColor(selected ? SettingsPanelColor : TileColor);
}

void TPortBox::Select() {
    if (SelectedPortBox && SelectedPortBox != this) SelectedPortBox->SetSelected(false);
    SelectedPortBox = this;
    SetSelected(true);
    // A field being edited for the previous tile's port is written back to that port first.
    setFocus(Qt::MouseFocusReason);
    // While connected the tile stays marked, but the settings page is neither switched nor shown.
    if (Connected() || !InterfaceSheet) return;
    // This is set before the frame loads, so anything that reads CurrentPort() during the load
    // sees this tile's port.
    CurrentPortBox = this;
    // PageIndex is the kind's number, so the notebook's pages must stand in TPortKind order.
    InterfaceSheet->NotebookPorts->setCurrentIndex(PageIndex);
    SettingsFrame->LoadPortSettings();
    InterfaceSheet->NotebookPorts->show();
}

void TPortBox::ShowIndicator(TColor color) {
    SetWindowColor(Indicator, color);
    Indicator->show();
    // A connected port shows no reason, even if an older FailReason is still set on it.
    failReason = Port->Connected ? TLangText() : Port->FailReason;
    ShowSummary(summary);
}

void TPortBox::HideIndicator() {
    Indicator->hide();
    failReason = {};
    ShowSummary(summary);
}

void TPortBox::SetControlsEnabled(bool enabled) {
    for (QWidget* w : {static_cast<QWidget*>(Icon), static_cast<QWidget*>(CaptionLabel),
                       static_cast<QWidget*>(SummaryLabel), static_cast<QWidget*>(RangeLabel)})
        w->setEnabled(enabled);
}

void TPortBox::ShowSummary(const QString& text) {
    summary = text;
    // The disabled group keeps its grey, so a disabled port's summary greys like its other texts.
    QPalette palette = SummaryLabel->palette();
    const QString reason = failReason.Text();
    const QColor color =
        reason.isEmpty() ? this->palette().color(QPalette::WindowText) : ToQColor(ReasonColor);
    palette.setColor(QPalette::Active, QPalette::WindowText, color);
    palette.setColor(QPalette::Inactive, QPalette::WindowText, color);
    SummaryLabel->setPalette(palette);
    // A red tile whose port has an empty reason, as after a declined connect, therefore still
    // shows its summary.
    SummaryLabel->setText(reason.isEmpty() ? summary : reason);
    setToolTip(reason.isEmpty() ? summary : summary + "\n" + reason);
}

void TPortBox::ShowRange() {
    const bool on = Port->GetFilterActive();
    RangeLabel->setText(on ? QString("%1 - %2").arg(Port->GetFilterLow()).arg(Port->GetFilterHigh())
                           : QString());
}

void TPortBox::resizeEvent(QResizeEvent*) {
    SummaryLabel->resize(width() - 61, SummaryLabel->height());
    // The strip's height follows the tile, so it always spans the full height.
    Indicator->setGeometry(width() - IndicatorWidth, 0, IndicatorWidth, height());
}

void TPortBox::mousePressEvent(QMouseEvent* event) {
    // Accepting the press keeps it from reaching the tile area, so the release comes back to this
    // tile and the page's filter does not take it for a background click.
    event->accept();
}

void TPortBox::mouseReleaseEvent(QMouseEvent* event) {
    // Selects only when the button is released over the tile, so dragging off the tile cancels the
    // click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) Select();
}

void TPortBox::keyPressEvent(QKeyEvent* event) {
    if (event->key() != Qt::Key_Delete) {
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
    // Posted rather than run here: freeing the port destroys this tile, which must not happen
    // inside its own key handler.
    if (InterfaceSheet) InterfaceSheet->PostDeleteMarked();
}

TInterfaceSheet::TInterfaceSheet(QWidget* parent) : QWidget(parent) {
    setObjectName("InterfaceSheet");
    SetWindowColor(this, PageColor);

    Background = new QScrollArea(this);
    Background->setObjectName("Background");
    Background->setFrameShape(QFrame::NoFrame);
    Background->setWidgetResizable(true);
    content = new QWidget;
    SetWindowColor(content, BackgroundColor);
    // Room for the column and the tallest settings panel; beyond that the page scrolls.
    content->setMinimumSize(NotebookX + NotebookWidth + Margin, Margin + TallestPanel + 2);
    // Both content and TileArea are filtered, so a left release on either one counts as a
    // background click.
    content->installEventFilter(this);
    Background->setWidget(content);

    PanelPB = new QWidget(content);
    PanelPB->setObjectName("PanelPB");
    // The 470 px height is only a start; the content's resize in eventFilter sets it to the page
    // height less both margins.
    PanelPB->setGeometry(Margin, Margin, ColumnWidth, 470);
    ScrollBoxPB = new QScrollArea(PanelPB);
    ScrollBoxPB->setObjectName("ScrollBoxPB");
    ScrollBoxPB->setFrameShape(QFrame::NoFrame);
    ScrollBoxPB->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ScrollBoxPB->setWidgetResizable(true);
    ScrollBoxPB->setGeometry(PanelPB->rect());
    TileArea = new QWidget;
    TileArea->setObjectName("TileArea");
    SetWindowColor(TileArea, BackgroundColor);
    TileArea->installEventFilter(this);
    ScrollBoxPB->setWidget(TileArea);
    Frame = new QWidget(TileArea);
    Frame->setObjectName("Frame");
    SetWindowColor(Frame, BandColor);
    // One pixel high until the first tile is placed.
    Frame->setGeometry(0, 0, ColumnWidth, 1);

    NotebookPorts = new QStackedWidget(content);
    NotebookPorts->setObjectName("NotebookPorts");
    NotebookPorts->setGeometry(NotebookX, Margin, NotebookWidth, NotebookHeight);
    // The page order is the order of TPortKind and of SettingsFrameList; CreateInterfaceSheet puts
    // one frame on each page.
    for (const char* name :
         {"PageComPort", "PageUDPPort", "PageURLRequest", "PageTCPServer", "PageTCPConn", "PageWebVisu"}) {
        auto* page = new QWidget;
        page->setObjectName(name);
        SetWindowColor(page, BackgroundColor);
        NotebookPorts->addWidget(page);
    }
    // A click inside the settings is no click on the background.
    NotebookPorts->setAttribute(Qt::WA_NoMousePropagation);
    NotebookPorts->hide();
}

TInterfaceSheet::~TInterfaceSheet() {
    // Only the registered page clears the global and removes the hooks, after which new ports get
    // no tiles.
    if (InterfaceSheet == this) {
        InstallPortPageHooks(nullptr);
        InterfaceSheet = nullptr;
    }
}

void TInterfaceSheet::LangUpdate() {
    for (TSettingsFrame* frame : SettingsFrameList)
        frame->LangUpdate();
    for (TPortBox* tile : PortBoxList)
        tile->LangUpdate();
}

void TInterfaceSheet::UpdateAdresses() {
    for (TSettingsFrame* frame : SettingsFrameList)
        frame->UpdateAdresses();
}

void TInterfaceSheet::BackgroundClick() {
    ClearPortSelection();
}

void TInterfaceSheet::SetPortPropertiesEnabledDisabled(bool enabled, QWidget* sender) {
    if (CurrentPortBox) CurrentPortBox->SetControlsEnabled(enabled);
    // The sender's siblings are its panel's direct children; for a sender without a parent only
    // the tile changes.
    QWidget* panel = sender ? sender->parentWidget() : nullptr;
    if (!panel) return;
    for (QWidget* control : panel->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (control != sender) control->setEnabled(enabled);
}

void TInterfaceSheet::PostDeleteMarked() {
    // Queued, so DeleteSelectedPort runs from the event loop after the key handler has returned.
    QApplication::postEvent(this, new QEvent(DeleteMarkedEvent()));
}

bool TInterfaceSheet::event(QEvent* event) {
    if (event->type() != DeleteMarkedEvent()) return QWidget::event(event);
    DeleteSelectedPort();
    return true;
}

bool TInterfaceSheet::eventFilter(QObject* watched, QEvent* event) {
    // Any left release that reaches the content or the tile area clears the selection; tiles and
    // the settings notebook keep their own clicks from getting here.
    if (event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
        BackgroundClick();
    if (watched == content && ScrollBoxPB && event->type() == QEvent::Resize) {
        // The column reaches down to the page's foot.
        PanelPB->resize(ColumnWidth, content->height() - 2 * Margin);
        ScrollBoxPB->setGeometry(PanelPB->rect());
    }
    if (watched == TileArea && Frame && event->type() == QEvent::Resize) {
        // The tiles and the band span the column, less a scroll bar when one shows.
        Frame->resize(TileArea->width(), Frame->height());
        for (TPortBox* tile : PortBoxList)
            tile->resize(TileArea->width(), tile->height());
    }
    // Never consumes an event, so the watched widgets still receive every event.
    return false;
}

void TInterfaceSheet::resizeEvent(QResizeEvent*) {
    // The scroll area fills the page, and the content is kept from shrinking below its minimum
    // size, past which the page scrolls.
    Background->setGeometry(rect());
}

TInterfaceSheet* CreateInterfaceSheet(const QWidget& fontSource, QWidget* parent) {
    auto* page = new TInterfaceSheet(parent);
    // Only the family and the pixel size are taken over; the rest of the page's font stays as it
    // is.
    QFont font = page->font();
    font.setFamily(fontSource.font().family());
    font.setPixelSize(fontSource.font().pixelSize());
    page->setFont(font);
    auto host = [page](int index) { return page->NotebookPorts->widget(index); };
    // One frame per notebook page, index by index, each sized to the whole notebook.
    page->SettingsFrameList = {
        new TframePortSettingsCOMPort(host(0)), new TframePortSettingsUDPPort(host(1)),
        new TframePortSettingsURLPort(host(2)), new TframePortSettingsTCPServ(host(3)),
        new TframePortSettingsTCPConn(host(4)), new TframePortSettingsWebVisu(host(5))};
    for (TSettingsFrame* frame : page->SettingsFrameList)
        frame->setGeometry(0, 0, NotebookWidth, NotebookHeight);
    page->hide();
    // Set before the hooks are installed, because the hook's CreateTile checks it.
    InterfaceSheet = page;
    InstallPortPageHooks(&pageHooks);
    return page;
}

void ArrangePortBoxes() {
    if (!InterfaceSheet) return;
    // With no tiles the band shrinks back to 1 px, which the loop over the tiles could not do.
    if (PortBoxList.empty()) {
        InterfaceSheet->Frame->resize(InterfaceSheet->TileArea->width(), 1);
        InterfaceSheet->TileArea->setMinimumHeight(1);
        return;
    }
    // Each tile's top is computed from the tile before it, which has already been moved in this
    // pass.
    for (TPortBox* tile : PortBoxList)
        tile->move(0, ArrangePosition(*tile));
}

void ClearPortSelection() {
    if (SelectedPortBox) SelectedPortBox->SetSelected(false);
    SelectedPortBox = nullptr;
    // CurrentPortBox stays set; it simply goes unread while the settings are hidden.
    if (InterfaceSheet) InterfaceSheet->NotebookPorts->hide();
}

void UpdateAllPortBoxes() {
    for (TPortBox* tile : PortBoxList)
        tile->UpdateSummary();
}

void DeleteSelectedPort() {
    if (Connected() || !SelectedPortBox) return;
    // Hidden first: a field still being edited is written to its port while it lives.
    if (InterfaceSheet) InterfaceSheet->NotebookPorts->hide();
    TOVPort* port = SelectedPortBox->Port;
    // Cleared before the free, although the tile's destructor would clear it as well.
    SelectedPortBox = nullptr;
    // Destroying the port destroys its tile through the handle, which drops the tile from
    // PortBoxList and clears CurrentPortBox; the remaining tiles then close the gap.
    PortList.Free(port);
    ArrangePortBoxes();
}

TOVPort* CurrentPort() {
    return CurrentPortBox ? CurrentPortBox->Port : nullptr;
}
