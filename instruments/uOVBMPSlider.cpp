/*
 * Shows a slider as a background bar and a knob picture, each with a marked variant shown while
 * the pointer is on the slider, and a title label on top that takes every mouse event. Label
 * points become slider points; MouseToPos maps them to a snapped share of the track between
 * trackStart and trackEnd, and PosToKnob moves the knob there. On release the share becomes a
 * value between minScale and maxScale, which is stored and sent as number text. CalcTrack derives
 * the track from picture sizes and end offsets, so picture and offset setters redo it.
 */
#include "instruments/uOVBMPSlider.h"

#include "channels/uNumConvert.h"
#include "instruments/uElementHooks.h"
#include "instruments/uMouseLabel.h"
#include "instruments/uOVBMPButton.h"
#include "instruments/uPictureSlot.h"
#include "platform/uResourceStrings.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

const TResourceString sbmpsliname{"uovbmpslider.sbmpsliname", "Schieberegler"};

constexpr int StartWidth = 72;
constexpr int StartHeight = 231;
constexpr TColor PictureFrameFill = 0x707070;

// Offsets come from files and the property page as they are; the geometry is summed wide and
// kept to what a widget can take.
int ToPixels(std::int64_t v) {
    // Example: any sum beyond four times MaxCoordinate either way is cut to that bound before it
    // is narrowed to int.
    return int(
        std::clamp<std::int64_t>(v, -TOVElement::MaxCoordinate * 4LL, TOVElement::MaxCoordinate * 4LL));
}

// Example: 1.7 gives 1, -0.2 gives 0, and 0.35 stays.
double Unit(double f) {
    return f >= 0 ? std::min(f, 1.0) : 0.0; // NaN counts as 0
}

} // namespace

TOVBmpSlider::TOVBmpSlider(QWidget* owner) : TOVAnimElement(owner) {
    ElementType = etBmpSlider;
    InternalName = "OVBmpSlider";
    SourceKind = skOutput;
    Section = section;
    resize(StartWidth, StartHeight);
    background = new TPictureControl(this, "OVBmpSliderBar");
    markedBackground = new TPictureControl(this, "OVBmpSliderMarked");
    knob = new TPictureControl(this, "OVBmpSliderHandle");
    markedKnob = new TPictureControl(this, "OVBmpSliderHandleMarked");
    for (TPictureControl* picture : {background, markedBackground, knob, markedKnob}) {
        picture->Load();
        picture->FitPicture();
    }
    markedBackground->hide();
    markedKnob->hide();
    titleLabel = new TMouseLabel(this, Qt::AlignCenter);
    titleLabel->setGeometry(6, 6, StartWidth - 12, StartHeight - 12);
    // Label points are label-local; adding the label's position gives slider coordinates, which
    // the track and the outside test in MouseToPos use.
    titleLabel->OnMouseDown = [this](Qt::MouseButton b, QPoint at) {
        SliderMouseDown(b, at + titleLabel->pos());
    };
    titleLabel->OnMouseMove = [this](QPoint at) { SliderMouseMove(at + titleLabel->pos()); };
    titleLabel->OnMouseUp = [this](Qt::MouseButton, QPoint at) { SliderMouseUp(at + titleLabel->pos()); };
    titleLabel->OnEnter = [this] { MouseEnter(); };
    titleLabel->OnLeave = [this] { MouseLeave(); };
    SetFrameBrush(PictureFrameFill);
    SetName(RSUtf8(sbmpsliname));
    UpdateTitle();
    PanelResize();
    MakeEditImage();
}

TOVBmpSlider* TOVBmpSlider::ElemCreate() {
    return CreateOnCurrentSheet<TOVBmpSlider>();
}

