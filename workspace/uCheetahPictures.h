#pragma once

#include <QImage>

// The about dialog's pictures, drawn once by code: a savanna scene and eight phases of a
// galloping cheetah on a transparent ground, to be drawn onto the scene at (6, 28).
constexpr int CheetahFrameCount = 8;

QImage CheetahBackground();        // 144 x 118
QImage RunCheetahFrame(int index); // 132 x 84, index 0..7
