/*
 * Runs a widget that, while the stream runs, computes an attached expression on a repeating timer
 * and sends the result to the clock's output channel, with a send animation and optionally the
 * formatted value. StreamStart turns the interval into a timer period. Periods too long for Qt's
 * int millisecond timer are split into equal parts; the timeout lambda counts them and calls
 * ClockTick after the last. ClockTick needs a connected terminal and never sends a non-finite
 * value. Property setters refresh the labels through UpdateTitle and LayOut, which stack the name,
 * input/value and output rows.
 */
#include "instruments/uOVClock.h"

#include "channels/uNumConvert.h"
#include "channels/uTerminal.h"
#include "instruments/uElementHooks.h"
#include "instruments/uFunctionPictures.h"
#include "instruments/uGraphicsHelper.h"
#include "instruments/uPaintedLabel.h"
#include "platform/uResourceStrings.h"

#include <QPainter>
#include <algorithm>
#include <cmath>
#include <limits>

namespace {

const TResourceString sclkdenom{"uovclock.sclkdenom", "Taktausgabe"};

constexpr int StartWidth = 160;
constexpr int StartHeight = 60;
constexpr int StartFrameWidth = 4;
constexpr int LabelHeight = 20;
const QRect PictureRect(1, 0, 24, 20);

// The largest millisecond count QTimer::start accepts as an int; StreamStart splits any longer
// period into parts no longer than this.
constexpr double MaxTimerMs = std::numeric_limits<int>::max();

} // namespace

TOVClock::TOVClock(QWidget* owner) : TOVAnimElement(owner) {
    ElementType = etNone;
    InternalName = "OVClock";
    SourceKind = skOutput;
    Section = section;
    StreamFlag = true;
    // The expression is held by this attached child rather than by the clock itself. It is kept
    // out of dependency registration, and ClockTick computes it through CalculateLocked.
    inputElement = new TOVElement(this);
    inputElement->MakeAttached("OVClockFormelCh");
    inputElement->RegisterDependencies = false;
    inputElement->SourceKind = skNumber;
    QObject::connect(&timer, &QTimer::timeout, this, [this] {
        // Each timeout is one part of the period; only the timeout that completes partsPerPeriod
        // parts ticks, and then the count starts again.
        if (++partsDone < partsPerPeriod) return;
        partsDone = 0;
        ClockTick();
    });
    resize(StartWidth, StartHeight);
    nameLabel = new TPaintedLabel(this, Qt::AlignLeft | Qt::AlignVCenter);
    inLabel = new TPaintedLabel(this, Qt::AlignLeft | Qt::AlignVCenter);
    valueLabel = new TPaintedLabel(this, Qt::AlignRight | Qt::AlignVCenter);
    outLabel = new TPaintedLabel(this, Qt::AlignLeft | Qt::AlignVCenter);
    SetFrameWidth(StartFrameWidth);
    SetName(RSUtf8(sclkdenom));
    MakeEditImage();
}

TOVClock* TOVClock::ElemCreate() {
    return CreateOnCurrentSheet<TOVClock>();
}

void TOVClock::DefineRecord() {
    section = &TFLSet::Create("OVCLOCK", &TOVClock::ElemCreate);
    DeclareDisabled();
    DeclareName();
    TFLEString::Create("inSource", &TOVClock::GetInSource, &TOVClock::SetInSource);
    TFLEString::Create("outSource", &TOVClock::GetOutSource, &TOVClock::SetOutSource);
    TFLEBool::Create("showDenom", &TOVClock::GetShowDenom, &TOVClock::SetShowDenom);
    TFLEBool::Create("showInSource", &TOVClock::GetShowInSource, &TOVClock::SetShowInSource);
    TFLEBool::Create("showOutSource", &TOVClock::GetShowOutSource, &TOVClock::SetShowOutSource);
    DeclarePosition();
    DeclareSize();
    TFLEReal::Create("interval", &TOVClock::GetInterval, &TOVClock::SetInterval);
    TFLEBool::Create("hideInRun", &TOVElement::HideInRun);
    DeclareShowAnim();
}

void TOVClock::StreamStart() {
    if (!Compiled || !inputElement->Compiled) return;
    // A running timer keeps its period; a new interval takes effect here.
    const double periodMs = std::nearbyint(std::clamp(interval, MinInterval, MaxInterval) * 1000);
    // Example: interval 1 s gives periodMs 1000, 1 part and a 1000 ms timer. Interval 2592000 s
    // gives 2592000000 ms, so ceil(2592000000 / 2147483647) = 2 parts of 1296000000 ms each.
    partsPerPeriod = int(std::ceil(periodMs / MaxTimerMs));
    partsDone = 0;
    timer.start(int(std::nearbyint(periodMs / partsPerPeriod)));
    // Sends once at start, so the first value does not wait a whole period.
    ClockTick();
}

void TOVClock::StreamStop() {
    timer.stop();
}

