#pragma once

#include "platform/uColors.h"

#include <QImage>

// A copy of the picture in which every pixel of the transparent colour is see-through,
// as the drawn controls show their pictures.
QImage TransparentBitmap(const QImage& picture, TColor transparentColor);
