/*
 * Shows a push button as one of three stacked pictures (up, down and over), each filling the area
 * inside the frame. A title label is created last, so it lies on top and takes every mouse event.
 * The label's press, release, enter and leave set the pressed and over flags, and UpdateImages
 * picks the one picture to show. UpdateMarkFlags decides from which files were given whether the
 * down and over pictures take part. Only the up picture's setter resizes the button, since
 * PanelResize sizes it from that picture.
 */
#include "instruments/uOVBMPButton.h"

#include "instruments/uElementHooks.h"
#include "instruments/uMouseLabel.h"
#include "instruments/uPictureSlot.h"
#include "platform/uResourceStrings.h"

#include <algorithm>

namespace {

const TResourceString sbmpbutname{"uovbmpbutton.sbmpbutname", "Taster"};

constexpr int StartWidth = 98;
constexpr int StartHeight = 40;
constexpr TColor PictureFrameFill = 0x707070;

} // namespace

// Example: name "Pump", source "Out1" and both flags on give "Pump >> Out1"; only showSource gives
// ">> Out1".
std::string PictureTitle(const TOVElement& e, bool showDenom, bool showSource) {
    if (showDenom && showSource) return e.GetName() + " >> " + e.GetSource();
    if (showDenom) return e.GetName();
    if (showSource) return ">> " + e.GetSource();
    return {};
}

TOVBmpButton::TOVBmpButton(QWidget* owner) : TOVButtonSender(owner) {
    ElementType = etBmpButton;
    InternalName = "OVBmpButton";
    SourceKind = skOutput;
    Section = section;
    resize(StartWidth, StartHeight);
    upPicture = new TPictureControl(this, "OVBmpButtonUp");
    downPicture = new TPictureControl(this, "OVBmpButtonDown");
    overPicture = new TPictureControl(this, "OVBmpButtonOver");
    for (TPictureControl* picture : {upPicture, downPicture, overPicture})
        picture->Load();
    // Only the up picture is visible at rest; UpdateImages swaps pictures from here on.
    downPicture->hide();
    overPicture->hide();
    titleLabel = new TMouseLabel(this, Qt::AlignCenter);
    titleLabel->setGeometry(6, 6, StartWidth - 12, StartHeight - 12);
    // The mouse button and point are not passed on, so the press and release handlers take no
    // position.
    titleLabel->OnMouseDown = [this](Qt::MouseButton, QPoint) { ButtonMouseDown(); };
    titleLabel->OnMouseUp = [this](Qt::MouseButton, QPoint) { ButtonMouseUp(); };
    titleLabel->OnClick = [this] { ButtonClick(); };
    titleLabel->OnEnter = [this] { MouseEnter(); };
    titleLabel->OnLeave = [this] { MouseLeave(); };
    SetFrameBrush(PictureFrameFill);
    SetName(RSUtf8(sbmpbutname));
    UpdateTitle();
    // PanelResize replaces the start geometry: it sizes the button to the up picture and lays
    // every child over the inner area.
    PanelResize();
    MakeEditImage();
}

TOVBmpButton* TOVBmpButton::ElemCreate() {
    return CreateOnCurrentSheet<TOVBmpButton>();
}

void TOVBmpButton::DefineRecord() {
    // The constructor copies section into Section, so this must run before any button is made;
    // Duplicate copies values only while section is set.
    section = &TFLSet::Create("OVBMPBUTTON", &TOVBmpButton::ElemCreate);
    DeclareDisabled();
    DeclareName();
    DeclareSource();
    TFLEBool::Create("showDenom", &TOVBmpButton::GetShowDenom, &TOVBmpButton::SetShowDenom);
    TFLEBool::Create("showSource", &TOVBmpButton::GetShowSource, &TOVBmpButton::SetShowSource);
    DeclarePosition();
    DeclareSendKeys(freeTextKey, freeNumberKey);
    TFLEString::Create("fileImageUp", &TOVBmpButton::GetFileImageUp, &TOVBmpButton::SetFileImageUp).FileName =
        true;
    TFLEString::Create("fileImageDown", &TOVBmpButton::GetFileImageDown, &TOVBmpButton::SetFileImageDown)
        .FileName = true;
    TFLEString::Create("fileImageOver", &TOVBmpButton::GetFileImageOver, &TOVBmpButton::SetFileImageOver)
        .FileName = true;
    TFLEFont::Create("font", &TOVBmpButton::GetFont, &TOVBmpButton::SetFont);
    DeclareFrameColor();
    DeclareFrameWidth();
    DeclareShowAnim();
}