void TOVBmpSlider::DefineRecord() {
    using S = TOVBmpSlider;
    // The constructor copies section into Section, so this must run before any slider is made.
    section = &TFLSet::Create("OVBmpSlider", &S::ElemCreate);
    DeclareDisabled();
    DeclareName();
    DeclareSource();
    TFLEBool::Create("showDenom", &S::GetShowDenom, &S::SetShowDenom);
    TFLEBool::Create("showSource", &S::GetShowSource, &S::SetShowSource);
    DeclarePosition();
    TFLEEnum::Create("orientation", &S::GetIsVert, &S::SetIsVert, {"horz", "vert"});
    TFLEString::Create("fileImage1", &S::GetFileImage1, &S::SetFileImage1).FileName = true;
    TFLEString::Create("fileImage2", &S::GetFileImage2, &S::SetFileImage2).FileName = true;
    TFLEString::Create("fileImage3", &S::GetFileImage3, &S::SetFileImage3).FileName = true;
    TFLEString::Create("fileImage4", &S::GetFileImage4, &S::SetFileImage4).FileName = true;
    TFLEInteger::Create("endOffset1", &S::GetEndOffset1, &S::SetEndOffset1);
    TFLEInteger::Create("endOffset2", &S::GetEndOffset2, &S::SetEndOffset2);
    TFLEInteger::Create("axialOffset", &S::GetAxialOffset, &S::SetAxialOffset);
    TFLEInteger::Create("slideSteps", &S::GetSlideSteps, &S::SetSlideSteps);
    TFLEReal::Create("minScale", &S::GetMinScale, &S::SetMinScale);
    TFLEReal::Create("maxScale", &S::GetMaxScale, &S::SetMaxScale);
    TFLEInteger::Create("decimal", &S::GetDecimal, &S::SetDecimal);
    TFLEBool::Create("fixedDecimal", &S::GetFixedDecimal, &S::SetFixedDecimal);
    TFLEFont::Create("font", &S::GetFont, &S::SetFont);
    DeclareFrameColor();
    DeclareFrameWidth();
    DeclareShowAnim();
}

void TOVBmpSlider::UpdateTitle() {
    titleLabel->SetCaption(PictureTitle(*this, showDenom, showSource));
}

void TOVBmpSlider::SourceChanged() {
    UpdateTitle();
}

// The slider takes the background's size, and the track is recomputed before the knob is placed.
// Across the axis the knob is placed here, centred on the background's middle plus axialOffset;
// along it, PosToKnob places it. Example, vertical: frame 3, background width 40, knob width 20
// and axialOffset 0 give knob left 3 + 20 - 10 = 13.
void TOVBmpSlider::PanelResize() {
    const int f = LayoutFrameWidth();
    const int bgWidth = background->PictureWidth();
    const int bgHeight = background->PictureHeight();
    // A background the budget left out leaves the instrument at its size with its empty face.
    if (!background->Picture().isNull())
        resize(FramedPictureSide(bgWidth, f), FramedPictureSide(bgHeight, f));
    CalcTrack();
    background->move(f, f);
    markedBackground->move(f, f);
    if (isVert) {
        const int left = ToPixels(std::int64_t(f) + bgWidth / 2 + axialOffset - knob->PictureWidth() / 2);
        knob->move(left, knob->y());
    } else {
        const int top = ToPixels(std::int64_t(f) + bgHeight / 2 + axialOffset - knob->PictureHeight() / 2);
        knob->move(knob->x(), top);
    }
    titleLabel->setGeometry(f, f, std::max(width() - 2 * f, 0), std::max(height() - 2 * f, 0));
    PosToKnob();
}

void TOVBmpSlider::Duplicate() {
    TOVBmpSlider* copy = ElemCreate();
    if (!copy) return;
    if (section) section->ValueCopy(copy, this);
    copy->move(0, 0);
    ElementChanged(copy);
}

// Only the left button starts a drag; any other leaves dragging false, so later moves and the
// release are ignored.
void TOVBmpSlider::SliderMouseDown(Qt::MouseButton button, QPoint at) {
    dragging = button == Qt::LeftButton;
    if (!dragging) return;
    MouseToPos(at);
    PosToKnob();
}

void TOVBmpSlider::SliderMouseMove(QPoint at) {
    if (!dragging) return;
    MouseToPos(at);
    PosToKnob();
}

// The drag ends here: the final point sets the share, then the value is stored and sent. Example:
// minScale 0, maxScale 100 and share 0.35 give 35.
void TOVBmpSlider::SliderMouseUp(QPoint at) {
    if (!dragging) return;
    dragging = false;
    MouseToPos(at);
    PosToKnob();
    const double value = PosToValue(fraction);
    TOVElement::SetValue(value);
    // Whole numbers are padded with the platform's mark; the user's mark goes on the wire.
    SendNumberText(ToUserSeparator(FormatDecimals(FloatToStrUser(value), decimal, fixedDecimal)));
}

