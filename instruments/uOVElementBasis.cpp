/*
 * Implements the base of every instrument, together with the main-thread registries that the
 * class-level routines walk. Each element gets an id and goes into a map of living elements. It is
 * counted as an instrument until MakeAttached, and it can sit on a refresh list. Values reach
 * SetValue on delivering threads, which store them in atomics and spin-locked text and raise the
 * changed flag. On the main thread, RefreshAll clears that flag and calls UpdateDisplay.
 * TOVAnimElement checks connection and compile state before it calls a Terminal sender, then shows
 * the outcome as a bar animation.
 */
#include "instruments/uOVElementBasis.h"

#include "channels/uNumConvert.h"
#include "channels/uTerminal.h"
#include "channels/uTerminalHooks.h"
#include "expression/uCompileDriver.h"
#include "instruments/uElementHooks.h"
#include "instruments/uElementMessages.h"
#include "instruments/uSendAnim.h"

#include <QPainter>
#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <thread>

namespace {

// Main-thread lists. The living elements by id, which is also their creation order.
std::map<std::uint64_t, TOVElement*>& Living() {
    // A std::map iterates in ascending key order, and ids only grow, so iteration runs in creation
    // order.
    static std::map<std::uint64_t, TOVElement*> living;
    return living;
}

TPtrList<TOVElement>& RefreshList() {
    static TPtrList<TOVElement> list;
    return list;
}

// Living elements that are not attached.
int instrumentCount = 0;

using TDefineRecord = void (*)();
// Indexed by int(TElementRecord) and zero-initialised: a kind that never called SetElementRecord
// stays null and is skipped.
TDefineRecord ElementRecords[int(TElementRecord::Count)] = {};

std::uint64_t NextElementId() {
    static std::uint64_t last = 0;
    // Pre-increment from 0, so the first element gets id 1.
    return ++last;
}

// Takes the lock by swapping 0 for 1 with acquire order. While another holder has it, it rereads
// the lock up to five times, then yields the thread if the lock is still held.
void SpinLock(std::atomic<int>& lock) {
    int expected = 0;
    while (!lock.compare_exchange_weak(expected, 1, std::memory_order_acquire, std::memory_order_relaxed)) {
        // A failed compare_exchange writes the value it saw into expected, so expected must be
        // reset to 0 before the next try.
        expected = 0;
        for (int pass = 0; pass < 5 && lock.load(std::memory_order_relaxed) != 0; ++pass) {
        }
        if (lock.load(std::memory_order_relaxed) != 0) std::this_thread::yield();
    }
}

void SpinUnlock(std::atomic<int>& lock) {
    // The release store pairs with the acquire in SpinLock, so the next holder sees the text
    // written under the lock.
    lock.store(0, std::memory_order_release);
}

// What the channel store calls on the instruments.
class TInstrumentBaseHooks final : public TInstrumentHooks {
public:
    // Each hook forwards to the static routine of the same name; InitRefreshList installs one
    // instance.
    void HideCompileStateAll() override { TOVElement::HideCompileStateAll(); }
    void AskBeforeStreamStartAll() override { TOVElement::AskBeforeStreamStartAll(); }
    void StreamStartAll() override { TOVElement::StreamStartAll(); }
    void StreamStopAll() override { TOVElement::StreamStopAll(); }
    void RefreshAll() override { TOVElement::RefreshAll(); }
};

bool StoreConnected() {
    // A null Terminal counts as disconnected.
    return Terminal && Terminal->Connected();
}

} // namespace

// Walks back from maxBytes while the byte there is a UTF-8 continuation byte (10xxxxxx), so the
// cut lands on a lead byte. For "a" followed by a two-byte sequence with maxBytes 2, s[2]
// continues, cut becomes 1, and the result is "a".
std::string CutText(const std::string& s, std::size_t maxBytes) {
    if (s.size() <= maxBytes) return s;
    std::size_t cut = maxBytes;
    while (cut > 0 && (static_cast<unsigned char>(s[cut]) & 0xC0) == 0x80)
        --cut;
    return s.substr(0, cut);
}

// Counts lead bytes and returns the prefix that ends just before the lead byte of character
// maxChars+1. With maxChars 0, a non-empty string becomes empty.
std::string CutChars(const std::string& s, std::size_t maxChars) {
    std::size_t chars = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        // A character starts at every byte that does not continue a UTF-8 sequence.
        if ((static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) continue;
        if (chars == maxChars) return s.substr(0, i);
        ++chars;
    }
    return s;
}

