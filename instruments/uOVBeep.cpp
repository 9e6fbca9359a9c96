/*
 * Turns input values into a tone. SetValue, on the delivering thread, posts on/off switches to the
 * main thread. There SetOutput starts the tone through the shared sound manager; in pulsed and
 * impulse modes a timer whose interval is the on time lets TimerTick alternate tone and pause. The
 * atomic state and retrigger flag are what the two threads share. StreamStart opens the sound
 * manager once per connection and StreamStop closes it, with streamOpen keeping the two paired.
 */
#include "instruments/uOVBeep.h"

#include "channels/uTerminal.h"
#include "instruments/uElementHooks.h"
#include "instruments/uFunctionPictures.h"
#include "instruments/uPaintedLabel.h"
#include "instruments/uSoundManager.h"
#include "platform/uResourceStrings.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

namespace {

const TResourceString sbeepdenom{"uovbeep.sbeepdenom", "Tongeber"};

constexpr int StartWidth = 160;
constexpr int StartHeight = 40;
constexpr int StartFrameWidth = 4;
constexpr int LabelHeight = 20;
const QRect PictureRect(0, 0, 24, 20);
// Values up to this are "off".
constexpr double OnThreshold = 1e-6;

bool Connected() {
    return Terminal && Terminal->Connected();
}

// Seconds to whole milliseconds, rounded to the nearest: 0.1234 s gives 123.
int PeriodMs(double seconds) {
    return int(std::nearbyint(seconds * 1000));
}

} // namespace

TOVBeep::TOVBeep(QWidget* owner) : TOVElement(owner) {
    ElementType = etBeep;
    InternalName = "OVBeep";
    SourceKind = skNumber;
    Section = section;
    StreamFlag = true;
    timer.setInterval(PeriodMs(onTime));
    QObject::connect(&timer, &QTimer::timeout, this, [this] { TimerTick(); });
    resize(StartWidth, StartHeight);
    firstLabel = new TPaintedLabel(this, Qt::AlignLeft | Qt::AlignVCenter);
    secondLabel = new TPaintedLabel(this, Qt::AlignLeft | Qt::AlignVCenter);
    firstLabel->setGeometry(28, 0, StartWidth - 3, LabelHeight);
    secondLabel->setGeometry(3, LabelHeight, StartWidth - 3, LabelHeight);
    SetFrameWidth(StartFrameWidth);
    SetName(RSUtf8(sbeepdenom));
    MakeEditImage();
}

// The sound manager is closed only if StreamStart opened it, so Open and Close stay paired.
TOVBeep::~TOVBeep() {
    Unregister();
    timer.stop();
    TSoundManager& sound = TSoundManager::Instance();
    sound.StopSound(this);
    if (streamOpen) sound.Close();
}

TOVBeep* TOVBeep::ElemCreate() {
    return CreateOnCurrentSheet<TOVBeep>();
}

void TOVBeep::DefineRecord() {
    section = &TFLSet::Create("OVBEEP", &TOVBeep::ElemCreate);
    DeclareDisabled();
    DeclareName();
    DeclareSource();
    TFLEBool::Create("showDenom", &TOVBeep::GetShowDenom, &TOVBeep::SetShowDenom);
    DeclarePosition();
    DeclareSize();
    TFLEEnum::Create("mode", &TOVBeep::GetMode, &TOVBeep::SetMode, {"continuous", "pulsed", "impuls"});
    TFLEReal::Create("onTime", &TOVBeep::GetOnTime, &TOVBeep::SetOnTime);
    TFLEInteger::Create("frequency", &TOVBeep::GetFrequency, &TOVBeep::SetFrequency);
    TFLEBool::Create("hideInRun", &TOVElement::HideInRun);
    TFLEBool::Create("showAnim", &TOVBeep::GetShowAnim, &TOVBeep::SetShowAnim);
}

// Touches neither the timer nor the sound, since this runs on the delivering thread. In impulse
// mode a value that arrives while a pulse sounds or pauses only sets retrigger, so TimerTick adds
// one pulse after the pause.
void TOVBeep::SetValue(double x) {
    TOVElement::SetValue(x);
    if (!Connected()) return;
    // Zero, negatives and tiny values switch off at once in every mode, cutting a running pulse
    // short.
    if (x <= OnThreshold) {
        PostSetOutput(this, false);
        return;
    }
    // NaN counts as on.
    if (mode == bmImpulse && state.load(std::memory_order_acquire) != bsSilent)
        retrigger.store(true, std::memory_order_release);
    else
        PostSetOutput(this, true);
}

