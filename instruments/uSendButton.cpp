#include "instruments/uSendButton.h"

#include "instruments/uBuiltinPictures.h"
#include "instruments/uGraphicsHelper.h"

#include <QIcon>
#include <QPixmap>

TSendButton::TSendButton(QWidget* parent) : QPushButton(parent) {
    setFocusPolicy(Qt::NoFocus);
}

void TSendButton::UpdateGlyph() {
    const int side = width() - 4;
    if (side <= 0) {
        glyph = QImage();
        setIcon(QIcon());
        return;
    }
    if (glyph.width() == side) return;
    QImage scaled(side, side, QImage::Format_RGB32);
    ResampleBitmap(BuiltinPicture("ausgang4"), scaled);
    glyph = scaled.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < side; ++y) {
        auto* line = reinterpret_cast<QRgb*>(glyph.scanLine(y));
        for (int x = 0; x < side; ++x)
            if (line[x] == SendPictureBackground) line[x] = qRgba(0, 0, 0, 0);
    }
    setIcon(QIcon(QPixmap::fromImage(glyph)));
    setIconSize(QSize(side, side));
}
