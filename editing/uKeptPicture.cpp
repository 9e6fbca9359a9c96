#include "editing/uKeptPicture.h"

namespace {

// The kept pictures, the one used last first.
std::list<TKeptPicture*>& ByUse() {
    static std::list<TKeptPicture*> pictures;
    return pictures;
}

qint64 keptBytes = 0;

qint64 BytesOf(QSize size) {
    return qint64(size.width()) * size.height() * 4;
}

} // namespace

bool TKeptPicture::Fits(QSize size) {
    return !size.isEmpty() && BytesOf(size) <= MaxBytes;
}

qint64 TKeptPicture::KeptBytes() {
    return keptBytes;
}

TKeptPicture::~TKeptPicture() {
    Drop();
}

bool TKeptPicture::Current(QSize size, QColor fill) {
    if (stale || !listed || picture.size() != size || drawnOn != fill) return false;
    ByUse().splice(ByUse().begin(), ByUse(), place);
    return true;
}

QImage& TKeptPicture::Redraw(QSize size, QColor fill) {
    // An opaque fill is covered or stays: no alpha makes copying the picture a plain copy.
    const QImage::Format format =
        fill.alpha() == 255 ? QImage::Format_RGB32 : QImage::Format_ARGB32_Premultiplied;
    if (!listed || picture.size() != size || picture.format() != format) {
        Drop();
        MakeRoom(BytesOf(size));
        picture = QImage(size, format);
        keptBytes += picture.sizeInBytes();
        ByUse().push_front(this);
        place = ByUse().begin();
        listed = true;
    } else {
        ByUse().splice(ByUse().begin(), ByUse(), place);
    }
    picture.fill(fill);
    drawnOn = fill;
    // A change while the instrument draws marks the picture stale again.
    stale = false;
    return picture;
}

void TKeptPicture::Drop() {
    if (!listed) return;
    keptBytes -= picture.sizeInBytes();
    ByUse().erase(place);
    listed = false;
    picture = QImage();
    stale = true;
}

void TKeptPicture::MakeRoom(qint64 bytes) {
    while (keptBytes + bytes > BudgetBytes && !ByUse().empty())
        ByUse().back()->Drop();
}