// Off stops everything; on starts a tone only from silence, so repeated on values leave a running
// cycle alone.
void TOVBeep::SetOutput(bool on) {
    if (!on) {
        timer.stop();
        ShowFrame(SilentColor);
        TSoundManager::Instance().StopSound(this);
        state.store(bsSilent, std::memory_order_release);
        return;
    }
    // A switch posted before a disconnect arrives after it: no tone without a connection.
    if (!Connected()) return;
    if (state.load(std::memory_order_acquire) != bsSilent) {
        if (mode == bmImpulse) retrigger.store(true, std::memory_order_release);
        return;
    }
    Sound();
    // Continuous mode sounds until an off arrives; the other modes hand the rhythm to TimerTick.
    if (mode != bmContinuous) timer.start();
}

void TOVBeep::Sound() {
    TSoundManager::Instance().StartSound(this);
    state.store(bsSounding, std::memory_order_release);
    if (showAnim) ShowFrame(SoundingColor);
}

// Each tick ends one on time: a tone becomes a pause; after a pause, pulsed mode sounds again and
// impulse mode does so only if retriggered, otherwise the timer stops. Example: impulse mode,
// onTime 0.5, one value gives 0.5 s of tone, 0.5 s of pause, then silence.
void TOVBeep::TimerTick() {
    if (state.load(std::memory_order_acquire) == bsSounding) {
        ShowFrame(SilentColor);
        TSoundManager::Instance().StopSound(this);
        state.store(bsPause, std::memory_order_release);
    } else if (mode == bmPulsed || retrigger.load(std::memory_order_acquire)) {
        Sound();
        retrigger.store(false, std::memory_order_release);
    } else {
        timer.stop();
        state.store(bsSilent, std::memory_order_release);
    }
}

void TOVBeep::StreamStart() {
    // Whatever sounded before the connection stops with it.
    timer.stop();
    TSoundManager& sound = TSoundManager::Instance();
    sound.StopSound(this);
    state.store(bsSilent, std::memory_order_release);
    retrigger.store(false, std::memory_order_release);
    if (!streamOpen) sound.Open();
    streamOpen = true;
}

void TOVBeep::StreamStop() {
    timer.stop();
    ShowFrame(SilentColor);
    TSoundManager& sound = TSoundManager::Instance();
    sound.StopSound(this);
    state.store(bsSilent, std::memory_order_release);
    if (streamOpen) sound.Close();
    streamOpen = false;
}

// Unchanged colours return early, so the web view is notified only of real changes.
void TOVBeep::ShowFrame(TColor c) {
    if (FrameBrush() == c && FramePen() == c) return;
    SetFrameBrush(c);
    SetFramePen(c);
    NotifyWebVisu(this);
}

void TOVBeep::UpdateTitle() {
    LayOut();
}

void TOVBeep::SourceChanged() {
    LayOut();
}

void TOVBeep::PanelResize() {
    // The labels are 3 pixels narrower than the element and never negative: width 160 gives 157.
    const int w = std::max(width() - 3, 0);
    firstLabel->resize(w, LabelHeight);
    secondLabel->resize(w, LabelHeight);
}

// With showDenom the name sits beside the picture and "=source" goes on a second row, height 40;
// without it the source takes the first row and the height drops to 20.
void TOVBeep::LayOut() {
    const std::string source = "=" + GetSource();
    firstLabel->SetCaption(showDenom ? GetName() : source);
    secondLabel->SetCaption(source);
    secondLabel->setVisible(showDenom);
    resize(width(), showDenom ? StartHeight : StartHeight - LabelHeight);
}

void TOVBeep::Duplicate() {
    TOVBeep* copy = ElemCreate();
    if (!copy) return;
    if (section) section->ValueCopy(copy, this);
    copy->move(0, 0);
    ElementChanged(copy);
}

void TOVBeep::SetMode(std::int32_t m) {
    if (m < bmContinuous || m > bmImpulse) return;
    mode = m;
    ElementChanged(this);
}

// NaN is ignored and other values are clamped to 0.1..10000 s; the interval is set only when the
// kept value differs from the current one by more than 1e-6.
void TOVBeep::SetOnTime(double seconds) {
    if (std::isnan(seconds)) return;
    const double kept = std::clamp(seconds, MinOnTime, MaxOnTime);
    if (std::abs(kept - onTime) > 1e-6) timer.setInterval(PeriodMs(kept));
    onTime = kept;
    ElementChanged(this);
}

void TOVBeep::SetFrequency(std::int32_t hz) {
    frequency = std::clamp(hz, MinFrequency, MaxFrequency);
    ElementChanged(this);
}

void TOVBeep::SetShowDenom(bool on) {
    showDenom = on;
    LayOut();
    ElementChanged(this);
}

void TOVBeep::SetShowAnim(bool on) {
    showAnim = on;
    ElementChanged(this);
}

void TOVBeep::paintEvent(QPaintEvent* event) {
    TOVElement::paintEvent(event);
    QPainter p(this);
    p.drawImage(PictureRect, BeepPicture());
}

void TOVBeep::resizeEvent(QResizeEvent*) {
    PanelResize();
}
