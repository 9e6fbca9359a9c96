/*
 * A picture instrument that keeps MaxPictures picture controls stacked in a grey inner panel, with
 * only the current control visible and a title label raised above them. UpdateDisplay maps the
 * value through PictureIndex to a picture number and either switches to that picture or marks the
 * instrument HideInRun. While a record is read, file names arrive for each index through
 * CurrentItemIndex, and each one is loaded, laid out and sized at once. Layout runs as a chain:
 * PanelResize places the inner panel, ResizePicture places the current control, and SizeToPicture
 * may change the instrument's own size, which leads back into resizeEvent.
 */
#include "instruments/uOVPicture.h"

#include "instruments/uElementHooks.h"
#include "instruments/uGraphicsHelper.h"
#include "instruments/uPaintedLabel.h"
#include "instruments/uPictureSlot.h"
#include "platform/uColors.h"

#include <QPalette>
#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr int StartSize = 200;
constexpr TColor InnerColor = 0x808080;
constexpr TColor TitleColor = 0x00FF00;
constexpr QPoint TitlePlace(4, 2);
constexpr std::size_t MaxTitleLength = 255;
// Below this a value selects no picture.
constexpr double Epsilon = 0.000001;

// A computed side as a widget size: halves to the even neighbour, within what a widget can take.
int Side(double v) {
    if (std::isnan(v)) return 0;
    // Negative sides become 0 and huge ones become QWIDGETSIZE_MAX before the conversion, so the
    // int cast cannot overflow.
    return int(std::clamp(std::nearbyint(v), 0.0, double(QWIDGETSIZE_MAX)));
}

// Twice the frame plus a side.
int FramedSide(int frameWidth, double side) {
    // For example, frame 3 and side 100.4 give Side(106.4) = 106.
    return Side(2.0 * frameWidth + side);
}

} // namespace

TOVPicture::TOVPicture(QWidget* owner) : TOVElement(owner) {
    ElementType = etPicture;
    InternalName = "OVPicture";
    SourceKind = skNumber;
    Section = section;
    resize(StartSize, StartSize);
    // An initial value of 1.0 selects the first picture.
    TOVElement::SetInit(1.0);

    innerPanel = new QWidget(this);
    // Clicks pass through the inner panel and its pictures to the instrument.
    innerPanel->setAttribute(Qt::WA_TransparentForMouseEvents);
    innerPanel->setAutoFillBackground(true);
    QPalette palette = innerPanel->palette();
    palette.setColor(QPalette::Window, ToQColor(InnerColor));
    innerPanel->setPalette(palette);
    innerPanel->setGeometry(InnerRect());
    for (int n = 1; n <= MaxPictures; ++n) {
        auto* control = new TPictureControl(innerPanel, "");
        control->setGeometry(QRect(QPoint(0, 0), innerPanel->size()));
        // These are the same scaling flags that ResizePicture gives the default FixWidth mode.
        control->SetScaling(false, true);
        // Controls exist for every slot whatever picQty is; only the control for current, 1 at
        // start, is visible.
        control->setVisible(n == current);
        pictures[std::size_t(n - 1)] = control;
    }
    titleLabel = new TPaintedLabel(innerPanel, Qt::AlignLeft | Qt::AlignTop);
    TFontData font;
    font.Color = TitleColor;
    titleLabel->SetFont(font);
    titleLabel->move(TitlePlace);
    titleLabel->resize(0, 0);
    titleLabel->raise();

    RefreshFlag = true;
    PanelResize();
    MakeEditImage();
}

TOVPicture* TOVPicture::ElemCreate() {
    return CreateOnCurrentSheet<TOVPicture>();
}

void TOVPicture::DefineRecord() {
    section = &TFLSet::Create("OVPICTURE", &TOVPicture::ElemCreate);
    DeclareDisabled();
    DeclareName();
    DeclareSource();
    TFLEBool::Create("showDenom", &TOVPicture::GetShowDenom, &TOVPicture::SetShowDenom);
    TFLEBool::Create("showSource", &TOVPicture::GetShowSource, &TOVPicture::SetShowSource);
    TFLEEnum::Create("viewMode", &TOVPicture::GetViewMode, &TOVPicture::SetViewMode,
                     {"fit", "stretch", "fixWidth", "fixHeight", "orig"});
    DeclarePosition();
    DeclareSize();
    TFLEInteger::Create("picQty", &TOVPicture::GetPicQty, &TOVPicture::SetPicQty);
    for (int n = 1; n <= MaxPictures; ++n) {
        TFLEintrag& key = TFLEString::Create("picFile" + std::to_string(n), &TOVPicture::GetPicFile,
                                             &TOVPicture::SetPicFile)
                              .SetIndex(n);
        // Only the first file key is written at first; SelectFileKeys enables keys 2 .. picQty per
        // instance.
        key.FileName = true;
        key.Write = n == 1;
        // The keys are static and shared by every picture instrument, so their Write flags follow
        // whichever instance last called SelectFileKeys.
        fileKeys[std::size_t(n - 1)] = &key;
    }
    TFLEReal::Create("init", &TOVPicture::GetInit, &TOVPicture::SetInitValue);
    TFLEFont::Create("font", &TOVPicture::GetFont, &TOVPicture::SetFont);
    DeclareFrameColor();
    DeclareFrameWidth();
}

