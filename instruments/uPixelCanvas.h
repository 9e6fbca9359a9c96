#pragma once

#include "platform/uColors.h"

#include <QImage>

// The back buffer of the painted controls: one picture per control, kept between paints and
// drawn with lines along the axes as the platform's canvas draws them (the second point of a
// line is not drawn; a wide pen is centred on the line and has square ends). Everything outside
// the picture is clipped. Main thread only.
class TPixelCanvas {
public:
    // Takes the size; the picture is reused while the size stays.
    void SetSize(int width, int height);
    int Width() const { return image.width(); }
    int Height() const { return image.height(); }
    const QImage& Image() const { return image; }

    void Fill(TColor c);
    void SetPen(TColor c, int width = 1);
    // A horizontal or vertical line from (x1, y1) towards (x2, y2) in the pen.
    void Line(int x1, int y1, int x2, int y2);
    // The rectangle from (x1, y1) to (x2, y2), right and bottom edges excluded.
    void FillRect(int x1, int y1, int x2, int y2, TColor c);
    // The pixel's colour, or outside when the point lies outside the picture.
    TColor Pixel(int x, int y, TColor outside) const;
    void SetPixel(int x, int y, TColor c);

private:
    void FillRgb(int x1, int y1, int x2, int y2, QRgb c);

    QImage image;
    QRgb pen = 0;
    int penWidth = 1;
};
