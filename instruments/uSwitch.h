#pragma once

#include "platform/uFont.h"

#include <QImage>
#include <QWidget>
#include <functional>
#include <string>

class QPainter;
class TPixelCanvas;

// A two-state switch drawn by the program: a raised grey face when up, a pressed light-blue
// face when down, the caption centred on either. A click (left press and release inside) calls
// OnClick; it does not change the state, the owner does. Main thread only.
class TSwitch : public QWidget {
public:
    explicit TSwitch(QWidget* parent);

    bool Down() const { return down; }
    // Repaints when the state changes.
    void SetDown(bool value);
    const std::string& Caption() const { return caption; }
    void SetCaption(const std::string& text);
    const TFontData& Font() const { return font; }
    void SetFont(const TFontData& f);

    // The faces at the given size, or the part of them given; a side of zero or less, or a part
    // off the face, gives a null image.
    QImage PaintUpImage(int width, int height, const QRect& part = {}) const;
    QImage PaintDownImage(int width, int height, const QRect& part = {}) const;

    std::function<void()> OnClick;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    // The face down or up, as PaintDownImage and PaintUpImage give it.
    QImage FaceImage(int w, int h, const QRect& part, bool pressed) const;
    // The edges and bands of each face on the canvas, filled with its colour already.
    void PaintUpFace(TPixelCanvas& face) const;
    void PaintDownFace(TPixelCanvas& face) const;
    // The face's part on the canvas with the caption on it; the canvas's paint ends.
    QImage Captioned(TPixelCanvas& canvas) const;
    // The caption centred on a face of w x h.
    void DrawCaption(QPainter& p, int w, int h) const;

    bool down = false;
    bool pressed = false;
    std::string caption;
    TFontData font;
};