void TOVBmpSlider::MouseEnter() {
    over = true;
    UpdateMarked();
}

void TOVBmpSlider::MouseLeave() {
    over = false;
    UpdateMarked();
}

// The track ends are the pixel positions of the knob's centre at share 0 and 1. Example,
// horizontal: frame 0, background width 200, knob width 20 and offsets 0 give trackStart 10 and
// trackEnd 190. Vertical tracks run upward from trackEnd at the bottom; a positive endOffset1
// raises the bottom end and a positive endOffset2 raises the top end.
void TOVBmpSlider::CalcTrack() {
    const std::int64_t f = LayoutFrameWidth();
    const std::int64_t knobWidth = knob->PictureWidth();
    const std::int64_t knobHeight = knob->PictureHeight();
    if (isVert) {
        const std::int64_t a = f + knobHeight / 2;
        trackEnd = ToPixels(background->PictureHeight() + a - knobHeight - endOffset1);
        trackStart = ToPixels(a - endOffset2);
    } else {
        const std::int64_t a = f + knobWidth / 2;
        trackStart = ToPixels(a + endOffset1);
        trackEnd = ToPixels(background->PictureWidth() + a - knobWidth + endOffset2);
    }
    // Equal ends are pulled one pixel apart, so the range MouseToPos divides by is never zero.
    if (trackStart == trackEnd) ++trackEnd;
}

// Points past the ends along the axis are clamped by Unit. A point beyond the slider across the
// axis instead puts the knob back at the last value sent.
void TOVBmpSlider::MouseToPos(QPoint at) {
    const double range = double(trackEnd) - trackStart;
    double f = 0;
    bool outside = false;
    if (isVert) {
        f = (trackEnd - at.y()) / range;
        outside = at.x() < 0 || at.x() > width();
    } else {
        f = (at.x() - trackStart) / range;
        outside = at.y() < 0 || at.y() > height();
    }
    if (outside) {
        // The knob goes back to the last value sent.
        fraction = ValueToPos(Value());
        return;
    }
    // Truncation snaps down to a step. Example: track 10..190, x 105 and 20 steps give f = 95/180
    // ≈ 0.528, then 20 times 0.528 ≈ 10.56, truncated to 10, for share 0.5. With fewer than one
    // step, the share is always 0.
    fraction = slideSteps >= 1 ? std::trunc(Unit(f) * slideSteps) / slideSteps : 0.0;
}

void TOVBmpSlider::PosToKnob() {
    const QPoint before = knob->pos();
    // The pixels moved from the track start are truncated, and the knob is centred on that point.
    // Example: track 10..190, share 0.5 and knob width 20 give moved 90 and left 10 + 90 - 10 =
    // 90.
    const double moved = std::trunc((double(trackEnd) - trackStart) * Unit(fraction));
    if (isVert) {
        const int top = ToPixels(std::int64_t(trackEnd) - std::int64_t(moved) - knob->PictureHeight() / 2);
        knob->move(knob->x(), top);
    } else {
        const int left = ToPixels(std::int64_t(trackStart) + std::int64_t(moved) - knob->PictureWidth() / 2);
        knob->move(left, knob->y());
    }
    markedKnob->move(knob->pos());
    if (knob->pos() != before) NotifyWebVisu(this);
}

// Returns 0 with no steps or an empty range; unlike MouseToPos it does not snap. Example: 35 on
// 0..100 gives 0.35.
double TOVBmpSlider::ValueToPos(double v) const {
    if (slideSteps < 1 || !(maxScale != minScale)) return 0;
    return Unit((v - minScale) / (maxScale - minScale));
}

double TOVBmpSlider::PosToValue(double f) const {
    // The result is not clamped, and a minScale above maxScale runs the scale backwards; for
    // example, 100..0 at share 0.25 gives 75.
    return minScale + (maxScale - minScale) * f;
}

void TOVBmpSlider::UpdateMarked() {
    bool changed = SetPictureShown(*markedBackground, over && useMarkedBar);
    changed |= SetPictureShown(*markedKnob, over && useMarkedKnob);
    if (changed) NotifyWebVisu(this);
}