// The element is registered, counted and put on the current sheet before any subclass constructor
// body runs.
TOVElement::TOVElement(QWidget* owner) : QWidget(owner), elementId(NextElementId()) {
    // It paints its background itself, with its brush.
    setAttribute(Qt::WA_NoSystemBackground);
    // Qt then paints nothing beneath it; SetFrameBrush clears this attribute again for a brush
    // that is not fully opaque.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Zero size until the instrument resizes itself.
    setGeometry(0, 0, 0, 0);
    Living().emplace(elementId, this);
    // Counted as an instrument here; MakeAttached takes the count back.
    ++instrumentCount;
    SheetHooks().AddElement(this);
}

TOVElement::~TOVElement() {
    // Unregister does nothing the second time, so subclasses that already called it are not
    // harmed.
    Unregister();
    delete editImage;
}

// Removes the element from each registry once; the unregistered flag also keeps MakeAttached from
// decrementing the count a second time.
void TOVElement::Unregister() {
    if (unregistered) return;
    unregistered = true;
    Living().erase(elementId);
    // Attached elements were already uncounted in MakeAttached.
    if (!Attached) --instrumentCount;
    if (refreshListed) RefreshList().Remove(this);
    SheetHooks().RemoveElement(this);
    // Waits for a notification in progress on another thread; none reaches the element afterwards.
    if (Terminal) Terminal->RemoveElement(this);
}

void TOVElement::SetValue(double x) {
    // The value and the numeric flag are relaxed stores; the release store of changed that follows
    // publishes them to a reader that acquires changed, so changed must be written last.
    value.store(x, std::memory_order_relaxed);
    valueIsNumber.store(true, std::memory_order_relaxed);
    changed.store(true, std::memory_order_release);
}

void TOVElement::SetValue(const std::string& s) {
    // The text goes in under the spin lock before the flags are set.
    SetStringValue(s);
    valueIsNumber.store(false, std::memory_order_relaxed);
    changed.store(true, std::memory_order_release);
}

void TOVElement::UpdateDisplay() {
    // Only clears the flag; overrides call this first and then read the value, so a value that
    // arrives during their read raises the flag again.
    changed.exchange(false, std::memory_order_acq_rel);
}

void TOVElement::ResetValue() {
    // Stores DefaultValue as a number and shows it at once, without waiting for the heartbeat.
    SetValue(DefaultValue);
    UpdateDisplay();
}

void TOVElement::ShowCompileState() {
    if (Attached) return;
    // The order decides the colour: disabled, then compiled, then warning, then error. A warning
    // without a compile shows grey, not red.
    if (Disabled)
        SetFramePen(InactiveFrameColor);
    else if (Compiled)
        SetFramePen(CompiledFrameColor);
    else if (Warning)
        SetFramePen(InactiveFrameColor);
    else
        SetFramePen(ErrorFrameColor);
}

void TOVElement::HideCompileState() {
    if (Attached) return;
    // Restores the user's frame colour, which the compile display never changed.
    SetFramePen(frameColor);
}

void TOVElement::SetStringValue(std::string_view s) {
    SpinLock(spinLock);
    text.assign(s);
    SpinUnlock(spinLock);
}

std::string TOVElement::GetStringValue() const {
    SpinLock(spinLock);
    std::string copy = text;
    SpinUnlock(spinLock);
    return copy;
}

void TOVElement::MakeEditImage() {
    editImage = EditingHooks().CreateEditImage(this);
}

void TOVElement::MakeAttached(std::string_view internalName) {
    // Decrements only if the element is still counted: neither already attached nor unregistered.
    if (!Attached && !unregistered) --instrumentCount;
    Attached = true;
    // The internal name is cut in bytes, to 20.
    InternalName = CutText(std::string(internalName), MaxInternalNameLength);
    hide();
}

void TOVElement::SetFrameBrush(TColor c) {
    frameBrush = c;
    // A brush of no colour fills nothing: the window then draws what lies under the element, as
    // the page shows the sheet there.
    const bool fills = ToQColor(c).alpha() == 255;
    // The attribute and the edit image change only when fills flips; the repaint happens either
    // way.
    if (fills != testAttribute(Qt::WA_OpaquePaintEvent)) {
        setAttribute(Qt::WA_OpaquePaintEvent, fills);
        ElementChanged(this);
    }
    update();
}

