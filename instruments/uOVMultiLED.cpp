/*
 * Shows a number as a row of LEDs, one per bit. A value may arrive on any thread: SetValue stores
 * it and posts at most one pending SetOutput to the main thread, which converts the value with
 * BitPattern and hands the bits to TLEDBar. The bar paints the LEDs from the right, sharing its
 * width among them and 2-pixel gaps. The show flags decide whether a title row sits above the bar,
 * and FlagChanged grows or shrinks the element so the bar keeps its height.
 */
#include "instruments/uOVMultiLED.h"

#include "instruments/uElementHooks.h"
#include "instruments/uGraphicsHelper.h"
#include "instruments/uPaintedLabel.h"

#include <QPaintEvent>
#include <algorithm>
#include <cmath>

namespace {

constexpr int StartWidth = 200;
constexpr int StartHeight = 40;
constexpr TColor StartFill = 0xC0C0C0;
constexpr double OffShare = 0.4;
// 2^63: from here on a number has no 64-bit integer.
constexpr double IntegerLimit = 9223372036854775808.0;

// The nearest whole number as a text; NaN, infinities and numbers beyond 64 bits give 0.
std::string WholeText(double value) {
    // nearbyint rounds in the current rounding mode, halves to even by default, so 2.5 gives "2";
    // the negated test also sends NaN to "0".
    const double r = std::nearbyint(value);
    if (!(r > -IntegerLimit && r < IntegerLimit)) return "0";
    return std::to_string(static_cast<std::int64_t>(r));
}

} // namespace

// --- painter ---

TLEDBar::TLEDBar(QWidget* owner) : QWidget(owner) {
    // The widget paints all its pixels itself, and mouse events pass through to the element
    // beneath.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void TLEDBar::SetBits(std::uint64_t bits) {
    pattern = bits;
    update();
}

void TLEDBar::paintEvent(QPaintEvent* event) {
    canvas.Paint(*this, event->rect(), {}, GapColor, [this] { PaintLEDs(); });
}

void TLEDBar::PaintLEDs() {
    const int w = canvas.Width();
    const int h = canvas.Height();
    const int n = std::clamp(BitCount, MinBits, MaxBits);
    // Each gap takes 2 pixels and the rest is shared: width 188 with 8 LEDs leaves 174, 21 pixels
    // each, and the 6 left over go to the six rightmost LEDs, so 6 * 22 + 2 * 21 + 14 = 188.
    const int room = w - 2 * (n - 1);
    const int ledWidth = room / n;
    int rest = room % n;
    int x = w - 1;
    std::uint64_t mask = 1;
    // From the right: the rightmost LEDs take the pixels left over, one each.
    for (int bit = 0; bit < n; ++bit) {
        const TColor color = (pattern & mask) ? LedColor : LedOffColor;
        mask <<= 1;
        // A bar too narrow for its gaps gives a negative room; the LEDs then get zero width
        // instead of a negative one.
        int lines = std::max(ledWidth, 0);
        if (rest > 0) {
            ++lines;
            --rest;
        }
        canvas.FillRect(x - lines + 1, 0, x + 1, h, color);
        x -= lines;
        if (bit != n - 1) x -= 2; // the gap, already in the gap colour
    }
    // A 4 by 4 notch at the bottom right corner.
    canvas.FillRect(w - 4, h - 4, w, h, GapColor);
}

// --- LED row ---

TOVMultiLED::TOVMultiLED(QWidget* owner) : TOVElement(owner) {
    ElementType = etMultiLED;
    InternalName = "OVMultiLed";
    SourceKind = skNumber;
    Section = section;
    resize(StartWidth, StartHeight);
    bar = new TLEDBar(this);
    bar->setGeometry(6, 6, StartWidth - 12, StartHeight - 12);
    SetFrameBrush(StartFill);
    titleLabel = new TPaintedLabel(this, Qt::AlignLeft | Qt::AlignVCenter);
    valueLabel = new TPaintedLabel(this, Qt::AlignRight | Qt::AlignVCenter);
    labelHeight = GetTextHeight(titleLabel->Font());
    PanelResize();
    MakeEditImage();
}

TOVMultiLED::~TOVMultiLED() {
    // No receive thread may post for the element once it goes.
    Unregister();
}

TOVMultiLED* TOVMultiLED::ElemCreate() {
    return CreateOnCurrentSheet<TOVMultiLED>();
}

void TOVMultiLED::DefineRecord() {
    using M = TOVMultiLED;
    section = &TFLSet::Create("OVMultiLED", &M::ElemCreate);
    DeclareDisabled();
    DeclareName();
    DeclareSource();
    TFLEBool::Create("showDenom", &M::GetShowDenom, &M::SetShowDenom);
    TFLEBool::Create("showSource", &M::GetShowSource, &M::SetShowSource);
    TFLEBool::Create("showValue", &M::GetShowValue, &M::SetShowValue);
    DeclarePosition();
    DeclareSize();
    TFLEInteger::Create("bits", &M::GetBits, &M::SetBits);
    TFLEColor::Create("ledColor", &M::GetLedColor, &M::SetLedColor);
    TFLEColor::Create("ledOffColor", &M::GetLedOffColor, &M::SetLedOffColor);
    TFLEFont::Create("font", &M::GetFont, &M::SetFont);
    DeclareBckGndColor("backGndColor");
    TFLEColor::Create("frameColor", &TOVElement::GetFrameColor, &M::SetFrameAndGapColor);
    DeclareFrameWidth();
}

