/*
 * Puts an icon in the desktop's notification area for as long as the instrument lives, and draws a
 * small panel for it on the sheet. The constructor builds the hidden line-out element, the two
 * painted labels, the context menu and the QSystemTrayIcon, then shows the picture for index 0.
 * Each displayed value goes through IconIndex into currentIndex and then ShowTrayIcon, which picks
 * a picture by connection state and skips the tray update when that picture is already shown. A
 * click either restores the main window in tray mode or sends 1 through the line-out element's
 * channel. Tray mode is claimed and given back through TrayHooks, and picture files load into
 * TPictureSlots whose read errors feed the tool tip.
 */
#include "instruments/uOVTrayIcon.h"

#include "channels/uTerminal.h"
#include "instruments/uBuiltinPictures.h"
#include "instruments/uElementHooks.h"
#include "instruments/uPaintedLabel.h"
#include "instruments/uTrayHooks.h"
#include "platform/uResourceStrings.h"

#include <QAction>
#include <QIcon>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QSystemTrayIcon>
#include <algorithm>

namespace {

const TResourceString straydenom{"uovtrayicon.straydenom", "Taskleistensymbol"};
const TResourceString strayclose{"uovtrayicon.strayclose", "Schließen"};

constexpr int StartWidth = 160;
constexpr int StartHeight = 40;
constexpr int StartFrameWidth = 4;
constexpr TColor PanelColor = 0xC0C0C0;
constexpr int LabelHeight = 20;
constexpr QPoint SymbolPlace(0, 0);
// A tray shows its icons at a few dozen pixels; a larger picture is kept at this size at most.
constexpr int MaxIconSide = 64;

// A missing Terminal counts as not connected, so ShowTrayIcon then falls back to the offline
// picture.
bool StoreConnected() {
    return Terminal && Terminal->Connected();
}

} // namespace

// All MaxIcons slots exist from the start, so IconPicture(n) is valid for every n in 0..MaxIcons-1
// whatever iconQty is.
TOVTrayIcon::TOVTrayIcon(QWidget* owner) : TOVAnimElement(owner), iconPictures(MaxIcons, TPictureSlot("")) {
    ElementType = etTrayIcon;
    InternalName = "OVTrayIcon";
    SourceKind = skNumber;
    Section = section;
    RefreshFlag = true;
    StreamFlag = true;
    // The line-out element only carries the output source; its compile state and channel decide
    // whether SendClick can send.
    lineOut = new TOVElement(this);
    lineOut->MakeAttached("OVTrayIconLineOut");
    lineOut->SourceKind = skOutput;
    resize(StartWidth, StartHeight);
    SetFrameBrush(PanelColor);
    SetFrameColor(PanelColor);
    nameLabel = new TPaintedLabel(this, Qt::AlignLeft | Qt::AlignVCenter);
    sourceLabel = new TPaintedLabel(this, Qt::AlignLeft | Qt::AlignVCenter);
    SetFrameWidth(StartFrameWidth);

    // The menu is declared before trayIcon, so as a unique_ptr member it is destroyed after the
    // tray icon that points to it.
    menu = std::make_unique<QMenu>();
    QAction* close = menu->addAction(RS(strayclose));
    QObject::connect(close, &QAction::triggered, this, [this] { CloseClick(); });
    trayIcon = std::make_unique<QSystemTrayIcon>();
    trayIcon->setContextMenu(menu.get());
    QObject::connect(trayIcon.get(), &QSystemTrayIcon::activated, this,
                     [this](QSystemTrayIcon::ActivationReason reason) {
                         if (reason == QSystemTrayIcon::Trigger) IconClick();
                     });
    // The icon gets a picture before it first appears; currentIndex is still 0 here.
    ShowTrayIcon(currentIndex);
    trayIcon->show();

    SetName(RSUtf8(straydenom));
    SourceChanged();
    MakeEditImage();
}