void TOVElement::SetFramePen(TColor c) {
    framePen = c;
    update();
}

void TOVElement::SetName(const std::string& s) {
    // The name is cut to 32 characters, not bytes.
    name = CutChars(s, MaxNameLength);
    UpdateTitle();
    ElementChanged(this);
}

void TOVElement::SetSource(const std::string& s) {
    // The source is cut to 255 bytes on a character boundary.
    source = CutText(s, MaxSourceLength);
    SourceChanged();
    ElementChanged(this);
}

void TOVElement::SetLeft(std::int32_t v) {
    // Coordinates above MaxCoordinate are ignored; negative ones pass.
    if (v > MaxCoordinate) return;
    move(v, y());
}

void TOVElement::SetTop(std::int32_t v) {
    if (v > MaxCoordinate) return;
    move(x(), v);
}

void TOVElement::SetWidth(std::int32_t v) {
    // A negative size becomes 0, and an unchanged size skips the resize.
    v = std::max(v, 0);
    if (v > MaxCoordinate || v == width()) return;
    resize(v, height());
}

void TOVElement::SetHeight(std::int32_t v) {
    v = std::max(v, 0);
    if (v > MaxCoordinate || v == height()) return;
    resize(width(), v);
}

void TOVElement::SetBckGndColor(TColor c) {
    SetFrameBrush(c);
    ElementChanged(this);
}

void TOVElement::SetFrameColor(TColor c) {
    // frameColor keeps the user's choice, while framePen is what is drawn at present.
    frameColor = c;
    SetFramePen(c);
    ElementChanged(this);
}

void TOVElement::SetFrameWidth(std::int32_t v) {
    // Stored as given; paintEvent and LayoutFrameWidth clamp it where it is used.
    frameWidth = v;
    update();
    PanelResize();
    ElementChanged(this);
}

void TOVElement::SetInit(double v) {
    DefaultValue = v;
    // Sets the stored number but neither the numeric flag nor the changed flag, so nothing is
    // redrawn.
    value.store(v, std::memory_order_relaxed);
}

std::int32_t TOVElement::GetInitVal() const {
    // Rounds in the current rounding mode (ties to even by default: 2.5 gives 2). NaN gives 0, and
    // values out of range clamp, so 1e12 gives 2147483647.
    const double r = std::nearbyint(DefaultValue);
    if (std::isnan(r)) return 0;
    return std::int32_t(std::clamp(r, double(std::numeric_limits<std::int32_t>::min()),
                                   double(std::numeric_limits<std::int32_t>::max())));
}

void TOVElement::SetInitVal(std::int32_t v) {
    SetInit(v);
}

TFLEBool& TOVElement::DeclareDisabled() {
    // Each Declare routine binds a file key to a getter and a setter on the section currently
    // being declared.
    return TFLEBool::Create("disabled", &TOVElement::GetDisabled, &TOVElement::SetDisabled);
}

TFLEString& TOVElement::DeclareName() {
    return TFLEString::Create("denom", &TOVElement::GetName, &TOVElement::SetName);
}

TFLEString& TOVElement::DeclareSource() {
    return TFLEString::Create("source", &TOVElement::GetSource, &TOVElement::SetSource);
}

TFLEIntXY& TOVElement::DeclarePosition() {
    return TFLEIntXY::Create("position", &TOVElement::GetLeft, &TOVElement::SetLeft, &TOVElement::GetTop,
                             &TOVElement::SetTop);
}

TFLEIntXY& TOVElement::DeclareSize() {
    return TFLEIntXY::Create("size", &TOVElement::GetWidth, &TOVElement::SetWidth, &TOVElement::GetHeight,
                             &TOVElement::SetHeight);
}

TFLEColor& TOVElement::DeclareBckGndColor(std::string_view key) {
    return TFLEColor::Create(key, &TOVElement::GetBckGndColor, &TOVElement::SetBckGndColor);
}

TFLEColor& TOVElement::DeclareFrameColor() {
    return TFLEColor::Create("frameColor", &TOVElement::GetFrameColor, &TOVElement::SetFrameColor);
}

TFLEInteger& TOVElement::DeclareFrameWidth() {
    return TFLEInteger::Create("framewidth", &TOVElement::GetFrameWidth, &TOVElement::SetFrameWidth);
}

