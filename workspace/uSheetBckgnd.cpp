/*
 * Holds one sheet's background colour and picture, loading the picture through the picture store
 * and keeping a scaled copy sized by the picture mode. Each setter that accepts its value stores
 * it, reloads or rescales where the value affects the picture, and repaints the owner's client and
 * edit overlay. LoadPicture must run before ResizePicture: it clears both pictures and the scaled
 * reservation, and ResizePicture does nothing without a loaded picture. The scaled copy reserves
 * room in the store's budget only when its size differs from the picture's, and falls back to the
 * picture itself when the reservation is refused.
 */
#include "workspace/uSheetBckgnd.h"

#include "persistence/uFileHandling.h"
#include "workspace/uSheet.h"
#include "workspace/uSheetTabs.h"

#include <QGuiApplication>
#include <QScreen>
#include <algorithm>
#include <cmath>

namespace {

bool ValidSize(std::int32_t v) {
    return v >= 1 && v <= TSheetBckgnd::MaxPicSize;
}

// A side computed from the picture's aspect: rounded half to even and kept in bounds, so
// that no file can make the scaled picture huge.
std::int32_t DerivedSize(double v) {
    // The negated test also sends NaN to 1. It covers a zero picWidth or picHeight, for example 0
    // / 1.78 = 0, which gives 1.
    if (!(v >= 1)) return 1;
    // The cap applies after rounding, so 9000.4 gives 9000.
    return std::int32_t(std::min<double>(std::nearbyint(v), TSheetBckgnd::MaxPicSize));
}

} // namespace

TSheetBckgnd::TSheetBckgnd(TSheet* owner) : owner(owner) {
    // The picture sizes start at the primary screen's size, so Stretch and FixWidth fill the
    // screen by default.
    SetScreenSize();
}

void TSheetBckgnd::SetScreenSize() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    // Without a screen both sizes are 0. These bypass ValidSize, and ResizePicture then leaves no
    // scaled picture in every mode but pmOrig.
    const QSize size = screen ? screen->size() : QSize(0, 0);
    picWidth = size.width();
    picHeight = size.height();
}

void TSheetBckgnd::Repaint() {
    if (!owner) return;
    owner->Client()->update();
    // Edit mode's layer paints the background over the client; the client's repaint leaves
    // that opaque layer out.
    if (QWidget* layer = owner->Overlay()) layer->update();
}

void TSheetBckgnd::ClearPictures() {
    // The held store picture, both shown images and the scaled reservation go together, so nothing
    // of the old picture stays counted.
    held.reset();
    picture = QImage();
    scaledPicture = QImage();
    scaledRoom.Release();
    scaledWidth = 0;
    scaledHeight = 0;
}

void TSheetBckgnd::Reset() {
    // Reset restores the mode, the name, both colours and the screen-sized defaults before the
    // single repaint.
    picMode = pmFixWidth;
    picFile.clear();
    ClearPictures();
    backgroundColor = DefaultColor;
    backgroundColorCopy = DefaultColor;
    SetScreenSize();
    // The tab row's active tab takes the default colour whichever sheet this background belongs
    // to.
    if (SheetTabs) SheetTabs->SetTabColor(DefaultColor);
    Repaint();
}

void TSheetBckgnd::SetColor(TColor c) {
    backgroundColor = c;
    backgroundColorCopy = c;
    Repaint();
}

void TSheetBckgnd::SetTabColorFromSheet(TColor c) {
    backgroundColorCopy = c;
    Repaint();
    // The tab takes the current sheet's main colour, not c. So a copy set on another sheet leaves
    // the tab as it is.
    if (SheetTabs && CurrentSheet) SheetTabs->SetTabColor(CurrentSheet->Background().GetColor());
}

void TSheetBckgnd::SetPicFile(const std::string& s) {
    picFile = s;
    // The name is kept even if loading fails; ResizePicture then finds no picture and returns.
    LoadPicture();
    ResizePicture();
    Repaint();
}

void TSheetBckgnd::SetPicMode(std::int32_t m) {
    // The unchanged mode returns before any rescale or repaint.
    if (m == picMode || m < pmStretch || m > pmOrig) return;
    picMode = m;
    ResizePicture();
    Repaint();
}

void TSheetBckgnd::SetPicWidth(std::int32_t v) {
    if (!ValidSize(v)) return;
    picWidth = v;
    ResizePicture();
    Repaint();
}

void TSheetBckgnd::SetPicHeight(std::int32_t v) {
    if (!ValidSize(v)) return;
    picHeight = v;
    ResizePicture();
    Repaint();
}

std::int32_t TSheetBckgnd::GetShownWidth() const {
    // With a 1600x900 picture in FixHeight at height 450, the page shows width 800. Without a
    // picture, scaledWidth is 0.
    return picMode == pmFixHeight || picMode == pmOrig ? scaledWidth : picWidth;
}

std::int32_t TSheetBckgnd::GetShownHeight() const {
    return picMode == pmFixWidth || picMode == pmOrig ? scaledHeight : picHeight;
}

void TSheetBckgnd::LoadPicture() {
    ClearPictures();
    // The error and the flags are cleared before the empty-name check, so an empty name reports no
    // error.
    loadError = {};
    overBudget = false;
    tooLarge = false;
    if (picFile.empty()) return;
    TPictureStore::TLoaded loaded =
        TPictureStore::Load(QString::fromStdString(TFileHandling::FindFile(picFile)));
    loadError = loaded.error;
    overBudget = loaded.overBudget;
    tooLarge = loaded.tooLarge;
    // On failure the error and flags stay set, and the cleared pictures leave the scaled sizes at
    // 0.
    if (!loaded.picture) return;
    held = std::move(loaded.picture);
    picture = *held;
}

void TSheetBckgnd::ResizePicture() {
    if (picture.isNull()) return;
    // A non-null picture has a positive height, so the ratio is finite; a 1600x900 picture gives
    // about 1.778.
    const double ratio = double(picture.width()) / picture.height();
    std::int32_t w = picture.width();
    std::int32_t h = picture.height();
    switch (picMode) {
    case pmStretch:
        w = picWidth;
        h = picHeight;
        break;
    case pmFixWidth:
        w = picWidth;
        // FixWidth 800 on 1600x900 gives 800 / 1.778 = 450.
        h = DerivedSize(picWidth / ratio);
        break;
    case pmFixHeight:
        w = DerivedSize(ratio * picHeight);
        h = picHeight;
        break;
    // pmOrig keeps the picture's own size.
    default:
        break;
    }
    // The old scaled picture goes first, so that it does not count against the new one.
    scaledPicture = QImage();
    scaledRoom.Release();
    // A scaled copy at the picture's own size shares the picture, so it reserves nothing.
    const bool own = w == picture.width() && h == picture.height();
    // Each scaled pixel costs 4 bytes, counted in 64 bits; 800x450 asks for 1,440,000. If that is
    // refused, the picture is shown at its own size.
    if (!own && !scaledRoom.Take(qint64(w) * h * 4)) {
        w = picture.width();
        h = picture.height();
    }
    scaledWidth = w;
    scaledHeight = h;
    // Sizes below 1 come only from zero screen sizes; they record the sizes but leave no scaled
    // picture.
    if (w < 1 || h < 1) return;
    scaledPicture = w == picture.width() && h == picture.height()
                        ? picture
                        : picture.scaled(w, h, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}