std::uint64_t TOVMultiLED::BitPattern(double value) {
    const double r = std::nearbyint(value);
    // Zero, negatives and NaN fail the test and give 0; e.g. 13.4 becomes 13, binary 1101, which
    // lights bits 0, 2 and 3.
    if (!(r > 0 && r < IntegerLimit)) return 0;
    return static_cast<std::uint64_t>(r) & 0xFFFFFFFFu;
}

void TOVMultiLED::SetValue(double x) {
    TOVElement::SetValue(x);
    // One post shows every value that arrives until it is handled: the queue stays short.
    if (outputPosted.exchange(true, std::memory_order_acq_rel)) return;
    // A failed post clears the flag again, so the next value tries to post instead of waiting for
    // a SetOutput that will not come.
    if (!PostSetOutput(this, true)) outputPosted.store(false, std::memory_order_release);
}

void TOVMultiLED::SetOutput(bool) {
    // The flag is cleared before the value is read, so a value stored while this runs gets a new
    // post and is shown.
    outputPosted.store(false, std::memory_order_release);
    const std::uint64_t n = BitPattern(Value());
    bar->SetBits(n);
    // Here the value label shows the pattern as a number, e.g. 13 for 13.4.
    valueLabel->SetCaption(showValue ? std::to_string(n) : std::string());
    NotifyWebVisu(this);
}

void TOVMultiLED::UpdateTitle() {
    std::string title;
    if (showDenom) title += GetName();
    if (showSource) title += "=" + GetSource();
    // Example: name "A", source "x" and the value shown give "A=x=", with the number in the value
    // label to its right.
    if (showValue && (showDenom || showSource)) title += "=";
    titleLabel->SetCaption(title);
    valueLabel->SetCaption(showValue ? WholeText(Value()) : std::string());
    PanelResize();
}

void TOVMultiLED::SourceChanged() {
    UpdateTitle();
}

void TOVMultiLED::PanelResize() {
    const int f = LayoutFrameWidth();
    const int w = width();
    const int h = height();
    // The LEDs start below a title row only when one of the flags shows something in it.
    const int top = showDenom || showSource || showValue ? f + labelHeight : f;
    const int titleWidth = GetTextWidth(titleLabel->Caption(), titleLabel->Font());
    bar->setGeometry(f, top, std::max(w - 2 * f, 0), std::max(h - top - f, 0));
    titleLabel->setGeometry(f, f, titleWidth, labelHeight);
    // The value label begins where the title's text ends and takes the rest of the width, 3 pixels
    // short of the frame.
    valueLabel->setGeometry(f + titleWidth, f, std::max(w - titleWidth - 2 * f - 3, 0), labelHeight);
}

void TOVMultiLED::Duplicate() {
    TOVMultiLED* copy = ElemCreate();
    if (!copy) return;
    if (section) section->ValueCopy(copy, this);
    copy->move(0, 0);
    ElementChanged(copy);
}

void TOVMultiLED::FlagChanged() {
    const int f = LayoutFrameWidth();
    const bool any = showDenom || showSource || showValue;
    // The title row is added above the LEDs, or taken away, without squeezing them.
    if (any && bar->y() == f) SetHeight(height() + labelHeight);
    if (!any && bar->y() > f) SetHeight(height() - labelHeight);
    UpdateTitle();
    ElementChanged(this);
}

void TOVMultiLED::SetShowDenom(bool on) {
    showDenom = on;
    FlagChanged();
}

void TOVMultiLED::SetShowSource(bool on) {
    showSource = on;
    FlagChanged();
}

void TOVMultiLED::SetShowValue(bool on) {
    showValue = on;
    FlagChanged();
}

void TOVMultiLED::SetBits(std::int32_t n) {
    // Counts outside 2..32 are stored clamped.
    bar->BitCount = std::clamp(n, TLEDBar::MinBits, TLEDBar::MaxBits);
    bar->update();
    ElementChanged(this);
}

void TOVMultiLED::SetLedColor(TColor c) {
    bar->LedColor = c;
    // Each new light colour overwrites the off colour, so a separate off colour has to be set
    // after it.
    bar->LedOffColor = ScaleColor(c, OffShare);
    bar->update();
    ElementChanged(this);
}

void TOVMultiLED::SetLedOffColor(TColor c) {
    bar->LedOffColor = c;
    // Passing the value through SetValue again posts a SetOutput, which repaints the bar in the
    // new off colour.
    SetValue(Value());
    ElementChanged(this);
}

void TOVMultiLED::SetFrameAndGapColor(TColor c) {
    SetFrameColor(c);
    // An unchanged colour skips the repaint of the bar.
    if (bar->GapColor == c) return;
    bar->GapColor = c;
    bar->update();
}

TFontData TOVMultiLED::GetFont() const {
    return titleLabel->Font();
}

void TOVMultiLED::SetFont(const TFontData& f) {
    titleLabel->SetFont(f);
    valueLabel->SetFont(f);
    // The title row's height follows the font, and PanelResize places the bar below it.
    labelHeight = GetTextHeight(f);
    PanelResize();
    ElementChanged(this);
}

void TOVMultiLED::resizeEvent(QResizeEvent*) {
    PanelResize();
}