TFLEReal& TOVElement::DeclareInit() {
    return TFLEReal::Create("init", &TOVElement::GetInit, &TOVElement::SetInit);
}

TFLEInteger& TOVElement::DeclareInitVal() {
    return TFLEInteger::Create("initVal", &TOVElement::GetInitVal, &TOVElement::SetInitVal);
}

// Fills the whole rectangle with the brush, then paints four bands of the frame width along the
// edges. With width 160, height 40 and frame width 4, the bands cover rows 0-3 and 36-39 and
// columns 0-3 and 156-159.
void TOVElement::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const int w = width();
    const int h = height();
    p.fillRect(0, 0, w, h, ToQColor(frameBrush));
    // The pen is centred on a rectangle inset by half its width, so the band covers exactly
    // the frame width inside the edges; a width below 1 still draws one pixel.
    const int band = std::clamp(frameWidth, 1, std::max(1, std::max(w, h)));
    const QColor pen = ToQColor(framePen);
    p.fillRect(0, 0, w, band, pen);
    p.fillRect(0, h - band, w, band, pen);
    p.fillRect(0, 0, band, h, pen);
    p.fillRect(w - band, 0, band, h, pen);
}

void TOVElement::InitRefreshList() {
    // Static, so the hooks outlive every caller that stored the pointer.
    static TInstrumentBaseHooks hooks;
    SetRefreshList({});
    ShowCompileStateOption = true;
    InstallInstrumentHooks(&hooks);
}

void TOVElement::RebuildRefreshList() {
    std::vector<TOVElement*> refreshing;
    for (TOVElement* e : SheetHooks().Elements())
        if (e->RefreshFlag) refreshing.push_back(e);
    SetRefreshList(std::move(refreshing));
}

// Clears the flag on the old members before setting it on the new ones, so an element that dropped
// off the list does not search it in Unregister.
void TOVElement::SetRefreshList(std::vector<TOVElement*> elements) {
    TPtrList<TOVElement>& list = RefreshList();
    for (TOVElement* e : list.Items)
        e->refreshListed = false;
    list.Items = std::move(elements);
    for (TOVElement* e : list.Items)
        e->refreshListed = true;
}

void TOVElement::RefreshAll() {
    const TPtrList<TOVElement>& list = RefreshList();
    for (int i = 0; i < list.Count(); ++i) {
        TOVElement* e = list[i];
        // The exchange clears the flag before UpdateDisplay runs; the base UpdateDisplay then
        // finds it false unless a new value arrived in between.
        if (e->changed.exchange(false, std::memory_order_acq_rel)) e->UpdateDisplay();
    }
}

void TOVElement::AskBeforeStreamStartAll() {
    for (TOVElement* e : SheetHooks().Elements())
        if (!e->Disabled && e->StreamFlag) e->AskBeforeStreamStart();
}

void TOVElement::StreamStartAll() {
    for (TOVElement* e : SheetHooks().Elements())
        if (!e->Disabled && e->StreamFlag) e->StreamStart();
}

void TOVElement::StreamStopAll() {
    for (TOVElement* e : SheetHooks().Elements())
        if (!e->Disabled && e->StreamFlag) e->StreamStop();
}

void TOVElement::ShowCompileStateAll() {
    // Nothing is shown while the option is off, while connected, or in edit mode;
    // compileStateShown records that a show took place, so that the hide can undo it.
    if (!ShowCompileStateOption || StoreConnected() || EditingHooks().EditModeActive()) return;
    compileStateShown = true;
    for (TOVElement* e : SheetHooks().Elements())
        e->ShowCompileState();
    SetHiddenElementsVisible(true);
}

void TOVElement::HideCompileStateAll() {
    if (!compileStateShown) return;
    compileStateShown = false;
    for (TOVElement* e : SheetHooks().Elements())
        e->HideCompileState();
    SetHiddenElementsVisible(false);
}

void TOVElement::SetElementRecord(TElementRecord kind, void (*defineRecord)()) {
    const int index = int(kind);
    // An index out of range is ignored; a second call for the same kind replaces the first
    // routine.
    if (index >= 0 && index < int(TElementRecord::Count)) ElementRecords[index] = defineRecord;
}

void TOVElement::RegisterElementRecords() {
    // Runs in array order, which is the order of TElementRecord.
    for (TDefineRecord define : ElementRecords)
        if (define) define();
}