void TOVClock::ClockTick() {
    // Without a connected terminal nothing is computed, sent or animated.
    if (!Terminal || !Terminal->Connected()) return;
    Terminal->CalculateLocked(inputElement);
    const double value = inputElement->Value();
    // The channel store refuses NaN and the infinities; the clock shows it red.
    if (!std::isfinite(value)) {
        if (!HideInRun) RefusedAnim();
        return;
    }
    bool ok = false;
    // SendFloat fills ok, which SendAnim uses to pick the animation.
    Terminal->SendFloat(OutputChannel, value, ok);
    if (showValue) {
        std::string sent = ToUserSeparator(FormatDecimals(FloatToStrUser(value), decimals, fixedDecimals));
        // The caption and the web view are updated only when the formatted text changes, not on
        // every tick with the same value.
        if (sent != lastSent) {
            lastSent = std::move(sent);
            valueLabel->SetCaption(lastSent);
            NotifyWebVisu(this);
        }
    }
    if (!HideInRun) SendAnim(ok);
}

void TOVClock::UpdateTitle() {
    // When the name is hidden the caption is a blank, and LayOut also hides the label.
    nameLabel->SetCaption(showDenom ? GetName() : " ");
    LayOut();
}

void TOVClock::SourceChanged() {
    UpdateTitle();
}

void TOVClock::PanelResize() {
    LayOut();
}

void TOVClock::LayOut() {
    const int w = width();
    // The name starts right of the 24 px clock picture drawn at PictureRect.
    nameLabel->setGeometry(28, 0, std::max(w - 31, 0), LabelHeight);
    nameLabel->setVisible(showDenom);

    std::string inText;
    // "=" is added only when the value follows on the same row.
    if (showInSource) inText = showValue ? GetInSource() + "=" : GetInSource();
    inLabel->SetCaption(inText);
    const int inWidth = GetTextWidth(inText, inLabel->Font());
    inLabel->setGeometry(3, LabelHeight, inWidth, LabelHeight);
    valueLabel->SetCaption(showValue ? lastSent : std::string());
    valueLabel->setGeometry(inWidth + 5, LabelHeight, std::max(w - inWidth - 8, 0), LabelHeight);

    const bool middleRow = showInSource || showValue;
    outLabel->SetCaption(showOutSource ? ">> " + GetSource() : std::string());
    // The output row moves to the third row when the input/value row is in use. The widget is 60
    // px high only when both rows show, otherwise 40 px.
    outLabel->setGeometry(3, middleRow ? 2 * LabelHeight : LabelHeight, std::max(w - 6, 0), LabelHeight);
    resize(w, showOutSource && middleRow ? StartHeight : StartHeight - LabelHeight);
}

void TOVClock::Duplicate() {
    TOVClock* copy = ElemCreate();
    if (!copy) return;
    // Properties are copied through the section declared in DefineRecord; before that runs, the
    // copy keeps its defaults.
    if (section) section->ValueCopy(copy, this);
    copy->move(0, 0);
    ElementChanged(copy);
}

void TOVClock::ShowCompileState() {
    // Compiled needs both the clock and its expression to have compiled. A warning greys the frame
    // only when both carry one.
    if (Disabled || (Warning && inputElement->Warning))
        SetFramePen(InactiveFrameColor);
    else if (Compiled && inputElement->Compiled)
        SetFramePen(CompiledFrameColor);
    else
        SetFramePen(ErrorFrameColor);
}

const std::string& TOVClock::GetInSource() const {
    return inputElement->GetSource();
}

void TOVClock::SetInSource(const std::string& s) {
    inputElement->SetSource(s);
    UpdateTitle();
    ElementChanged(this);
}

void TOVClock::SetShowDenom(bool on) {
    showDenom = on;
    UpdateTitle();
    ElementChanged(this);
}

void TOVClock::SetShowInSource(bool on) {
    showInSource = on;
    UpdateTitle();
    ElementChanged(this);
}

void TOVClock::SetShowOutSource(bool on) {
    showOutSource = on;
    UpdateTitle();
    ElementChanged(this);
}

void TOVClock::SetInterval(double seconds) {
    // NaN would pass through std::clamp unchanged, so it is ignored and the old interval stays.
    if (std::isnan(seconds)) return;
    interval = std::clamp(seconds, MinInterval, MaxInterval);
    ElementChanged(this);
}

void TOVClock::SetShowValue(bool on) {
    showValue = on;
    UpdateTitle();
    ElementChanged(this);
}

void TOVClock::SetDecimals(std::int32_t n) {
    // Decimal places are kept within 0..MaxDecimals (20).
    decimals = std::clamp(n, 0, MaxDecimals);
    ElementChanged(this);
}

void TOVClock::SetFixedDecimals(bool on) {
    fixedDecimals = on;
    ElementChanged(this);
}

void TOVClock::paintEvent(QPaintEvent* event) {
    TOVElement::paintEvent(event);
    QPainter p(this);
    // The clock picture is drawn after the base painting, so it lies on top of the frame.
    p.drawImage(PictureRect, ClockPicture());
}

void TOVClock::resizeEvent(QResizeEvent*) {
    PanelResize();
}
