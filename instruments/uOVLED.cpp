/*
 * Implements the LED lamp: its frame is filled with one of eleven colours, colour 0 for off and
 * one of colours 1..colorQty picked by ColorIndex from the latest value at each display update.
 * Colours, show flags and font are stored through the OVLED section, whose numbered light-colour
 * keys are written only up to colorQty. Setters refresh the caption or display, then report the
 * change with ElementChanged. LedTitle and NewLedLabel build the caption and the centred label
 * that the lamps share.
 */
#include "instruments/uOVLED.h"

#include "instruments/uElementHooks.h"
#include "instruments/uPaintedLabel.h"

#include <algorithm>

namespace {

constexpr int StartSize = 50;
constexpr TColor LabelColor = 0x808080;
// Index 0 is the night colour the frame shows at creation; indices 1..10 are the light colours.
constexpr std::array<TColor, TOVLED::MaxColors + 1> StartColors = {
    0x001122, 0x07F113, 0x0000FF, 0x00FFFF, 0x0080FF, 0xFF5413,
    0x8000FF, 0xFFFF00, 0x008080, 0x008000, 0xF5F5F5,
};

} // namespace

// Name "A" and source "x" give "A=x" with both flags, "=x" with the source only, and an empty
// caption with neither.
std::string LedTitle(const TOVElement& e, bool showDenom, bool showSource) {
    if (showDenom && showSource) return e.GetName() + "=" + e.GetSource();
    if (showDenom) return e.GetName();
    if (showSource) return "=" + e.GetSource();
    return {};
}

TPaintedLabel* NewLedLabel(QWidget* lamp) {
    auto* label = new TPaintedLabel(lamp, Qt::AlignCenter);
    TFontData font;
    font.Color = LabelColor;
    label->SetFont(font);
    return label;
}

TOVLED::TOVLED(QWidget* owner) : TOVElement(owner), colors(StartColors) {
    ElementType = etLED;
    InternalName = "OVLed";
    SourceKind = skNumber;
    Section = section;
    resize(StartSize, StartSize);
    SetFrameBrush(colors[0]);
    label = NewLedLabel(this);
    PanelResize();
    MakeEditImage();
    RefreshFlag = true;
}

TOVLED* TOVLED::ElemCreate() {
    return CreateOnCurrentSheet<TOVLED>();
}

void TOVLED::DefineRecord() {
    section = &TFLSet::Create("OVLED", &TOVLED::ElemCreate);
    DeclareDisabled();
    DeclareName();
    DeclareSource();
    TFLEBool::Create("showDenom", &TOVLED::GetShowDenom, &TOVLED::SetShowDenom);
    TFLEBool::Create("showSource", &TOVLED::GetShowSource, &TOVLED::SetShowSource);
    DeclarePosition();
    DeclareSize();
    TFLEInteger::Create("colorQty", &TOVLED::GetColorQty, &TOVLED::SetColorQty);
    TFLEColor::Create("ledOff", &TOVLED::GetLedOff, &TOVLED::SetLedOff);
    // Each light-colour key carries its index, which the colour accessors read as
    // TFileLoad::CurrentItemIndex; the pointers are kept so SelectColorKeys can switch the keys'
    // writing.
    for (int n = 1; n <= MaxColors; ++n)
        colorKeys[n] =
            &TFLEColor::Create("ledColor" + std::to_string(n), &TOVLED::GetLedColor, &TOVLED::SetLedColor)
                 .SetIndex(n);
    TFLEFont::Create("font", &TOVLED::GetFont, &TOVLED::SetFont);
    DeclareFrameColor();
    DeclareFrameWidth();
}

// Subtracting 0.000001 lets a whole number pick itself: 1 gives 0.999999, so index 1; 1.5 with
// three colours gives 2; 5 with three colours gives 3; any negative value gives 0.
int TOVLED::ColorIndex(double value, int colorQty) {
    const double x = value - 0.000001;
    for (int i = 0; i < colorQty; ++i)
        if (x < i) return i;
    return colorQty;
}

void TOVLED::UpdateDisplay() {
    TOVElement::UpdateDisplay();
    // The index is at most colorQty, which is at most MaxColors, so it stays within the eleven
    // colours.
    SetFrameBrush(colors[std::size_t(ColorIndex(Value(), colorQty))]);
    NotifyWebVisu(this);
}

void TOVLED::UpdateTitle() {
    label->SetCaption(LedTitle(*this, showDenom, showSource));
}

void TOVLED::SourceChanged() {
    UpdateTitle();
}

void TOVLED::PanelResize() {
    const int f = LayoutFrameWidth();
    // The label sits inside the frame on every side; sizes are floored at 0 when the frame is
    // wider than half the lamp.
    label->setGeometry(f, f, std::max(width() - 2 * f, 0), std::max(height() - 2 * f, 0));
}

void TOVLED::Duplicate() {
    TOVLED* copy = ElemCreate();
    if (!copy) return;
    if (section) section->ValueCopy(copy, this);
    copy->move(0, 0);
    ElementChanged(copy);
}

void TOVLED::SetShowDenom(bool on) {
    showDenom = on;
    UpdateTitle();
    ElementChanged(this);
}

void TOVLED::SetShowSource(bool on) {
    showSource = on;
    UpdateTitle();
    ElementChanged(this);
}

std::int32_t TOVLED::GetColorQty() const {
    // Updating the keys in the getter lets a save choose the written keys just before it writes
    // them.
    SelectColorKeys();
    return colorQty;
}

void TOVLED::SetColorQty(std::int32_t n) {
    // For example, 0 becomes 1 and 12 becomes 10.
    colorQty = std::clamp(n, 1, MaxColors);
    SelectColorKeys();
}

void TOVLED::SelectColorKeys() const {
    // Key 1 is left alone here, since colorQty is never below 1.
    for (int n = 2; n <= MaxColors; ++n)
        if (colorKeys[n]) colorKeys[n]->Write = n <= colorQty;
}

void TOVLED::SetLedOff(TColor c) {
    SetColor(0, c);
}

TColor TOVLED::GetLedColor() const {
    // An out-of-range index reads colour 1 or 10, while SetLedColor ignores such an index.
    return colors[std::size_t(std::clamp(TFileLoad::CurrentItemIndex, 1, MaxColors))];
}

void TOVLED::SetLedColor(TColor c) {
    const int index = TFileLoad::CurrentItemIndex;
    if (index < 1 || index > MaxColors) return;
    SetColor(index, c);
}

void TOVLED::SetColor(int index, TColor c) {
    colors[std::size_t(index)] = c;
    // The next display update shows the colour.
    SetValue(Value());
    ElementChanged(this);
}

TFontData TOVLED::GetFont() const {
    return label->Font();
}

void TOVLED::SetFont(const TFontData& f) {
    label->SetFont(f);
    ElementChanged(this);
}

void TOVLED::resizeEvent(QResizeEvent*) {
    PanelResize();
}