void TOVBmpSlider::UpdateMarkFlags() {
    // Whether the user gave a background file decides for both. Without one, the built-in marked
    // pictures take part; with one, each marked picture takes part only when its own file is
    // given.
    useMarkedBar = !background->HasFile() || markedBackground->HasFile();
    useMarkedKnob = !background->HasFile() || markedKnob->HasFile();
    UpdateMarked();
}

void TOVBmpSlider::SetIsVert(std::int32_t vert) {
    isVert = vert != 0;
    UpdateTitle();
    // PanelResize recomputes the track for the new axis and places the knob across and along it.
    PanelResize();
    ElementChanged(this);
}

void TOVBmpSlider::SetShowDenom(bool on) {
    showDenom = on;
    UpdateTitle();
    ElementChanged(this);
}

void TOVBmpSlider::SetShowSource(bool on) {
    showSource = on;
    UpdateTitle();
    ElementChanged(this);
}

const std::string& TOVBmpSlider::GetFileImage1() const {
    return background->File();
}

const std::string& TOVBmpSlider::GetFileImage2() const {
    return knob->File();
}

const std::string& TOVBmpSlider::GetFileImage3() const {
    return markedBackground->File();
}

const std::string& TOVBmpSlider::GetFileImage4() const {
    return markedKnob->File();
}

void TOVBmpSlider::SetFileImage1(const std::string& s) {
    background->SetFile(s);
    Changed();
}

void TOVBmpSlider::SetFileImage2(const std::string& s) {
    knob->SetFile(s);
    Changed();
}

void TOVBmpSlider::SetFileImage3(const std::string& s) {
    markedBackground->SetFile(s);
    Changed();
}

void TOVBmpSlider::SetFileImage4(const std::string& s) {
    markedKnob->SetFile(s);
    Changed();
}

// After a picture load: every control takes its picture's size, and the track, the knob and
// the instrument's size follow the pictures.
void TOVBmpSlider::Changed() {
    for (TPictureControl* picture : {background, markedBackground, knob, markedKnob})
        picture->FitPicture();
    UpdateMarkFlags();
    ShowPicturesLeftOut(*this,
                        {&background->Slot(), &markedBackground->Slot(), &knob->Slot(), &markedKnob->Slot()});
    PanelResize();
    ElementChanged(this);
}

void TOVBmpSlider::SetEndOffset1(std::int32_t v) {
    endOffset1 = v;
    // End offsets move only the track, not the size or the knob's position across the axis, so
    // CalcTrack and PosToKnob are enough; axialOffset needs PanelResize.
    CalcTrack();
    PosToKnob();
    ElementChanged(this);
}

void TOVBmpSlider::SetEndOffset2(std::int32_t v) {
    endOffset2 = v;
    CalcTrack();
    PosToKnob();
    ElementChanged(this);
}

void TOVBmpSlider::SetAxialOffset(std::int32_t v) {
    axialOffset = v;
    PanelResize();
    ElementChanged(this);
}

void TOVBmpSlider::SetSlideSteps(std::int32_t n) {
    // The current share is kept; the new step count applies from the next pointer position.
    slideSteps = n;
    PosToKnob();
    ElementChanged(this);
}

void TOVBmpSlider::SetMinScale(double v) {
    minScale = v;
    PosToKnob();
    ElementChanged(this);
}

void TOVBmpSlider::SetMaxScale(double v) {
    maxScale = v;
    PosToKnob();
    ElementChanged(this);
}

void TOVBmpSlider::SetDecimal(std::int32_t n) {
    // Kept to 0..MaxDecimals, so a negative count becomes 0.
    decimal = std::clamp(n, 0, MaxDecimals);
    ElementChanged(this);
}

void TOVBmpSlider::SetFixedDecimal(bool on) {
    fixedDecimal = on;
    ElementChanged(this);
}

TFontData TOVBmpSlider::GetFont() const {
    return titleLabel->Font();
}

void TOVBmpSlider::SetFont(const TFontData& f) {
    titleLabel->SetFont(f);
    ElementChanged(this);
}

void TOVBmpSlider::resizeEvent(QResizeEvent*) {
    PanelResize();
}
