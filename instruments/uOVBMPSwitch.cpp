/*
 * Builds a two-position switch from four stacked picture controls: one per position, plus one
 * marked picture per position. A caption label on top takes the clicks and the pointer's entry and
 * exit. A click flips the position, updates which pictures are visible and sends a value chosen by
 * the mode. Every picture file goes through one setter, which resizes the instrument to the
 * position-0 picture and recomputes whether the marked pictures take part. Reading or setting the
 * mode also sets which of the two shared free-value keys is written.
 */
#include "instruments/uOVBMPSwitch.h"

#include "channels/uNumConvert.h"
#include "instruments/uElementHooks.h"
#include "instruments/uMouseLabel.h"
#include "instruments/uOVBMPButton.h"
#include "instruments/uPictureSlot.h"
#include "platform/uResourceStrings.h"

#include <algorithm>

namespace {

const TResourceString sbmpswiname{"uovbmpswitch.sbmpswiname", "Schalter"};

constexpr int StartWidth = 55;
constexpr int StartHeight = 88;
constexpr TColor PictureFrameFill = 0x707070;
// Entry i names the built-in picture for control i; both marked controls start from the same
// built-in picture.
constexpr const char* BuiltinNames[] = {"OVBmpSwitchOff", "OVBmpSwitchOn", "OVBmpSwitchMarked",
                                        "OVBmpSwitchMarked"};

} // namespace

TOVBmpSwitch::TOVBmpSwitch(QWidget* owner) : TOVAnimElement(owner) {
    ElementType = etBmpSwitch;
    InternalName = "OVBmpSwitch";
    SourceKind = skOutput;
    Section = section;
    resize(StartWidth, StartHeight);
    for (std::size_t i = 0; i < pictures.size(); ++i) {
        // Only control 0 starts visible, matching position 0.
        pictures[i] = new TPictureControl(this, BuiltinNames[i]);
        pictures[i]->Load();
        pictures[i]->setGeometry(6, 6, StartWidth - 12, StartHeight - 12);
        pictures[i]->setVisible(i == 0);
    }
    // The label is created after the pictures, so it lies above them and gets the mouse; its
    // callbacks drive every click and every change of the marked state.
    titleLabel = new TMouseLabel(this, Qt::AlignCenter);
    titleLabel->setGeometry(6, 6, StartWidth - 12, StartHeight - 12);
    titleLabel->OnClick = [this] { SwitchClick(); };
    titleLabel->OnEnter = [this] { MouseEnter(); };
    titleLabel->OnLeave = [this] { MouseLeave(); };
    SetFrameBrush(PictureFrameFill);
    SetName(RSUtf8(sbmpswiname));
    UpdateTitle();
    PanelResize();
    MakeEditImage();
}

TOVBmpSwitch* TOVBmpSwitch::ElemCreate() {
    return CreateOnCurrentSheet<TOVBmpSwitch>();
}

void TOVBmpSwitch::DefineRecord() {
    section = &TFLSet::Create("OVBmpSwitch", &TOVBmpSwitch::ElemCreate);
    DeclareDisabled();
    DeclareName();
    DeclareSource();
    TFLEBool::Create("showDenom", &TOVBmpSwitch::GetShowDenom, &TOVBmpSwitch::SetShowDenom);
    TFLEBool::Create("showSource", &TOVBmpSwitch::GetShowSource, &TOVBmpSwitch::SetShowSource);
    DeclarePosition();
    TFLEEnum::Create("mode", &TOVBmpSwitch::GetMode, &TOVBmpSwitch::SetMode,
                     {"standard", "freeText", "freeNumber"});
    // These key pointers are static, so one pair serves every switch; SelectModeKeys sets their
    // Write flags for whichever switch is being read.
    freeTextKey = &TFLEString::Create("freeText", &TOVBmpSwitch::GetFreeText, &TOVBmpSwitch::SetFreeText);
    freeNumberKey =
        &TFLEReal::Create("freeNumber", &TOVBmpSwitch::GetFreeNumber, &TOVBmpSwitch::SetFreeNumber);
    TFLEString::Create("fileImage1", &TOVBmpSwitch::GetFileImage1, &TOVBmpSwitch::SetFileImage1).FileName =
        true;
    TFLEString::Create("fileImage2", &TOVBmpSwitch::GetFileImage2, &TOVBmpSwitch::SetFileImage2).FileName =
        true;
    TFLEString::Create("fileImage3", &TOVBmpSwitch::GetFileImage3, &TOVBmpSwitch::SetFileImage3).FileName =
        true;
    TFLEString::Create("fileImage4", &TOVBmpSwitch::GetFileImage4, &TOVBmpSwitch::SetFileImage4).FileName =
        true;
    TFLEFont::Create("font", &TOVBmpSwitch::GetFont, &TOVBmpSwitch::SetFont);
    DeclareFrameColor();
    DeclareFrameWidth();
    DeclareShowAnim();
}

void TOVBmpSwitch::UpdateTitle() {
    titleLabel->SetCaption(PictureTitle(*this, showDenom, showSource));
}

void TOVBmpSwitch::SourceChanged() {
    UpdateTitle();
}

void TOVBmpSwitch::PanelResize() {
    const int f = LayoutFrameWidth();
    // A position-0 picture the budget left out leaves the instrument at its size with its empty face.
    if (!pictures[0]->Picture().isNull())
        resize(FramedPictureSide(pictures[0]->PictureWidth(), f),
               FramedPictureSide(pictures[0]->PictureHeight(), f));
    // The inner rect is clamped to zero size when the frame is wider than half the instrument;
    // pictures and label share it so they stay exactly stacked.
    const QRect inner(f, f, std::max(width() - 2 * f, 0), std::max(height() - 2 * f, 0));
    for (TPictureControl* picture : pictures)
        picture->setGeometry(inner);
    titleLabel->setGeometry(inner);
}

