#pragma once

#include "platform/uFont.h"

#include <QImage>
#include <QWidget>
#include <functional>
#include <string>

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

    // The faces at the given size; a side of zero or less gives a null image.
    QImage PaintUpImage(int width, int height) const;
    QImage PaintDownImage(int width, int height) const;
    // The face painted last; null before the first paint.
    const QImage& Face() const { return face; }

    std::function<void()> OnClick;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void DrawCaption(QImage& face) const;

    // The face painted last and the state it shows.
    QImage face;
    bool faceDown = false;
    bool down = false;
    bool pressed = false;
    std::string caption;
    TFontData font;
};