TOVTrayIcon::~TOVTrayIcon() {
    // Only the instance that holds tray mode gives it back, so destroying any other tray icon
    // leaves the holder's claim alone.
    if (!trayMode) return;
    trayMode = false;
    TrayHooks().TrayModeOff();
}

TOVTrayIcon* TOVTrayIcon::ElemCreate() {
    return CreateOnCurrentSheet<TOVTrayIcon>();
}

void TOVTrayIcon::DefineRecord() {
    section = &TFLSet::Create("OVTrayIcon", &TOVTrayIcon::ElemCreate);
    DeclareDisabled();
    DeclareName();
    DeclareSource();
    TFLEString::Create("outSource", &TOVTrayIcon::GetOutSource, &TOVTrayIcon::SetOutSource);
    TFLEBool::Create("showDenom", &TOVTrayIcon::GetShowDenom, &TOVTrayIcon::SetShowDenom);
    TFLEBool::Create("showSource", &TOVTrayIcon::GetShowSource, &TOVTrayIcon::SetShowSource);
    TFLEBool::Create("trayMode", &TOVTrayIcon::GetTrayMode, &TOVTrayIcon::SetTrayMode);
    DeclarePosition();
    DeclareSize();
    TFLEString::Create("offlineIconFile", &TOVTrayIcon::GetOfflineIconFile, &TOVTrayIcon::SetOfflineIconFile)
        .FileName = true;
    TFLEInteger::Create("iconQty", &TOVTrayIcon::GetPicQty, &TOVTrayIcon::SetPicQty);
    // Every one of the MaxIcons file keys is declared, and each key pointer is kept so that
    // SelectIconKeys can stop the unused ones from being written; SetIndex(n) ties a key to the
    // index that GetIconFile and SetIconFile read through TFileLoad::CurrentItemIndex.
    for (int n = 0; n < MaxIcons; ++n) {
        TFLEintrag& key = TFLEString::Create("iconFile" + std::to_string(n), &TOVTrayIcon::GetIconFile,
                                             &TOVTrayIcon::SetIconFile)
                              .SetIndex(n);
        key.FileName = true;
        iconKeys[std::size_t(n)] = &key;
    }
}

// Fractions round up and values within 1e-6 above a whole number count as that number. With
// iconQty 5: 2.3 gives 3, 2.0000005 gives 2, -4 gives 0, 7 gives 4. A NaN fails every comparison
// and also gives 4, and an iconQty of 0 or less gives 0.
int TOVTrayIcon::IconIndex(double value, int iconQty) {
    for (int i = 0; i < iconQty; ++i)
        if (i > value - 0.000001) return i;
    return std::max(iconQty - 1, 0);
}

void TOVTrayIcon::UpdateDisplay() {
    TOVElement::UpdateDisplay();
    // The index is kept so that stream start and stop and later picture loads can show the same
    // icon again.
    currentIndex = IconIndex(Value(), iconQty);
    ShowTrayIcon(currentIndex);
}

// The connection state may have changed, and ShowTrayIcon reads it afresh; an unchanged picture
// costs nothing because of the cache-key check.
void TOVTrayIcon::StreamStart() {
    ShowTrayIcon(currentIndex);
}

void TOVTrayIcon::StreamStop() {
    ShowTrayIcon(currentIndex);
}

