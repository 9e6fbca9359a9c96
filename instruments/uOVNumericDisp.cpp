/*
 * Shows the number an expression yields as text, with an optional title made of the name and
 * source. UpdateDisplay formats the last value to the chosen decimals, adds the unit and sets the
 * right-aligned value label. UpdateTitle fills the left-aligned title label, and PanelResize makes
 * it as wide as its caption and leaves the rest of the width to the value. Every setter ends in
 * ElementChanged.
 */
#include "instruments/uOVNumericDisp.h"

#include "channels/uNumConvert.h"
#include "instruments/uElementHooks.h"
#include "instruments/uGraphicsHelper.h"
#include "instruments/uPaintedLabel.h"

#include <algorithm>

namespace {

constexpr int StartWidth = 200;
constexpr int StartHeight = 40;
constexpr int StartFontSize = 12;

} // namespace

TOVNumericDisp::TOVNumericDisp(QWidget* owner) : TOVElement(owner) {
    ElementType = etNumericDisp;
    SourceKind = skNumber;
    InternalName = "OVNumericDisp";
    Section = section;
    resize(StartWidth, StartHeight);
    TFontData font;
    font.Size = StartFontSize;
    valueLabel = new TPaintedLabel(this, Qt::AlignRight | Qt::AlignVCenter);
    titleLabel = new TPaintedLabel(this, Qt::AlignLeft | Qt::AlignVCenter);
    // Both labels start with the same geometry and a 12-point font; PanelResize then sets their
    // real places.
    for (TPaintedLabel* label : {valueLabel, titleLabel}) {
        label->setGeometry(8, 8, StartWidth - 16, StartHeight - 16);
        label->SetFont(font);
    }
    valueLabel->SetCaption("0");
    PanelResize();
    MakeEditImage();
    // Sets the value to 0 and draws it once, with RefreshFlag raised before UpdateDisplay.
    SetValue(0.0);
    RefreshFlag = true;
    UpdateDisplay();
}

TOVNumericDisp* TOVNumericDisp::ElemCreate() {
    return CreateOnCurrentSheet<TOVNumericDisp>();
}

void TOVNumericDisp::DefineRecord() {
    section = &TFLSet::Create("OVNUMERICDISP", &TOVNumericDisp::ElemCreate);
    DeclareDisabled();
    DeclareName();
    DeclareSource();
    TFLEString::Create("unit", &TOVNumericDisp::GetUnit, &TOVNumericDisp::SetUnit);
    DeclarePosition();
    DeclareSize();
    TFLEBool::Create("showName", &TOVNumericDisp::GetShowName, &TOVNumericDisp::SetShowName);
    TFLEBool::Create("showSource", &TOVNumericDisp::GetShowSource, &TOVNumericDisp::SetShowSource);
    TFLEBool::Create("showUnit", &TOVNumericDisp::GetShowUnit, &TOVNumericDisp::SetShowUnit);
    TFLEInteger::Create("decimal", &TOVNumericDisp::GetDecimal, &TOVNumericDisp::SetDecimal);
    TFLEBool::Create("fixedDecimal", &TOVNumericDisp::GetFixedDecimal, &TOVNumericDisp::SetFixedDecimal);
    TFLEFont::Create("font", &TOVNumericDisp::GetFont, &TOVNumericDisp::SetFont);
    DeclareBckGndColor();
    DeclareFrameColor();
    DeclareFrameWidth();
}

void TOVNumericDisp::UpdateDisplay() {
    TOVElement::UpdateDisplay();
    // A value that is no number leaves the value label as it was, after the base class has run.
    if (!ValueIsNumber()) return;
    // The padding of a whole number uses the platform's mark; shown numbers use the user's.
    std::string text = ToUserSeparator(FormatDecimals(FloatToStrUser(Value()), decimal, fixedDecimal));
    // The unit follows the digits without a space, e.g. 3.14 with unit "V" shows "3.14V".
    if (showUnit) text += unit;
    valueLabel->SetCaption(text);
    NotifyWebVisu(this);
}

void TOVNumericDisp::ResetValue() {
    SetValue(0.0);
    UpdateDisplay();
}

void TOVNumericDisp::UpdateTitle() {
    std::string title;
    // Each part ends in "=" and an empty name or source is left out: name "T" and source "a+b"
    // give "T=a+b=".
    if (showName && !GetName().empty()) title += GetName() + "=";
    if (showSource && !GetSource().empty()) title += GetSource() + "=";
    titleLabel->SetCaption(title);
    PanelResize();
}

void TOVNumericDisp::SourceChanged() {
    UpdateTitle();
}

void TOVNumericDisp::PanelResize() {
    const int f = LayoutFrameWidth();
    const int h = std::max(height() - 2 * f, 0);
    const int w = GetTextWidth(titleLabel->Caption(), titleLabel->Font());
    titleLabel->setGeometry(f + 3, f, w, h);
    // The value label starts 6 pixels left of the title's right edge and ends 3 pixels inside the
    // right frame.
    valueLabel->setGeometry(f + w - 3, f, std::max(width() - 2 * f - w, 0), h);
}

void TOVNumericDisp::Duplicate() {
    TOVNumericDisp* copy = ElemCreate();
    if (!copy) return;
    if (section) section->ValueCopy(copy, this);
    copy->move(0, 0);
    ElementChanged(copy);
}

void TOVNumericDisp::SetUnit(const std::string& s) {
    // Units longer than MaxUnitLength are cut by CutChars.
    unit = CutChars(s, MaxUnitLength);
    UpdateDisplay();
    ElementChanged(this);
}

void TOVNumericDisp::SetShowName(bool on) {
    showName = on;
    UpdateTitle();
    ElementChanged(this);
}

void TOVNumericDisp::SetShowSource(bool on) {
    showSource = on;
    UpdateTitle();
    ElementChanged(this);
}

void TOVNumericDisp::SetShowUnit(bool on) {
    showUnit = on;
    UpdateDisplay();
    ElementChanged(this);
}

void TOVNumericDisp::SetDecimal(std::int32_t n) {
    // Counts outside 0..20 are clamped, and the value is set again before the redraw.
    decimal = std::clamp(n, 0, MaxDecimals);
    SetValue(Value());
    UpdateDisplay();
    ElementChanged(this);
}

void TOVNumericDisp::SetFixedDecimal(bool on) {
    fixedDecimal = on;
    UpdateDisplay();
    ElementChanged(this);
}

TFontData TOVNumericDisp::GetFont() const {
    return valueLabel->Font();
}

void TOVNumericDisp::SetFont(const TFontData& f) {
    valueLabel->SetFont(f);
    titleLabel->SetFont(f);
    // The title label is as wide as its caption in the new font.
    PanelResize();
    ElementChanged(this);
}

void TOVNumericDisp::resizeEvent(QResizeEvent*) {
    PanelResize();
}