void TOVElement::LanguageChanged() {
    EditingHooks().RebuildEditorPages();
}

void TOVElement::ElementChanged(TOVElement* element) {
    // Nothing happens for a null element or one without an edit image.
    if (element && element->editImage) EditingHooks().RefreshEditImage(element->editImage, element);
}

void TOVElement::NotifyWebVisu(TOVElement* element) {
    // Web clients are told only while connected.
    if (element && StoreConnected()) WebVisuHooks().DisplayChanged(element->WebIndex);
}

void TOVElement::NotifyWebVisuOwner(const QWidget& control) {
    // Past its own destructor an instrument is a plain widget, and the cast finds none.
    NotifyWebVisu(dynamic_cast<TOVElement*>(control.parentWidget()));
}

std::vector<TOVElement*> TOVElement::AllElements() {
    std::vector<TOVElement*> all;
    all.reserve(Living().size());
    for (const auto& [id, e] : Living())
        all.push_back(e);
    return all;
}

TOVElement* TOVElement::FindElement(std::uint64_t id) {
    const auto it = Living().find(id);
    return it == Living().end() ? nullptr : it->second;
}

int TOVElement::InstrumentCount() {
    return instrumentCount;
}

TAttachedOVElement::TAttachedOVElement(QWidget* host) : TOVElement(host) {
    // An empty internal name; the count is taken back at once, so attached elements never count as
    // instruments.
    MakeAttached({});
}

void TAttachedOVElement::SetValue(double x) {
    // The base stores first, so the callback runs on the delivering thread with the value already
    // in place.
    TOVElement::SetValue(x);
    if (OnValue) OnValue(x);
}

void TAttachedOVElement::SetValue(const std::string& s) {
    TOVElement::SetValue(s);
    if (OnText) OnText(s);
}

void TAttachedOVElement::ResetValue() {
    TOVElement::ResetValue();
    if (OnReset) OnReset();
}

bool TOVAnimElement::CanSend() {
    // Refuses with yellow when disconnected and red when connected but not compiled; the bar shows
    // only with showAnim on.
    const bool connected = StoreConnected();
    if (connected && Compiled) return true;
    if (showAnim) StartAnim(connected ? AnimNotCompiled : AnimNotSent);
    return false;
}

void TOVAnimElement::SendAnim(bool ok) {
    if (showAnim) StartAnim(ok ? AnimSent : AnimNotSent);
}

void TOVAnimElement::SendValue(double x) {
    if (!CanSend()) return;
    if (!std::isfinite(x)) {
        RefusedAnim();
        return;
    }
    bool ok = false;
    // ok reports whether the channel store accepted the value; SendAnim turns it into green or
    // yellow.
    Terminal->SendFloat(OutputChannel, x, ok);
    SendAnim(ok);
}

void TOVAnimElement::SendText(const std::string& text) {
    if (!CanSend()) return;
    if (!TTerminal::CanCarryText(OutputChannel, text)) {
        RefusedAnim();
        return;
    }
    bool ok = false;
    Terminal->SendString(OutputChannel, text, ok);
    SendAnim(ok);
}

void TOVAnimElement::SendNumberText(const std::string& text) {
    if (!CanSend()) return;
    bool isNumber = false;
    // Only isNumber is used; the converted number is discarded and the text is sent as typed.
    TryStrToFloatAnySep(text, isNumber);
    if (!isNumber) {
        RefusedAnim();
        return;
    }
    bool ok = false;
    Terminal->SendFloatText(OutputChannel, text, ok);
    SendAnim(ok);
}

void TOVAnimElement::RefusedAnim() {
    if (showAnim) StartAnim(AnimNotCompiled);
}

void TOVAnimElement::StartAnim(int kind) {
    // The bar spans the element's width at TAnim::BarHeight.
    TAnim::Start(this, width(), TAnim::BarHeight, kind);
}

TFLEBool& TOVAnimElement::DeclareShowAnim() {
    return TFLEBool::Create("showAnim", &TOVAnimElement::GetShowAnim, &TOVAnimElement::SetShowAnim);
}

bool PostSetOutput(const TOVElement* element, bool on) {
    // The flag travels as the message parameter, 1 or 0.
    return PostElementMessage(MsgSetOutput, element, on ? 1 : 0);
}