int TOVPicture::PictureIndex(double value, int count) {
    const double x = value - Epsilon;
    // With count 3: value 0 gives -0.000001 < 0 and index 0 (none); 1 gives 0.999999 < 1 and index
    // 1; 1.5 gives index 2; 5 passes every k and gives 3.
    for (int k = 0; k < count; ++k)
        if (x < k) return k;
    return count;
}

void TOVPicture::UpdateDisplay() {
    TOVElement::UpdateDisplay();
    const int n = PictureIndex(Value(), picQty);
    // HidePicture only sets a flag; the picture now shown stays shown.
    if (n == 0)
        HidePicture();
    else
        ShowPicture(n);
    NotifyWebVisu(this);
}

void TOVPicture::HidePicture() {
    HideInRun = true;
}

void TOVPicture::ShowPicture(int n) {
    SetPicture(n);
    // The widget is shown, and the flag cleared, only when an earlier value had marked it hidden.
    if (!HideInRun) return;
    show();
    HideInRun = false;
}

void TOVPicture::SetPicture(int n) {
    // Choosing the current picture again, or a number out of range, changes nothing and does not
    // resize.
    if (n == current || n < 1 || n > MaxPictures) return;
    PictureControl(current).hide();
    current = n;
    PictureControl(current).show();
    SizeToPicture();
}

void TOVPicture::LoadPicture(int n) {
    if (n < 1 || n > MaxPictures) return;
    TPictureControl& control = PictureControl(n);
    control.Clear();
    // A failed read leaves the control without a picture, and the tool tip says why.
    if (control.SetFile(files[std::size_t(n - 1)]) && n != current) control.hide();
    std::vector<const TPictureSlot*> pictureSlots;
    for (const TPictureControl* picture : pictures)
        pictureSlots.push_back(&picture->Slot());
    ShowPicturesLeftOut(*this, pictureSlots);
}

QRect TOVPicture::InnerRect() const {
    const int fw = LayoutFrameWidth();
    // The sides are computed as doubles, so a frame wider than half the widget gives a negative
    // side, which Side turns into 0.
    const double w = double(width()) - 2.0 * fw;
    const double h = double(height()) - 2.0 * fw;
    return {fw, fw, Side(w), Side(h)};
}

void TOVPicture::ResizePicture(int n) {
    // Pictures beyond picQty are not laid out.
    if (n < 1 || n > MaxPictures || n > picQty) return;
    TPictureControl& control = PictureControl(n);
    if (control.Picture().isNull()) return;
    // Stretch sets the first flag; Fit, FixWidth and FixHeight set the second; Orig sets neither.
    control.SetScaling(viewMode == Stretch, viewMode == Fit || viewMode == FixWidth || viewMode == FixHeight);
    const QSize inner = InnerRect().size();
    // Every mode other than Fit, and an empty inner area, makes the control fill the inner panel
    // exactly.
    if (viewMode != Fit || inner.width() <= 0 || inner.height() <= 0) {
        control.setGeometry(QRect(QPoint(0, 0), inner));
        return;
    }
    // Fit covers the whole inner area; the inner panel cuts off what lies beyond it.
    const double r = double(control.PictureWidth()) / control.PictureHeight();
    const double e = double(inner.width()) / inner.height();
    // A 400 x 200 picture (r = 2) in a 100 x 100 area (e = 1) takes the else branch: 200 x 100,
    // cut off at the right. In a 300 x 100 area (e = 3) it becomes 300 x 150.
    if (e >= r)
        control.setGeometry(0, 0, inner.width(), Side(inner.width() / r));
    else
        control.setGeometry(0, 0, Side(inner.height() * r), inner.height());
}

