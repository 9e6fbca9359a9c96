#pragma once

#include "platform/uColors.h"

#include <QImage>
#include <QString>
#include <QWidget>

// The command button of the ribbon and the property panel: a vertical gradient face that
// follows the mouse, the Enter key and the focus, with a picture and a caption.
class TRibbonButton : public QWidget {
    Q_OBJECT
public:
    explicit TRibbonButton(QWidget* owner = nullptr);

    const QImage& Picture() const { return picture; }
    void SetPicture(const QImage& value);
    TColor Alpha() const { return alpha; }
    void SetAlpha(TColor value);
    const QString& Caption() const { return caption; }
    void SetCaption(const QString& value);
    int TextLeft() const { return textLeft; }
    void SetTextLeft(int value);
    int TextTop() const { return textTop; }
    void SetTextTop(int value);
    int PicLeft() const { return picLeft; }
    void SetPicLeft(int value);
    int PicTop() const { return picTop; }
    void SetPicTop(int value);
    bool AlignHorz() const { return alignHorz; }
    void SetAlignHorz(bool value);
    bool TextCentreAligned() const { return textCentreAligned; }
    void SetTextCentreAligned(bool value);
    TColor CustomColor() const { return customColor; }
    // Derives the whole colour set (faces, borders) from the base colour.
    void SetCustomColor(TColor value);

    QSize sizeHint() const override { return {100, 50}; }

signals:
    void OnClick();

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    struct TFaceColors {
        TColor top;
        TColor bottom;
        TColor border;
    };

    void MouseEnter();
    void MouseLeave();
    void Click();

    TFaceColors normal{0xEEEEEE, 0xE2E2E2, 0xB4B4B4};
    TFaceColors hoverSet{0xFEF1E0, 0xFEEFDA, 0xD0A886};
    TFaceColors pressedSet{0xFDE2BD, 0xFDDCB0, 0xD0A886};
    TColor focusBorder = 0xD99D00;
    TFaceColors current = normal;

    QImage picture;
    QImage drawBitmap; // the picture with its transparent colour cut out
    TColor alpha = clSilver;
    TColor customColor = 0xE4E4E4;
    QString caption;
    int textLeft = 30;
    int textTop = 30;
    int picLeft = 1;
    int picTop = 1;
    bool alignHorz = true;
    bool textCentreAligned = false;
    bool pressed = false;
    bool hover = false;
    bool keyPressed = false;
};
