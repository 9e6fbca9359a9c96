#pragma once

#include <QImage>

// The built-in pictures of the function elements, drawn once on first use. Main thread only.

// "forward": an arrow pointing right, 20 x 28 pixels.
const QImage& ForwardPicture();
// "Taktausgabe": a clock face, 24 x 20 pixels.
const QImage& ClockPicture();
// "OVLUT2": a small table with a curve, 24 x 20 pixels.
const QImage& LUTPicture();
// "filerec": a sheet of paper with lines, 24 x 20 pixels.
const QImage& FileRecPicture();
// "ovbeep": a loudspeaker, 24 x 20 pixels.
const QImage& BeepPicture();
