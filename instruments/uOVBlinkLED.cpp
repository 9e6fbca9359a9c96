/*
 * Flashes a lamp for incoming values. SetValue, on the delivering thread, accepts values above
 * 1e-6 or NaN while connected, and either posts one flash to the main thread or, during a flash,
 * sets reflash. On the main thread SetOutput lights the lamp and starts the timer, and each
 * TimerTick steps from lit to pause, then to lit again or idle. The atomics state, reflash and
 * flashPosted are what the threads share. Setting the light colour derives the night colour,
 * unless a saved night colour was loaded just before.
 */
#include "instruments/uOVBlinkLED.h"

#include "channels/uTerminal.h"
#include "instruments/uElementHooks.h"
#include "instruments/uGraphicsHelper.h"
#include "instruments/uOVLED.h"
#include "instruments/uPaintedLabel.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int StartSize = 50;
constexpr double NightShare = 0.1;

int IntervalMs(double seconds) {
    return int(std::nearbyint(seconds * 1000));
}

} // namespace

TOVBlinkLED::TOVBlinkLED(QWidget* owner) : TOVElement(owner) {
    ElementType = etBlinkLED;
    InternalName = "OVBlinkLed";
    SourceKind = skNumber;
    Section = section;
    StreamFlag = true;
    resize(StartSize, StartSize);
    SetFrameBrush(ledOffColor);
    label = NewLedLabel(this);
    timer.setInterval(IntervalMs(onTime));
    QObject::connect(&timer, &QTimer::timeout, this, [this] { TimerTick(); });
    PanelResize();
    MakeEditImage();
}

TOVBlinkLED::~TOVBlinkLED() {
    // No receive thread may reach SetValue once the flash state goes.
    Unregister();
}

TOVBlinkLED* TOVBlinkLED::ElemCreate() {
    return CreateOnCurrentSheet<TOVBlinkLED>();
}

void TOVBlinkLED::DefineRecord() {
    using B = TOVBlinkLED;
    section = &TFLSet::Create("OVBLINKLED", &B::ElemCreate);
    DeclareDisabled();
    DeclareName();
    DeclareSource();
    TFLEBool::Create("showDenom", &B::GetShowDenom, &B::SetShowDenom);
    TFLEBool::Create("showSource", &B::GetShowSource, &B::SetShowSource);
    DeclarePosition();
    DeclareSize();
    TFLEColor::Create("ledOffColor", &B::GetLedOffColor, &B::SetSavedLedOffColor);
    TFLEColor::Create("ledColor", &B::GetLedColor, &B::SetSavedLedColor);
    TFLEReal::Create("onTime", &B::GetOnTime, &B::SetOnTime);
    TFLEFont::Create("font", &B::GetFont, &B::SetFont);
    DeclareFrameColor();
    DeclareFrameWidth();
}

void TOVBlinkLED::SetValue(double x) {
    TOVElement::SetValue(x);
    if (!Terminal || !Terminal->Connected()) return;
    // NaN fails every comparison, so it is tested on its own to count as on; values up to 1e-6 are
    // ignored.
    if (!(x > 0.000001 || std::isnan(x))) return;
    if (state.load(std::memory_order_relaxed) != Idle) {
        reflash.store(true, std::memory_order_relaxed);
        return;
    }
    // Only the first value since the last flash started posts one; if posting fails the flag is
    // reset so a later value can try again.
    if (flashPosted.exchange(true, std::memory_order_acq_rel)) return;
    if (!PostSetOutput(this, true)) flashPosted.store(false, std::memory_order_release);
}

// The argument is ignored: each posted switch starts a flash. The timer starts here, so the lit
// phase lasts a full on time.
void TOVBlinkLED::SetOutput(bool) {
    flashPosted.store(false, std::memory_order_release);
    SetFrameBrush(ledColor);
    state.store(Lit, std::memory_order_relaxed);
    timer.start();
    NotifyWebVisu(this);
}

