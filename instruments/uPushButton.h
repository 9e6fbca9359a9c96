#pragma once

#include <QPushButton>

// The push buttons of the instruments. The style draws a button's bevel into a picture of the
// whole button first, allocated anew for every paint when the button is too large for its
// cache: for a button as large as a sheet, hundreds of megabytes and a long draw each time, even
// for a band of it. A larger button therefore gets the bevel the style draws for a button of at
// most MaxBevelSide pixels a side, its corners as drawn and the rest stretched over the button;
// the caption and the focus frame are drawn at the button's own size. A button that goes down or
// up, by the mouse or a key, or that the pointer or the focus enters or leaves, which the style
// may show, tells the web visualisation for the instrument it lies on. Main thread only.
class TPushButton : public QPushButton {
public:
    static constexpr int MaxBevelSide = 256;

    explicit TPushButton(QWidget* parent) : QPushButton(parent) {}

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    bool shownDown = false;
};
