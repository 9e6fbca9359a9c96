/*
 * Tries pixel sizes from the wanted height downwards until a measured line fits, otherwise one
 * pixel.
 */
#include "workspace/uFontHeight.h"

#include <QFontMetrics>

void SetFontHeight(QFont& font, int pixels) {
    for (int size = pixels; size > 1; --size) {
        font.setPixelSize(size);
        if (QFontMetrics(font).height() <= pixels) return;
    }
    font.setPixelSize(1);
}