void TOVTrayIcon::ShowTrayIcon(int index) {
    const QImage* chosen = nullptr;
    // Offline, the user's offline picture is used if it loaded; otherwise a built-in picture is
    // used.
    if (!StoreConnected()) {
        chosen = offlinePicture.Picture().isNull() ? &BuiltinPicture("orvelan_schwarz")
                                                   : &offlinePicture.Picture();
    } else {
        // The index is checked against MaxIcons, not iconQty, and a slot whose file did not load
        // falls back to the built-in picture.
        const bool own = index >= 0 && index < MaxIcons && !IconPicture(index).isNull();
        chosen = own ? &IconPicture(index) : &BuiltinPicture("orvelan_gruen");
    }
    // The heartbeat shows the same icon again and again; the tray redraws only for a new one.
    if (!shownIcon.isNull() && chosen->cacheKey() == shownKey) return;
    shownKey = chosen->cacheKey();
    // For example, a 256x128 picture becomes 64x32, while a 48x48 one is used as it is.
    shownIcon = chosen->width() > MaxIconSide || chosen->height() > MaxIconSide
                    ? chosen->scaled(MaxIconSide, MaxIconSide, Qt::KeepAspectRatio, Qt::SmoothTransformation)
                    : *chosen;
    trayIcon->setIcon(QIcon(QPixmap::fromImage(shownIcon)));
}

void TOVTrayIcon::IconClick() {
    if (trayMode)
        TrayHooks().RestoreFromTray();
    else
        SendClick();
}

void TOVTrayIcon::SendClick() {
    // A disabled instrument takes no part in running; its compile flags are stale.
    if (Disabled) return;
    if (!CanSend()) return;
    // An uncompiled output or a channel of 0 or below shows the refusal animation and sends
    // nothing.
    if (!lineOut->Compiled || lineOut->OutputChannel <= 0) {
        RefusedAnim();
        return;
    }
    bool ok = false;
    // ok receives the outcome of the send, and SendAnim shows success or failure from it.
    Terminal->SendFloatText(lineOut->OutputChannel, "1", ok);
    SendAnim(ok);
}

void TOVTrayIcon::CloseClick() {
    TrayHooks().CloseMainWindow();
}

void TOVTrayIcon::LoadPicture(int n, const std::string& file) {
    // An index outside the slots is ignored; this also covers a CurrentItemIndex outside
    // 0..MaxIcons-1.
    if (n < 0 || n >= MaxIcons) return;
    TPictureSlot& slot = iconPictures[std::size_t(n)];
    // Load leaves the old picture in place when a file cannot be read, so clearing first makes a
    // failed read leave no picture, and ShowTrayIcon then shows the built-in default.
    slot.Clear();
    slot.SetFile(file);
    ShowIconsLeftOut();
    // The tray is updated only when the changed slot is the one the current value selects.
    if (n == currentIndex) ShowTrayIcon(n);
}

void TOVTrayIcon::LoadOfflinePicture(const std::string& file) {
    offlinePicture.Clear();
    offlinePicture.SetFile(file);
    ShowIconsLeftOut();
    ShowTrayIcon(currentIndex);
}

void TOVTrayIcon::ShowIconsLeftOut() {
    // The offline slot comes first and then all MaxIcons icon slots, including those beyond
    // iconQty; the tool tip lists failures in that order.
    std::vector<const TPictureSlot*> pictureSlots{&offlinePicture};
    for (const TPictureSlot& slot : iconPictures)
        pictureSlots.push_back(&slot);
    ShowPicturesLeftOut(*this, pictureSlots);
}

void TOVTrayIcon::UpdateTitle() {
    nameLabel->SetCaption(showDenom && !GetName().empty() ? GetName() : std::string());
}

void TOVTrayIcon::SourceChanged() {
    sourceLabel->SetCaption(showSource && !GetSource().empty() ? "=" + GetSource() : std::string());
}

void TOVTrayIcon::PanelResize() {
    // The width is clamped at 0 for panels narrower than 3 pixels. The name sits at x 28 beside
    // the symbol, and the source sits on the second row.
    const int labelWidth = std::max(width() - 3, 0);
    nameLabel->setGeometry(28, 0, labelWidth, LabelHeight);
    sourceLabel->setGeometry(3, LabelHeight, labelWidth, LabelHeight);
}

void TOVTrayIcon::Duplicate() {
    TOVTrayIcon* copy = ElemCreate();
    if (!copy) return;
    // section is null until DefineRecord has run, and then the copy keeps its default values.
    if (section) section->ValueCopy(copy, this);
    copy->move(0, 0);
    ElementChanged(copy);
}

