#include "workspace/uTransparentBitmap.h"

// Converts the picture to ARGB32 so its pixels carry alpha, then sets every pixel whose RGB
// matches the key, whatever its alpha, to fully transparent zero.
QImage TransparentBitmap(const QImage& picture, TColor transparentColor) {
    QImage out = picture.convertToFormat(QImage::Format_ARGB32);
    const QRgb key = ToQColor(ColorToRGB(transparentColor)).rgb() & 0xFFFFFF;
    for (int y = 0; y < out.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x)
            if ((line[x] & 0xFFFFFF) == key) line[x] = 0;
    }
    return out;
}
