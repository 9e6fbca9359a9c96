#pragma once

#include "instruments/uPaintedLabel.h"

#include <QPoint>
#include <functional>

// A painted caption that takes the mouse for the picture instruments lying below it: press and
// release of any button, moves while a button is held, a click (left press and release inside),
// and the pointer entering and leaving. A press whose release can no longer come (the label
// hidden or disabled, its window deactivated) is released all the same, so every press is
// followed by one release. Positions are in the label's coordinates. Main thread only.
class TMouseLabel : public TPaintedLabel {
public:
    TMouseLabel(QWidget* parent, Qt::Alignment alignment);

    std::function<void(Qt::MouseButton, QPoint)> OnMouseDown;
    std::function<void(Qt::MouseButton, QPoint)> OnMouseUp;
    std::function<void(QPoint)> OnMouseMove;
    std::function<void()> OnClick;
    std::function<void()> OnEnter;
    std::function<void()> OnLeave;

protected:
    bool event(QEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void enterEvent(QEnterEvent* e) override;
    void leaveEvent(QEvent* e) override;

private:
    void ReleaseAll();

    Qt::MouseButtons held;
    QPoint last;
    bool clickArmed = false;
};