void TOVTrayIcon::ShowCompileState() {
    // Outside tray mode, or while disabled, the base rule applies. In tray mode the compiled
    // colour shows when one side is compiled and the other is at least warned, the inactive colour
    // when both are only warned, and the error colour otherwise.
    if (Attached) return;
    if (Disabled || !trayMode) {
        TOVElement::ShowCompileState();
        return;
    }
    const TOVElement& out = *lineOut;
    if ((Compiled && (out.Compiled || out.Warning)) || (Warning && out.Compiled))
        SetFramePen(CompiledFrameColor);
    else if (Warning && out.Warning)
        SetFramePen(InactiveFrameColor);
    else
        SetFramePen(ErrorFrameColor);
}

void TOVTrayIcon::LanguageUpdate() {
    // The close action is the only action ever added to the menu, so front() is that action.
    menu->actions().front()->setText(RS(strayclose));
}

const std::string& TOVTrayIcon::GetOutSource() const {
    return lineOut->GetSource();
}

void TOVTrayIcon::SetOutSource(const std::string& s) {
    lineOut->SetSource(s);
    ElementChanged(this);
}

void TOVTrayIcon::SetShowDenom(bool on) {
    showDenom = on;
    UpdateTitle();
    ElementChanged(this);
}

void TOVTrayIcon::SetShowSource(bool on) {
    showSource = on;
    SourceChanged();
    ElementChanged(this);
}

void TOVTrayIcon::SetTrayMode(bool on) {
    // Setting the current value again is a no-op, so the hooks are never called twice in a row for
    // the same state.
    if (on == trayMode) return;
    if (!on) {
        TrayHooks().TrayModeOff();
        trayMode = false;
    } else if (TrayHooks().TrayModeHeld()) {
        // Another tray icon holds it.
        return;
    } else {
        // The flag takes what TrayModeOn returns, so a refused claim leaves trayMode false.
        trayMode = TrayHooks().TrayModeOn();
    }
    ElementChanged(this);
}

void TOVTrayIcon::SetOfflineIconFile(const std::string& s) {
    LoadOfflinePicture(s);
    ElementChanged(this);
}

std::int32_t TOVTrayIcon::GetPicQty() const {
    // The write flags are static and shared by every tray icon, so each time a count is read they
    // are set again from this instance's count.
    SelectIconKeys();
    return iconQty;
}

void TOVTrayIcon::SetPicQty(std::int32_t n) {
    // For example, 0 becomes 1 and 15 becomes 10.
    iconQty = std::clamp(n, 1, MaxIcons);
    SelectIconKeys();
    ElementChanged(this);
}

void TOVTrayIcon::SelectIconKeys() const {
    // Key 0 is always written. With iconQty 3, keys 1 and 2 are written and keys 3 to 9 are not.
    for (int n = 1; n < MaxIcons; ++n)
        if (TFLEintrag* key = iconKeys[std::size_t(n)]) key->Write = n < iconQty;
}

std::string TOVTrayIcon::GetIconFile() const {
    const int i = TFileLoad::CurrentItemIndex;
    // An index outside the slots reads as no file.
    if (i < 0 || i >= MaxIcons) return {};
    return iconPictures[std::size_t(i)].File();
}

void TOVTrayIcon::SetIconFile(const std::string& s) {
    LoadPicture(TFileLoad::CurrentItemIndex, s);
    ElementChanged(this);
}

void TOVTrayIcon::paintEvent(QPaintEvent* event) {
    TOVElement::paintEvent(event);
    QPainter p(this);
    // The symbol is drawn over the base paint, at the top-left where the labels leave room for it.
    p.drawImage(SymbolPlace, BuiltinPicture("ovtrayicon2"));
}

void TOVTrayIcon::resizeEvent(QResizeEvent*) {
    PanelResize();
}
