/*
 * A numeric entry instrument made of a line edit between a left name label and a right unit label,
 * with a square send button at the right edge. A filter on the edit's key presses drops characters
 * that KeyAllowed rejects and turns Return or Enter into SendClick. SendClick parses the text and
 * either sends the number or plays the refusal animation. Each property setter stores its value,
 * rebuilds the title through UpdateTitle, which measures the unit and calls PanelResize, and then
 * reports the change with ElementChanged.
 */
#include "instruments/uOVNumericOut.h"

#include "channels/uNumConvert.h"
#include "instruments/uEditNotice.h"
#include "instruments/uElementHooks.h"
#include "instruments/uGraphicsHelper.h"
#include "instruments/uPaintedLabel.h"
#include "instruments/uSendButton.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <algorithm>

namespace {

constexpr int StartWidth = 200;
constexpr int StartHeight = 40;
constexpr int StartFontSize = 9;
constexpr TColor EntryFrameFill = 0xF0F0F0;

} // namespace

TOVNumericOut::TOVNumericOut(QWidget* owner) : TOVAnimElement(owner) {
    ElementType = etNumericOut;
    InternalName = "OVNumericOut";
    SourceKind = skOutput;
    // The static section stays null until DefineRecord has run, and Duplicate checks for that.
    Section = section;
    resize(StartWidth, StartHeight);
    SetFrameBrush(EntryFrameFill);
    nameLabel = new TPaintedLabel(this, Qt::AlignLeft | Qt::AlignTop);
    edit = new QLineEdit(QStringLiteral("0"), this);
    edit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // This filter sends the edit's key presses to eventFilter before the edit sees them.
    edit->installEventFilter(this);
    NotifyWebVisuOnEdit(*edit);
    unitLabel = new TPaintedLabel(this, Qt::AlignRight | Qt::AlignTop);
    sendButton = new TSendButton(this);
    QObject::connect(sendButton, &QPushButton::clicked, this, [this] { SendClick(); });
    // These are start rectangles only; PanelResize below lays out the edit and the button again
    // from the frame width and the height.
    edit->setGeometry(8, 8, StartWidth - 16, StartHeight - 16);
    sendButton->setGeometry(8, 8, StartWidth - 16, StartHeight - 16);
    font.Size = StartFontSize;
    // Both labels share the font so that the GetTextWidth measurements in UpdateTitle and
    // PanelResize match what is painted.
    for (TPaintedLabel* label : {nameLabel, unitLabel})
        label->SetFont(font);
    edit->setFont(font.ToQFont());
    PanelResize();
    MakeEditImage();
}

TOVNumericOut* TOVNumericOut::ElemCreate() {
    return CreateOnCurrentSheet<TOVNumericOut>();
}

void TOVNumericOut::DefineRecord() {
    section = &TFLSet::Create("OVNUMERICOUT", &TOVNumericOut::ElemCreate);
    DeclareDisabled();
    DeclareName();
    DeclareSource();
    TFLEString::Create("unit", &TOVNumericOut::GetUnit, &TOVNumericOut::SetUnit);
    DeclarePosition();
    DeclareSize();
    TFLEBool::Create("showName", &TOVNumericOut::GetShowName, &TOVNumericOut::SetShowName);
    TFLEBool::Create("showSource", &TOVNumericOut::GetShowSource, &TOVNumericOut::SetShowSource);
    TFLEBool::Create("showUnit", &TOVNumericOut::GetShowUnit, &TOVNumericOut::SetShowUnit);
    TFLEBool::Create("intOnly", &TOVNumericOut::GetIntOnly, &TOVNumericOut::SetIntOnly);
    TFLEFont::Create("font", &TOVNumericOut::GetFont, &TOVNumericOut::SetFont);
    DeclareBckGndColor();
    DeclareFrameColor();
    DeclareFrameWidth();
    TFLEString::Create("edittext", &TOVNumericOut::GetEditText, &TOVNumericOut::SetEditText);
    DeclareShowAnim();
}

void TOVNumericOut::UpdateTitle() {
    std::string title;
    // With name "T1" and source "x" both shown, the title is "T1=x="; an empty name or source adds
    // nothing even when its flag is on.
    if (showName && !GetName().empty()) title = GetName() + "=";
    if (showSource && !GetSource().empty()) title += GetSource() + "=";
    nameLabel->SetCaption(title);
    if (showUnit) {
        // unitWidth is kept so that PanelResize can reserve room for the unit label to the left of
        // the send button.
        unitWidth = GetTextWidth(unit, unitLabel->Font());
        unitLabel->SetCaption(unit);
    } else {
        unitWidth = 0;
        unitLabel->SetCaption({});
    }
    PanelResize();
}

void TOVNumericOut::SourceChanged() {
    UpdateTitle();
}

