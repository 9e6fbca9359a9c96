#pragma once

#include "platform/uColors.h"

#include <QWidget>

// A filled rectangle with an outline: the status shape, the separator lines, the frames behind
// the ribbon's check boxes and the console's colour swatches.
class TShape : public QWidget {
    Q_OBJECT
public:
    TShape(QWidget* owner, TColor brush, TColor pen);

    TColor Brush() const { return brush; }
    void SetBrush(TColor value);
    // clNone draws no outline.
    TColor Pen() const { return pen; }
    void SetPen(TColor value);

signals:
    void OnClick();
    void OnMouseEnter();
    void OnMouseLeave();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    TColor brush;
    TColor pen;
};
