/*
 * A text-send instrument: an optional title line on top, and below it a grey shape rectangle
 * painted behind a frameless line edit and a square send button at its right. Enter in the edit,
 * or a button click, sends the edit text through SendText without any check, so there is no key
 * filtering and no refusal. UpdateTitle sets titleHeight, which PanelResize uses to place the
 * shape, the edit and the button.
 */
#include "instruments/uOVStringSend.h"

#include "instruments/uEditNotice.h"
#include "instruments/uElementHooks.h"
#include "instruments/uGraphicsHelper.h"
#include "instruments/uPaintedLabel.h"
#include "instruments/uSendButton.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <algorithm>

namespace {

constexpr int StartWidth = 200;
constexpr int StartHeight = 40;
constexpr TColor ShapeColor = 0x707070;

bool IsEnter(const QKeyEvent& key) {
    return key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter;
}

} // namespace

TOVStringSend::TOVStringSend(QWidget* owner) : TOVAnimElement(owner) {
    ElementType = etStringSend;
    InternalName = "OVStringSend";
    SourceKind = skOutput;
    Section = section;
    resize(StartWidth, StartHeight);
    // This is a start rectangle only; PanelResize replaces it.
    shapeRect = QRect(6, 6, StartWidth - 12, StartHeight - 12);
    edit = new QLineEdit(this);
    edit->setFrame(false);
    edit->installEventFilter(this);
    NotifyWebVisuOnEdit(*edit);
    titleLabel = new TPaintedLabel(this, Qt::AlignLeft | Qt::AlignVCenter);
    // The title stays hidden until showName or showSource turns on.
    titleLabel->hide();
    sendButton = new TSendButton(this);
    QObject::connect(sendButton, &QPushButton::clicked, this, [this] { SendClick(); });
    PanelResize();
    MakeEditImage();
}

TOVStringSend* TOVStringSend::ElemCreate() {
    return CreateOnCurrentSheet<TOVStringSend>();
}

void TOVStringSend::DefineRecord() {
    section = &TFLSet::Create("OVSTRINGSEND", &TOVStringSend::ElemCreate);
    DeclareDisabled();
    DeclareName();
    DeclareSource();
    TFLEBool::Create("showName", &TOVStringSend::GetShowName, &TOVStringSend::SetShowName);
    TFLEBool::Create("showSource", &TOVStringSend::GetShowSource, &TOVStringSend::SetShowSource);
    DeclarePosition();
    DeclareSize();
    TFLEFont::Create("font", &TOVStringSend::GetFont, &TOVStringSend::SetFont);
    DeclareBckGndColor();
    TFLEColor::Create("editBackColor", &TOVStringSend::GetEditBackColor, &TOVStringSend::SetEditBackColor);
    DeclareFrameColor();
    DeclareFrameWidth();
    TFLEString::Create("edittext", &TOVStringSend::GetEditText, &TOVStringSend::SetEditText);
    DeclareShowAnim();
}

void TOVStringSend::UpdateTitle() {
    std::string title;
    // With both flags on, name "N" and source "s" give "N >> s".
    if (showName && !GetName().empty()) title = GetName() + " ";
    if (showSource && !GetSource().empty()) title += ">> " + GetSource();
    titleLabel->SetCaption(title);
    // Title space is reserved whenever either flag is on, even if an empty name or source leaves
    // the caption empty.
    const bool shown = showName || showSource;
    titleHeight = shown ? GetTextHeight(titleLabel->Font()) : 0;
    titleLabel->setVisible(shown);
    PanelResize();
}

void TOVStringSend::SourceChanged() {
    UpdateTitle();
}

void TOVStringSend::PanelResize() {
    const int f = LayoutFrameWidth();
    const int w = width();
    const int h = height();
    titleLabel->setGeometry(f + 6, f + 3, std::max(w - 2 * f - 6, 0), titleHeight);
    // With a title, the shape starts 5 pixels below it; without one, it starts at the frame.
    const int shapeTop = titleHeight > 0 ? f + titleHeight + 5 : f;
    const int shapeHeight = std::max(titleHeight > 0 ? h - shapeTop - f : h - 2 * f, 0);
    shapeRect = QRect(f, shapeTop, std::max(w - 2 * f, 0), shapeHeight);
    // The edit leaves room at the right for the button: with w 200, f 2 and no title, shapeHeight
    // is 36 and the edit is 159 x 34 at (3, 3).
    edit->setGeometry(f + 1, shapeTop + 1, std::max(shapeRect.width() - shapeHeight - 1, 0),
                      std::max(shapeHeight - 2, 0));
    const int side = shapeHeight + 2;
    // The button starts at x = edit width + f and 1 pixel above the shape, with side shapeHeight +
    // 2; in the same example that is (161, 1) and 38.
    sendButton->setGeometry(edit->width() + f, shapeTop - 1, side, side);
    sendButton->UpdateGlyph();
    // A repaint is requested so the shape is drawn at its new rectangle.
    update();
}

void TOVStringSend::Duplicate() {
    TOVStringSend* copy = ElemCreate();
    if (!copy) return;
    if (section) section->ValueCopy(copy, this);
    copy->move(0, 0);
    ElementChanged(copy);
}

void TOVStringSend::SendClick() {
    // Whatever the edit holds is sent, including empty text.
    SendText(GetEditText());
}

void TOVStringSend::SetShowName(bool on) {
    showName = on;
    UpdateTitle();
    ElementChanged(this);
}

void TOVStringSend::SetShowSource(bool on) {
    showSource = on;
    UpdateTitle();
    ElementChanged(this);
}

void TOVStringSend::SetFont(const TFontData& f) {
    font = f;
    edit->setFont(f.ToQFont());
    QPalette palette = edit->palette();
    palette.setColor(QPalette::Text, f.TextColor());
    edit->setPalette(palette);
    ElementChanged(this);
}

void TOVStringSend::SetEditBackColor(TColor c) {
    editBackColor = c;
    QPalette palette = edit->palette();
    // clDefault uses the Base colour of a default palette instead of a stored colour.
    palette.setColor(QPalette::Base, c == clDefault ? QPalette().color(QPalette::Base) : ToQColor(c));
    edit->setPalette(palette);
    ElementChanged(this);
}

std::string TOVStringSend::GetEditText() const {
    return edit->text().toStdString();
}

void TOVStringSend::SetEditText(const std::string& s) {
    edit->setText(QString::fromStdString(s));
    ElementChanged(this);
}

bool TOVStringSend::eventFilter(QObject* watched, QEvent* event) {
    // Only Return and Enter are taken from the edit; every other key reaches it unchanged.
    if (watched == edit && event->type() == QEvent::KeyPress && IsEnter(static_cast<QKeyEvent&>(*event))) {
        SendClick();
        return true;
    }
    return TOVAnimElement::eventFilter(watched, event);
}

void TOVStringSend::paintEvent(QPaintEvent* event) {
    // The base paints first and the shape on top of it; the edit and the button are child widgets
    // and paint over the shape.
    TOVAnimElement::paintEvent(event);
    QPainter p(this);
    p.fillRect(shapeRect, ToQColor(ShapeColor));
}

void TOVStringSend::resizeEvent(QResizeEvent*) {
    PanelResize();
}
