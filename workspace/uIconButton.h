#pragma once

#include "platform/uColors.h"

#include <QImage>
#include <QString>
#include <QWidget>

// The flat picture button of the quick-access row and the full-window and full-screen bars:
// a panel that lights up under the mouse and sinks while pressed.
class TIconButton : public QWidget {
    Q_OBJECT
public:
    explicit TIconButton(QWidget* owner = nullptr);

    const QImage& Picture() const { return picture; }
    void SetPicture(const QImage& value);
    // Transparent colour of the picture; clDefault stands for the panel's own colour.
    TColor Alpha() const { return alpha; }
    void SetAlpha(TColor value);
    const QString& Caption() const { return caption; }
    void SetCaption(const QString& value);
    TColor Color() const { return color; }
    void SetColor(TColor value);

signals:
    void OnClick();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void RebuildBitmap();

    QImage picture;
    QImage bitmap; // the picture stretched to the panel less one pixel on each side
    TColor alpha = clLime;
    QString caption;
    TColor color = clBtnFace;
    TColor hoverSavedColor = clBtnFace;
    TColor pressSavedColor = clBtnFace;
    bool lowered = false;
};