void TOVBmpButton::UpdateTitle() {
    titleLabel->SetCaption(PictureTitle(*this, showDenom, showSource));
}

void TOVBmpButton::SourceChanged() {
    UpdateTitle();
}

void TOVBmpButton::PanelResize() {
    const int f = LayoutFrameWidth();
    // An up picture the budget left out leaves the instrument at its size with its empty face.
    if (!upPicture->Picture().isNull())
        resize(FramedPictureSide(upPicture->PictureWidth(), f),
               FramedPictureSide(upPicture->PictureHeight(), f));
    // The inner area shrinks to empty, never negative, when the frame is wider than half the size;
    // for example, 98x40 with frame 3 gives 3,3 and 92x34.
    const QRect inner(f, f, std::max(width() - 2 * f, 0), std::max(height() - 2 * f, 0));
    for (QWidget* w : {static_cast<QWidget*>(upPicture), static_cast<QWidget*>(downPicture),
                       static_cast<QWidget*>(overPicture), static_cast<QWidget*>(titleLabel)})
        w->setGeometry(inner);
}

void TOVBmpButton::Duplicate() {
    TOVBmpButton* copy = ElemCreate();
    if (!copy) return;
    if (section) section->ValueCopy(copy, this);
    copy->move(0, 0);
    ElementChanged(copy);
}

// The down picture is shown before the base class handles the press.
void TOVBmpButton::ButtonMouseDown() {
    pressed = true;
    UpdateImages();
    TOVButtonSender::ButtonMouseDown();
}

void TOVBmpButton::ButtonMouseUp() {
    pressed = false;
    UpdateImages();
    TOVButtonSender::ButtonMouseUp();
}

void TOVBmpButton::MouseEnter() {
    over = true;
    UpdateImages();
}

void TOVBmpButton::MouseLeave() {
    over = false;
    UpdateImages();
}

void TOVBmpButton::UpdateImages() {
    TPictureControl* shown = upPicture;
    // Pressed outranks over. While pressed with no down picture in use, the over picture shows if
    // the pointer is on the button and over is in use, else the up one.
    if (pressed && useDown)
        shown = downPicture;
    else if (over && useOver)
        shown = overPicture;
    bool changed = false;
    // The code uses |= rather than ||, so every picture is set even after one has changed; web
    // visualisation is told only when a visibility actually toggled.
    for (TPictureControl* picture : {upPicture, downPicture, overPicture})
        changed |= SetPictureShown(*picture, picture == shown);
    if (changed) NotifyWebVisu(this);
}

void TOVBmpButton::UpdateMarkFlags() {
    // With no own up file, all three built-ins take part. With one, down and over take part only
    // when their files are given too. For example, up and over files alone give useDown false, so
    // pressing keeps the up picture.
    useDown = !upPicture->HasFile() || downPicture->HasFile();
    useOver = !upPicture->HasFile() || overPicture->HasFile();
    UpdateImages();
    ShowPicturesLeftOut(*this, {&upPicture->Slot(), &downPicture->Slot(), &overPicture->Slot()});
}

const std::string& TOVBmpButton::GetFileImageUp() const {
    return upPicture->File();
}

void TOVBmpButton::SetFileImageUp(const std::string& s) {
    upPicture->SetFile(s);
    // Also when the file was cleared or could not be read: the size follows the picture shown.
    PanelResize();
    UpdateMarkFlags();
    ElementChanged(this);
}

const std::string& TOVBmpButton::GetFileImageDown() const {
    return downPicture->File();
}

void TOVBmpButton::SetFileImageDown(const std::string& s) {
    downPicture->SetFile(s);
    UpdateMarkFlags();
    ElementChanged(this);
}

const std::string& TOVBmpButton::GetFileImageOver() const {
    return overPicture->File();
}

void TOVBmpButton::SetFileImageOver(const std::string& s) {
    overPicture->SetFile(s);
    UpdateMarkFlags();
    ElementChanged(this);
}

TFontData TOVBmpButton::GetFont() const {
    return titleLabel->Font();
}

void TOVBmpButton::SetFont(const TFontData& f) {
    titleLabel->SetFont(f);
    ElementChanged(this);
}

// Every resize, whether from PanelResize itself or from outside, lays the children over the new
// inner area again.
void TOVBmpButton::resizeEvent(QResizeEvent*) {
    PanelResize();
}