void TOVBmpSwitch::Duplicate() {
    TOVBmpSwitch* copy = ElemCreate();
    // ElemCreate gives null while there is no sheet, and then nothing is copied.
    if (!copy) return;
    if (section) section->ValueCopy(copy, this);
    // The copy is placed at (0, 0) in its parent.
    copy->move(0, 0);
    ElementChanged(copy);
}

void TOVBmpSwitch::SwitchClick() {
    // Flips 0 to 1 and back. Examples for the new position 1: freeText "Lamp" sends "Lamp1";
    // freeNumber 4 sends 41, and 4.5 sends 46, because the number is scaled before the position is
    // added.
    position = 1 - position;
    UpdateImages();
    switch (mode) {
    case FreeText:
        SendText(freeText + char('0' + position));
        break;
    case FreeNumber:
        SendValue(freeNumber * 10 + position);
        break;
    default:
        SendValue(position);
        break;
    }
}

void TOVBmpSwitch::MouseEnter() {
    over = true;
    UpdateImages();
}

void TOVBmpSwitch::MouseLeave() {
    over = false;
    UpdateImages();
}

void TOVBmpSwitch::UpdateImages() {
    // The flags are combined with |= rather than ||, so all four controls are always set;
    // NotifyWebVisu runs only if SetPictureShown reported a change for any of them. A shown marked
    // picture lies above, and so covers, the plain one.
    bool changed = SetPictureShown(*pictures[0], position == 0);
    changed |= SetPictureShown(*pictures[1], position == 1);
    changed |= SetPictureShown(*pictures[2], position == 0 && over && useMarked0);
    changed |= SetPictureShown(*pictures[3], position == 1 && over && useMarked1);
    if (changed) NotifyWebVisu(this);
}

void TOVBmpSwitch::UpdateMarkFlags() {
    // An own position-0 picture switches the built-in marked pictures off.
    useMarked0 = !pictures[0]->HasFile() || pictures[2]->HasFile();
    // Both flags test the position-0 file: with none, the built-in marked pictures are used; with
    // one, a marked picture is shown only if its own file is set.
    useMarked1 = !pictures[0]->HasFile() || pictures[3]->HasFile();
    UpdateImages();
    // Passes the slots of all four pictures, in stacking order.
    ShowPicturesLeftOut(
        *this, {&pictures[0]->Slot(), &pictures[1]->Slot(), &pictures[2]->Slot(), &pictures[3]->Slot()});
}

void TOVBmpSwitch::SetShowDenom(bool on) {
    showDenom = on;
    UpdateTitle();
    ElementChanged(this);
}

void TOVBmpSwitch::SetShowSource(bool on) {
    showSource = on;
    UpdateTitle();
    ElementChanged(this);
}

std::int32_t TOVBmpSwitch::GetMode() const {
    // The keys are shared by every switch, so reading this switch's mode first makes only the free
    // value its mode uses writable.
    SelectModeKeys();
    return mode;
}

void TOVBmpSwitch::SetMode(std::int32_t m) {
    // Any out-of-range value lands on the nearer end: 5 becomes FreeNumber, -1 Standard.
    mode = std::clamp(m, std::int32_t(Standard), std::int32_t(FreeNumber));
    SelectModeKeys();
    ElementChanged(this);
}

void TOVBmpSwitch::SelectModeKeys() const {
    if (freeTextKey) freeTextKey->Write = mode == FreeText;
    if (freeNumberKey) freeNumberKey->Write = mode == FreeNumber;
}

const std::string& TOVBmpSwitch::GetFileImage1() const {
    return pictures[0]->File();
}

void TOVBmpSwitch::SetFileImage1(const std::string& s) {
    SetFileImage(0, s);
}

const std::string& TOVBmpSwitch::GetFileImage2() const {
    return pictures[1]->File();
}

void TOVBmpSwitch::SetFileImage2(const std::string& s) {
    SetFileImage(1, s);
}

const std::string& TOVBmpSwitch::GetFileImage3() const {
    return pictures[2]->File();
}

void TOVBmpSwitch::SetFileImage3(const std::string& s) {
    SetFileImage(2, s);
}

const std::string& TOVBmpSwitch::GetFileImage4() const {
    return pictures[3]->File();
}

void TOVBmpSwitch::SetFileImage4(const std::string& s) {
    SetFileImage(3, s);
}

void TOVBmpSwitch::SetFileImage(int i, const std::string& s) {
    // Reached only from the four setters above, so i is 0 to 3.
    pictures[std::size_t(i)]->SetFile(s);
    // The size follows the position-0 picture.
    if (i == 0) PanelResize();
    // The marked flags depend on which files are set, so every file change recomputes them and the
    // visible pictures.
    UpdateMarkFlags();
    ElementChanged(this);
}

TFontData TOVBmpSwitch::GetFont() const {
    return titleLabel->Font();
}

void TOVBmpSwitch::SetFont(const TFontData& f) {
    titleLabel->SetFont(f);
    ElementChanged(this);
}

void TOVBmpSwitch::resizeEvent(QResizeEvent*) {
    // A manual resize snaps back to the position-0 picture's size whenever that picture is loaded.
    PanelResize();
}
