#pragma once

#include <QPushButton>

// The push buttons of the instruments. The style draws a button's bevel into a picture of the
// whole button first, allocated anew for every paint when the button is too large for its
// cache: for a button as large as a sheet, hundreds of megabytes and a long draw each time, even
// for a band of it. A larger button therefore gets the bevel the style draws for a button of at
// most MaxBevelSide pixels a side, its corners as drawn and the rest stretched over the button;
// the caption and the focus frame are drawn at the button's own size. Main thread only.
class TPushButton : public QPushButton {
public:
    static constexpr int MaxBevelSide = 256;

    explicit TPushButton(QWidget* parent) : QPushButton(parent) {}

protected:
    void paintEvent(QPaintEvent* event) override;
};