void TOVNumericOut::PanelResize() {
    const int f = LayoutFrameWidth();
    const int w = width();
    const int h = height();
    const int nameWidth = GetTextWidth(nameLabel->Caption(), nameLabel->Font());
    nameLabel->setGeometry(f + 3, f + 3, nameWidth, std::max(h - 2 * f - 3, 0));
    // The send button is a square as tall as the inner height: with height 40 and frame 2 it is 36
    // pixels wide, at x = w - 38.
    const int side = std::max(h - 2 * f, 0);
    sendButton->setGeometry(w - f - side, f, side, side);
    // The unit label sits 3 pixels left of the button: with w 200, f 2, side 36 and unitWidth 20,
    // unitLeft = 200 - 2 - 3 - 20 - 36 = 139.
    const int unitLeft = w - f - 3 - unitWidth - side;
    unitLabel->setGeometry(unitLeft, f + 3, unitWidth, std::max(h - 2 * f - 3, 0));
    const int editLeft = nameWidth > 0 ? f + 3 + nameWidth + 5 : f;
    // With a unit, the edit stops 5 pixels before it: nameWidth 30 gives editLeft 40 and editWidth
    // 139 - 40 - 5 = 94. Without a unit, the edit runs up to the button. A negative width is
    // clamped to 0 below.
    const int editWidth = unitWidth > 0 ? unitLeft - editLeft - 5 : w - f - side - editLeft;
    edit->setGeometry(editLeft, f, std::max(editWidth, 0), side);
    // The glyph is refreshed after the button has taken its new size.
    sendButton->UpdateGlyph();
}

void TOVNumericOut::Duplicate() {
    TOVNumericOut* copy = ElemCreate();
    if (!copy) return;
    // ValueCopy carries this instrument's record values over to the copy; without a section the
    // copy keeps its start values.
    if (section) section->ValueCopy(copy, this);
    copy->move(0, 0);
    ElementChanged(copy);
}

void TOVNumericOut::SendClick() {
    // Nothing is parsed or sent when CanSend refuses.
    if (!CanSend()) return;
    bool isNumber = false;
    const double x = TryStrToRealAnySep(GetEditText(), isNumber);
    // Text that does not parse plays RefusedAnim and stays in the edit for correction.
    if (!isNumber) {
        RefusedAnim();
        return;
    }
    SendValue(x);
}

bool TOVNumericOut::KeyAllowed(QChar c) const {
    // Control characters and DEL always pass, so the filter never blocks editing keys that carry
    // such text.
    if (c.unicode() < 0x20 || c.unicode() == 0x7F) return true;
    if ((c >= u'0' && c <= u'9') || c == u'-') return true;
    // "-" is accepted at any position, so text such as "1-2" can be typed; the parse in SendClick
    // then refuses it.
    return !intOnly && (c == u',' || c == u'.' || c == u'e' || c == u'E');
}

void TOVNumericOut::SetUnit(const std::string& s) {
    // CutChars limits the unit to MaxUnitLength characters.
    unit = CutChars(s, MaxUnitLength);
    UpdateTitle();
    ElementChanged(this);
}

void TOVNumericOut::SetShowName(bool on) {
    showName = on;
    UpdateTitle();
    ElementChanged(this);
}

void TOVNumericOut::SetShowSource(bool on) {
    showSource = on;
    UpdateTitle();
    ElementChanged(this);
}

void TOVNumericOut::SetShowUnit(bool on) {
    showUnit = on;
    UpdateTitle();
    ElementChanged(this);
}

void TOVNumericOut::SetIntOnly(bool on) {
    // Only later typing is affected; text already in the edit is not rechecked.
    intOnly = on;
    ElementChanged(this);
}

void TOVNumericOut::SetFont(const TFontData& f) {
    font = f;
    for (TPaintedLabel* label : {nameLabel, unitLabel})
        label->SetFont(f);
    edit->setFont(f.ToQFont());
    QPalette palette = edit->palette();
    palette.setColor(QPalette::Text, f.TextColor());
    edit->setPalette(palette);
    // UpdateTitle measures the name and unit again with the new font and lays the panel out again.
    UpdateTitle();
    ElementChanged(this);
}

std::string TOVNumericOut::GetEditText() const {
    return edit->text().toStdString();
}

void TOVNumericOut::SetEditText(const std::string& s) {
    // setText does not pass through the key filter, so loaded text may hold any characters.
    edit->setText(QString::fromStdString(s));
    ElementChanged(this);
}

bool TOVNumericOut::eventFilter(QObject* watched, QEvent* event) {
    if (watched == edit && event->type() == QEvent::KeyPress) {
        const auto& key = static_cast<QKeyEvent&>(*event);
        // Return and Enter are consumed here, so the edit never receives them.
        if (key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter) {
            SendClick();
            return true;
        }
        // Typed characters only: keys without text (arrows, delete) and shortcuts pass.
        if (!(key.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)))
            for (QChar c : key.text())
                if (!KeyAllowed(c)) return true;
    }
    // All other events, and key presses whose characters all passed, go on to the base filter.
    return TOVAnimElement::eventFilter(watched, event);
}

void TOVNumericOut::resizeEvent(QResizeEvent*) {
    PanelResize();
}
