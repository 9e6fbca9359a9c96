/*
 * Keeps one picture, either loaded from a named file through TPictureStore or taken from a
 * built-in picture, and provides a widget that draws such a slot. SetFile stores the name and then
 * calls Load. held keeps the store's picture alive while picture is the QImage that is drawn.
 * TPictureControl wraps a slot, repaints after every change, and places the picture through
 * PictureRect. Free helpers build the tool tip for failed files, toggle a picture's visibility and
 * size a framed side.
 */
#include "instruments/uPictureSlot.h"

#include "instruments/uBuiltinPictures.h"
#include "instruments/uOVElementBasis.h"
#include "persistence/uFileHandling.h"

#include <QPainter>
#include <algorithm>

TPictureSlot::TPictureSlot(std::string builtinName) : builtinName(std::move(builtinName)) {}

bool TPictureSlot::SetFile(const std::string& name) {
    file = name;
    return Load();
}

bool TPictureSlot::Load() {
    // The flag describes only the latest load, so it is reset first.
    overBudget = false;
    if (file.empty()) {
        held.reset();
        picture = BuiltinPicture(builtinName);
        loadError = {};
        return true;
    }
    TPictureStore::TLoaded loaded =
        TPictureStore::Load(QString::fromStdString(TFileHandling::FindFile(file)));
    if (!loaded.picture) {
        loadError = loaded.error;
        overBudget = loaded.overBudget;
        // Only an over-budget picture is dropped; any other read error keeps the previous picture.
        if (overBudget) Clear();
        return false;
    }
    held = std::move(loaded.picture);
    picture = *held;
    loadError = {};
    return true;
}

void TPictureSlot::Clear() {
    held.reset();
    picture = QImage();
}

void ShowPicturesLeftOut(QWidget& instrument, const std::vector<const TPictureSlot*>& pictureSlots) {
    TLangText lines;
    for (const TPictureSlot* slot : pictureSlots) {
        // Slots with no file, or whose last load succeeded, add no line.
        if (!slot || !slot->HasFile() || slot->LoadError().IsEmpty()) continue;
        if (!lines.IsEmpty()) lines += "\n";
        lines += TLangText::Plain(slot->File() + ": ") + slot->LoadError();
    }
    ShowLangToolTip(instrument, lines);
}

bool SetPictureShown(QWidget& picture, bool shown) {
    const bool was = !picture.isHidden();
    picture.setVisible(shown);
    return was != shown;
}

int FramedPictureSide(int pictureSide, int frameWidth) {
    // Summing in 64 bits avoids int overflow. For example, 100 with frame 4 gives 108, and a
    // negative sum clamps to 0.
    const qint64 side = qint64(pictureSide) + 2 * qint64(frameWidth);
    return int(std::clamp<qint64>(side, 0, TOVElement::MaxCoordinate));
}

TPictureControl::TPictureControl(QWidget* parent, std::string builtinName)
    : QWidget(parent), slot(std::move(builtinName)) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

bool TPictureControl::SetFile(const std::string& name) {
    const bool ok = slot.SetFile(name);
    update();
    return ok;
}

bool TPictureControl::Load() {
    const bool ok = slot.Load();
    update();
    return ok;
}

void TPictureControl::Clear() {
    slot.Clear();
    update();
}

void TPictureControl::FitPicture() {
    resize(slot.Width(), slot.Height());
}

void TPictureControl::SetScaling(bool stretchOn, bool proportionalOn) {
    if (stretchOn == stretch && proportionalOn == proportional) return;
    stretch = stretchOn;
    proportional = proportionalOn;
    update();
}

QRect TPictureControl::PictureRect() const {
    const qint64 pw = slot.Width();
    const qint64 ph = slot.Height();
    // Without a picture the rectangle is empty, so paintEvent draws nothing.
    if (pw <= 0 || ph <= 0) return {};
    const qint64 cw = width();
    const qint64 ch = height();
    if (stretch) return rect();
    if (!proportional || (pw <= cw && ph <= ch)) return {0, 0, int(pw), int(ph)};
    // Whichever side limits the picture takes the control's size; the other follows the ratio.
    if (cw * ph <= ch * pw) return {0, 0, int(cw), int(ph * cw / pw)};
    // For a 200x400 picture in a 100x100 control, the height limits and the result is 50x100.
    return {0, 0, int(pw * ch / ph), int(ch)};
}

void TPictureControl::paintEvent(QPaintEvent*) {
    const QRect target = PictureRect();
    if (target.isEmpty()) return;
    QPainter p(this);
    // A picture drawn at its own size needs no scaling or smoothing.
    if (target.size() == slot.Picture().size()) {
        p.drawImage(0, 0, slot.Picture());
        return;
    }
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(target, slot.Picture());
}
