#pragma once

#include "platform/uColors.h"

#include <QImage>
#include <QRect>
#include <functional>
#include <initializer_list>
#include <vector>

class QPainter;
class QWidget;

// The back buffer of a painted control for one paint, drawn with lines along the axes as the
// platform's canvas draws them (the second point of a line is not drawn; a wide pen is centred on
// the line and has square ends), in the control's coordinates. Only the part being painted keeps
// pixels, and the parts whose pixels the drawing reads back, so its memory follows what is
// painted, not the control's size; all other drawing is clipped, and the pixels go when the paint
// ends. A whole paint of a control (Paint) keeps no pixels of the painted part at all: its fills
// go onto the control as they come, so that a paint whose commands are recorded to be played later
// costs no more than its shapes. Main thread only.
class TPixelCanvas {
public:
    // A paint begins: the control's size, the part painted (Image() afterwards) and the parts
    // whose pixels the drawing reads back (Pixel).
    void Begin(int width, int height, const QRect& painted, std::initializer_list<QRect> read = {});
    // The pixels go.
    void End();
    // One whole paint of the control: Begin, the parts filled with back, draw, End; the painted
    // part's fills go onto the control, the other kept parts keep pixels. Image() stays null.
    void Paint(QWidget& control, const QRect& painted, std::initializer_list<QRect> read, TColor back,
               const std::function<void()>& draw);

    // The control's size.
    int Width() const { return width; }
    int Height() const { return height; }
    // The painted part's pixels, and where the part lies.
    const QImage& Image() const;
    QRect Painted() const;

    void Fill(TColor c);
    void SetPen(TColor c, int width = 1);
    // A horizontal or vertical line from (x1, y1) towards (x2, y2) in the pen.
    void Line(int x1, int y1, int x2, int y2);
    // The rectangle from (x1, y1) to (x2, y2), right and bottom edges excluded.
    void FillRect(int x1, int y1, int x2, int y2, TColor c);
    // The pixel's colour, or outside when the point lies outside the control (or outside every
    // part kept).
    TColor Pixel(int x, int y, TColor outside) const;
    void SetPixel(int x, int y, TColor c);

private:
    struct TArea {
        QRect Rect;
        QImage Pixels;
    };
    void FillRgb(int x1, int y1, int x2, int y2, QRgb c);
    // The painter the area's fills go to: the painted part's while Paint runs; else null.
    QPainter* Onto(const TArea& area) const { return &area == &areas.front() ? onto : nullptr; }

    std::vector<TArea> areas;
    // While Paint runs: the painter the painted part's fills go to.
    QPainter* onto = nullptr;
    int width = 0;
    int height = 0;
    QRgb pen = 0;
    int penWidth = 1;
};
