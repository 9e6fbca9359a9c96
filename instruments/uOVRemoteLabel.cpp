/*
 * A remote label: a word-wrapping painted label fills the area inside the frame, and its caption
 * follows the element's string value on each UpdateDisplay. The constructor seeds both the caption
 * and the string value with the start text and draws once. ResetValue puts the saved initial text
 * back as the value. Number values leave the caption as it was.
 */
#include "instruments/uOVRemoteLabel.h"

#include "instruments/uElementHooks.h"
#include "instruments/uPaintedLabel.h"

#include <algorithm>

namespace {

constexpr int StartWidth = 200;
constexpr int StartHeight = 40;
constexpr int StartFontSize = 12;
constexpr const char* StartText = "leer";

} // namespace

TOVRemoteLabel::TOVRemoteLabel(QWidget* owner) : TOVElement(owner), initText(StartText) {
    ElementType = etRemoteLabel;
    SourceKind = skText;
    InternalName = "OVRemoteLabel";
    Section = section;
    resize(StartWidth, StartHeight);
    label = new TPaintedLabel(this, Qt::AlignCenter, true);
    label->setGeometry(8, 8, StartWidth - 16, StartHeight - 16);
    TFontData font;
    font.Size = StartFontSize;
    label->SetFont(font);
    label->SetCaption(StartText);
    PanelResize();
    MakeEditImage();
    SetStringValue(StartText);
    RefreshFlag = true;
    UpdateDisplay();
}

TOVRemoteLabel* TOVRemoteLabel::ElemCreate() {
    return CreateOnCurrentSheet<TOVRemoteLabel>();
}

void TOVRemoteLabel::DefineRecord() {
    section = &TFLSet::Create("OVREMOTELABEL", &TOVRemoteLabel::ElemCreate);
    DeclareDisabled();
    DeclareName();
    DeclareSource();
    DeclarePosition();
    DeclareSize();
    TFLEString::Create("initVal", &TOVRemoteLabel::GetInitText, &TOVRemoteLabel::SetInitText);
    TFLEFont::Create("font", &TOVRemoteLabel::GetFont, &TOVRemoteLabel::SetFont);
    DeclareBckGndColor();
    DeclareFrameColor();
    DeclareFrameWidth();
}

void TOVRemoteLabel::UpdateDisplay() {
    TOVElement::UpdateDisplay();
    // A number value keeps the previous text on screen and sends no web notification.
    if (ValueIsNumber()) return;
    label->SetCaption(GetStringValue());
    NotifyWebVisu(this);
}

void TOVRemoteLabel::ResetValue() {
    // Unlike SetInitText, which only changes the caption, this also replaces the string value.
    SetStringValue(initText);
    UpdateDisplay();
}

void TOVRemoteLabel::PanelResize() {
    const int f = LayoutFrameWidth();
    // Negative sizes from a wide frame are clamped to 0.
    label->setGeometry(f, f, std::max(width() - 2 * f, 0), std::max(height() - 2 * f, 0));
}

void TOVRemoteLabel::Duplicate() {
    TOVRemoteLabel* copy = ElemCreate();
    if (!copy) return;
    if (section) section->ValueCopy(copy, this);
    copy->move(0, 0);
    ElementChanged(copy);
}

void TOVRemoteLabel::SetInitText(const std::string& s) {
    initText = s;
    label->SetCaption(s);
    ElementChanged(this);
}

TFontData TOVRemoteLabel::GetFont() const {
    return label->Font();
}

void TOVRemoteLabel::SetFont(const TFontData& f) {
    label->SetFont(f);
    ElementChanged(this);
}

void TOVRemoteLabel::resizeEvent(QResizeEvent*) {
    PanelResize();
}
