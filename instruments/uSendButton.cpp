#include "instruments/uSendButton.h"

#include "instruments/uBuiltinPictures.h"
#include "instruments/uGraphicsHelper.h"

#include <QIcon>
#include <QPixmap>
#include <algorithm>

namespace {

constexpr int MaxGlyphSide = 512;

} // namespace

TSendButton::TSendButton(QWidget* parent) : TPushButton(parent) {
    setFocusPolicy(Qt::NoFocus);
}

void TSendButton::UpdateGlyph() {
    const int side = width() - 4;
    if (side <= 0) {
        glyph = QImage();
        setIcon(QIcon());
        return;
    }
    // A huge button (a sender thousands of pixels tall) lets Qt enlarge a glyph of bounded size
    // instead of resampling millions of pixels.
    const int drawn = std::min(side, MaxGlyphSide);
    if (glyph.width() == drawn && iconSize().width() == side) return;
    QImage scaled(drawn, drawn, QImage::Format_RGB32);
    ResampleBitmap(BuiltinPicture("ausgang4"), scaled);
    glyph = scaled.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < drawn; ++y) {
        auto* line = reinterpret_cast<QRgb*>(glyph.scanLine(y));
        for (int x = 0; x < drawn; ++x)
            if (line[x] == SendPictureBackground) line[x] = qRgba(0, 0, 0, 0);
    }
    setIcon(QIcon(QPixmap::fromImage(glyph)));
    setIconSize(QSize(side, side));
}