// Example, onTime 0.5: 0.5 s lit, then 0.5 s dark, and a value during either half lights the lamp
// again after the pause, so a steady stream blinks once per second.
void TOVBlinkLED::TimerTick() {
    if (state.load(std::memory_order_relaxed) == Lit) {
        SetFrameBrush(ledOffColor);
        state.store(Pause, std::memory_order_relaxed);
    } else if (reflash.exchange(false, std::memory_order_relaxed)) {
        SetFrameBrush(ledColor);
        state.store(Lit, std::memory_order_relaxed);
    } else {
        // The end of the pause changes nothing shown.
        timer.stop();
        state.store(Idle, std::memory_order_relaxed);
        return;
    }
    NotifyWebVisu(this);
}

// Clears what a previous connection left, so a first value is not taken as a reflash.
void TOVBlinkLED::StreamStart() {
    state.store(Idle, std::memory_order_relaxed);
    reflash.store(false, std::memory_order_relaxed);
}

// The lamp goes dark; the state is left for StreamStart to reset.
void TOVBlinkLED::StreamStop() {
    timer.stop();
    SetFrameBrush(ledOffColor);
}

void TOVBlinkLED::UpdateTitle() {
    label->SetCaption(LedTitle(*this, showDenom, showSource));
}

void TOVBlinkLED::SourceChanged() {
    UpdateTitle();
}

void TOVBlinkLED::PanelResize() {
    // The label fills the inside of the frame: width 50 with frame 2 gives 46.
    const int f = LayoutFrameWidth();
    label->setGeometry(f, f, std::max(width() - 2 * f, 0), std::max(height() - 2 * f, 0));
}

void TOVBlinkLED::Duplicate() {
    TOVBlinkLED* copy = ElemCreate();
    if (!copy) return;
    if (section) section->ValueCopy(copy, this);
    copy->move(0, 0);
    ElementChanged(copy);
}

void TOVBlinkLED::SetShowDenom(bool on) {
    showDenom = on;
    UpdateTitle();
    ElementChanged(this);
}

void TOVBlinkLED::SetShowSource(bool on) {
    showSource = on;
    UpdateTitle();
    ElementChanged(this);
}

void TOVBlinkLED::SetLedColor(TColor c) {
    ledColor = c;
    ledOffColor = ScaleColor(c, NightShare);
    SetFrameBrush(ledOffColor);
    ElementChanged(this);
}

void TOVBlinkLED::SetLedOffColor(TColor c) {
    ledOffColor = c;
    TOVElement::SetValue(Value());
    // Between flashes the lamp shows the night colour at once.
    if (State() == Idle && !timer.isActive()) SetFrameBrush(ledOffColor);
    ElementChanged(this);
}

// The mark keeps the light colour loaded next from overwriting this night colour.
void TOVBlinkLED::SetSavedLedOffColor(TColor c) {
    SetLedOffColor(c);
    offColorSaved = true;
}

void TOVBlinkLED::SetSavedLedColor(TColor c) {
    // The mark protects one light colour only; later ones derive the night colour again.
    if (!offColorSaved) {
        SetLedColor(c);
        return;
    }
    offColorSaved = false;
    ledColor = c;
    ElementChanged(this);
}

void TOVBlinkLED::SetOnTime(double seconds) {
    if (std::isnan(seconds)) return;
    seconds = std::clamp(seconds, MinOnTime, MaxOnTime);
    if (std::abs(seconds - onTime) <= 0.000001) return;
    onTime = seconds;
    timer.setInterval(IntervalMs(onTime));
}

TFontData TOVBlinkLED::GetFont() const {
    return label->Font();
}

void TOVBlinkLED::SetFont(const TFontData& f) {
    label->SetFont(f);
    ElementChanged(this);
}

void TOVBlinkLED::resizeEvent(QResizeEvent*) {
    PanelResize();
}