void TOVPicture::SizeToPicture() {
    const TPictureControl& control = PictureControl(current);
    if (control.Picture().isNull()) return;
    const int fw = LayoutFrameWidth();
    const double r = double(control.PictureWidth()) / control.PictureHeight();
    const QSize inner = InnerRect().size();
    const QSize before = size();
    switch (viewMode) {
    case FixWidth:
        // Without an inner width there is no height to derive.
        if (inner.width() <= 0) return;
        // For example, inner width 194, r = 2 and frame 3 give 3 + 97 + 3 = 103; the height is set
        // only when it differs.
        if (const int h = FramedSide(fw, Side(inner.width() / r)); h != height()) SetHeight(h);
        break;
    case FixHeight:
        if (inner.height() <= 0) return;
        if (const int w = FramedSide(fw, Side(inner.height() * r)); w != width()) SetWidth(w);
        break;
    case Orig:
        // Orig does nothing once the inner area already equals the picture's size.
        if (control.Picture().size() == inner) return;
        // Set directly, past the size setter, yet within the sizes every instrument keeps to.
        resize(std::min(FramedSide(fw, control.PictureWidth()), int(MaxCoordinate)), height());
        SetHeight(FramedSide(fw, control.PictureHeight()));
        break;
    // Fit and Stretch never change the instrument's size.
    default:
        return;
    }
    // A shown instrument has laid itself out in its resize event; a hidden one gets that event
    // only when it is shown, so it lays out now.
    if (size() != before && !isVisible()) PanelResize();
}

void TOVPicture::PanelResize() {
    innerPanel->setGeometry(InnerRect());
    ResizePicture(current);
    SizeToPicture();
}

void TOVPicture::UpdateTitle() {
    std::string title;
    // With name "P" and source "s": both flags give "P=s", only showSource gives "=s", and neither
    // gives an empty title.
    if (showDenom && showSource)
        title = GetName() + "=" + GetSource();
    else if (showDenom)
        title = GetName();
    else if (showSource)
        title = "=" + GetSource();
    titleLabel->SetCaption(CutText(title, MaxTitleLength));
    // An empty title makes the label 0 x 0, so nothing covers the picture.
    titleLabel->resize(title.empty() ? 0 : GetTextWidth(titleLabel->Caption(), titleLabel->Font()),
                       title.empty() ? 0 : GetTextHeight(titleLabel->Font()));
}

void TOVPicture::SourceChanged() {
    UpdateTitle();
}

void TOVPicture::Duplicate() {
    TOVPicture* copy = ElemCreate();
    if (!copy) return;
    if (section) section->ValueCopy(copy, this);
    copy->move(0, 0);
    ElementChanged(copy);
}

void TOVPicture::SetShowDenom(bool on) {
    showDenom = on;
    UpdateTitle();
    ElementChanged(this);
}

void TOVPicture::SetShowSource(bool on) {
    showSource = on;
    UpdateTitle();
    ElementChanged(this);
}

void TOVPicture::SetViewMode(std::int32_t mode) {
    // Setting the same mode again changes nothing.
    if (mode == viewMode || mode < Fit || mode > Orig) return;
    viewMode = mode;
    // All active pictures are laid out, so a picture switched to later already fits the new mode.
    for (int n = 1; n <= picQty; ++n)
        ResizePicture(n);
    SizeToPicture();
    ElementChanged(this);
}

std::int32_t TOVPicture::GetPicQty() const {
    // Reading the count first sets the shared static key flags to this instance's count.
    SelectFileKeys();
    return picQty;
}

void TOVPicture::SetPicQty(std::int32_t n) {
    // For example, 0 becomes 1 and 12 becomes 10.
    n = std::clamp(n, 1, MaxPictures);
    if (n == picQty) return;
    picQty = n;
    SelectFileKeys();
    ElementChanged(this);
}

void TOVPicture::SelectFileKeys() const {
    for (int n = 2; n <= MaxPictures; ++n)
        if (TFLEintrag* key = fileKeys[std::size_t(n - 1)]) key->Write = n <= picQty;
}

std::string TOVPicture::GetPicFile() const {
    // The index is that of the file key being read or written, as set by SetIndex in DefineRecord.
    const int n = TFileLoad::CurrentItemIndex;
    if (n < 1 || n > MaxPictures) return {};
    return files[std::size_t(n - 1)];
}

void TOVPicture::SetPicFile(const std::string& s) {
    const int n = TFileLoad::CurrentItemIndex;
    if (n < 1 || n > MaxPictures) return;
    files[std::size_t(n - 1)] = s;
    LoadPicture(n);
    ResizePicture(n);
    SizeToPicture();
    ElementChanged(this);
}

void TOVPicture::SetInitValue(double v) {
    // UpdateDisplay shows the picture the new value selects without waiting for a value to arrive.
    SetInit(v);
    UpdateDisplay();
    ElementChanged(this);
}

TFontData TOVPicture::GetFont() const {
    return titleLabel->Font();
}

void TOVPicture::SetFont(const TFontData& f) {
    titleLabel->SetFont(f);
    UpdateTitle();
    ElementChanged(this);
}

const std::string& TOVPicture::PicFile(int n) const {
    // An index out of range is clamped to the nearest end, so there is always a reference to
    // return.
    return files[std::size_t(std::clamp(n, 1, MaxPictures) - 1)];
}

TPictureControl& TOVPicture::PictureControl(int n) const {
    return *pictures[std::size_t(std::clamp(n, 1, MaxPictures) - 1)];
}

void TOVPicture::resizeEvent(QResizeEvent*) {
    PanelResize();
}
