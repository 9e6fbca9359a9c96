/*
 * Draws and drives a clickable ribbon button: a vertical gradient from a top to a bottom colour, a
 * one-pixel border, an optional picture and a caption. SetCustomColor derives normal, hover and
 * pressed colour sets from one colour. Mouse enter, leave, press and release switch current
 * between those sets. A left release inside the widget, or the Enter key, calls Click, which takes
 * focus when the focus policy allows and emits OnClick.
 */
#include "workspace/uRibbonButton.h"

#include "instruments/uGraphicsHelper.h"
#include "workspace/uTransparentBitmap.h"

#include <QEnterEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace {

constexpr TColor highlight = 0xFE9A21;
constexpr TColor disabledText = 0x808080;

// Draws a one-pixel frame with inclusive corners. An inverted box draws nothing; for example, a
// 2-pixel-wide button gives the inner focus frame x1=1, x2=0.
void Outline(QPainter& p, int x1, int y1, int x2, int y2, TColor c) {
    if (x2 < x1 || y2 < y1) return;
    const QColor q = ToQColor(c);
    p.fillRect(x1, y1, x2 - x1 + 1, 1, q);
    p.fillRect(x1, y2, x2 - x1 + 1, 1, q);
    p.fillRect(x1, y1, 1, y2 - y1 + 1, q);
    p.fillRect(x2, y1, 1, y2 - y1 + 1, q);
}

bool IsEnter(const QKeyEvent* event) {
    return event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
}

} // namespace

TRibbonButton::TRibbonButton(QWidget* owner) : QWidget(owner) {
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, ToQColor(0xEEEEEE));
    setPalette(pal);
    resize(100, 50);
}

void TRibbonButton::SetPicture(const QImage& value) {
    picture = value;
    // The transparent copy is rebuilt whenever the picture or alpha changes, so painting never
    // recomputes it.
    drawBitmap = TransparentBitmap(picture, alpha);
    update();
}

void TRibbonButton::SetAlpha(TColor value) {
    alpha = value;
    drawBitmap = TransparentBitmap(picture, alpha);
    update();
}

void TRibbonButton::SetCaption(const QString& value) {
    caption = value;
    update();
}

void TRibbonButton::SetTextLeft(int value) {
    textLeft = value;
    update();
}

void TRibbonButton::SetTextTop(int value) {
    textTop = value;
    update();
}

void TRibbonButton::SetPicLeft(int value) {
    picLeft = value;
    update();
}

void TRibbonButton::SetPicTop(int value) {
    picTop = value;
    update();
}

void TRibbonButton::SetAlignHorz(bool value) {
    alignHorz = value;
    update();
}

void TRibbonButton::SetTextCentreAligned(bool value) {
    textCentreAligned = value;
    update();
}

void TRibbonButton::SetCustomColor(TColor value) {
    if (value == customColor) return;
    customColor = value;
    normal.bottom = value;
    // Each set's top is its bottom blended with white, and every border derives from normal's
    // border, so one colour fixes all three sets.
    hoverSet.bottom = BlendColor(value, highlight, 0.9);
    pressedSet.bottom = BlendColor(value, highlight, 0.6);
    normal.top = BlendColor(value, clWhite, 0.6);
    hoverSet.top = BlendColor(hoverSet.bottom, clWhite, 0.6);
    pressedSet.top = BlendColor(pressedSet.bottom, clWhite, 0.6);
    normal.border = BlendColor(normal.top, clBlack, 0.6);
    hoverSet.border = BlendColor(normal.border, highlight, 0.7);
    pressedSet.border = BlendColor(normal.border, highlight, 0.3);
    focusBorder = 0xD99D00;
    // Shows normal even while hovered or pressed, until the next mouse event switches the set.
    current = normal;
    update();
}

void TRibbonButton::MouseEnter() {
    hover = true;
    // Re-entering while the button is still held shows the pressed colours again.
    current = pressed ? pressedSet : hoverSet;
    update();
}

void TRibbonButton::MouseLeave() {
    hover = false;
    current = normal;
    update();
}

void TRibbonButton::Click() {
    if (focusPolicy() & Qt::ClickFocus) setFocus(Qt::OtherFocusReason);
    emit OnClick();
}

void TRibbonButton::enterEvent(QEnterEvent*) {
    MouseEnter();
}

void TRibbonButton::leaveEvent(QEvent*) {
    MouseLeave();
}

void TRibbonButton::mouseMoveEvent(QMouseEvent* event) {
    const QPoint pos = event->position().toPoint();
    // Compares the point with the widget bounds and calls the enter or leave handler only when the
    // result differs from hover.
    const bool inside = pos.x() >= 0 && pos.x() < width() && pos.y() >= 0 && pos.y() < height();
    if (inside != hover) {
        if (inside)
            MouseEnter();
        else
            MouseLeave();
    }
}

void TRibbonButton::mousePressEvent(QMouseEvent*) {
    pressed = true;
    current = pressedSet;
    if (focusPolicy() & Qt::ClickFocus) setFocus(Qt::MouseFocusReason);
    update();
}

void TRibbonButton::mouseReleaseEvent(QMouseEvent* event) {
    pressed = false;
    current = hover ? hoverSet : normal;
    update();
    // The colours are reset first in every case. Only a left release inside the rect clicks, so
    // dragging off the button cancels the click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) Click();
}

void TRibbonButton::keyPressEvent(QKeyEvent* event) {
    if (!IsEnter(event)) {
        QWidget::keyPressEvent(event);
        return;
    }
    // Enter clicks on the press itself, so each auto-repeated press clicks again. keyPressed holds
    // the pressed colours until the real release.
    keyPressed = true;
    update();
    Click();
}

void TRibbonButton::keyReleaseEvent(QKeyEvent* event) {
    if (!IsEnter(event)) {
        QWidget::keyReleaseEvent(event);
        return;
    }
    // Auto-repeat releases arrive between repeated presses, and ignoring them keeps the pressed
    // look while Enter stays down.
    if (event->isAutoRepeat()) return;
    keyPressed = false;
    update();
}

void TRibbonButton::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    update();
}

void TRibbonButton::focusOutEvent(QFocusEvent* event) {
    QWidget::focusOutEvent(event);
    // The release will go to another widget, so the key-press look is dropped here.
    keyPressed = false;
    update();
}

void TRibbonButton::paintEvent(QPaintEvent*) {
    const int w = width();
    const int h = height();
    QPainter p(this);
    p.fillRect(rect(), palette().color(QPalette::Window));

    // A held Enter key overrides the fill colours only. The border still follows current or focus.
    const TColor t = keyPressed ? pressedSet.top : current.top;
    const TColor b = keyPressed ? pressedSet.bottom : current.bottom;
    const bool focused = hasFocus();
    const TColor e = focused ? focusBorder : current.border;

    auto row = [&](int y, TColor c) { p.fillRect(0, y, w, 1, ToQColor(c)); };
    row(1, t);
    row(2, BlendColor(t, b, 0.9));
    row(3, BlendColor(t, b, 0.9));
    TColor c = BlendColor(t, b, 0.8);
    // Rows 1 to 3 are fixed. Band j starts once (10i-30)/(h-5) exceeds j. With h=50, factor 0.8
    // covers rows 4 to 12, 0.7 starts at row 13, 0.6 at row 17, and factor 0 covers rows 44 to 48.
    int j = 2;
    for (int i = 4; i <= h - 2; ++i) {
        if (double(i * 10 - 30) / (h - 5) > j) {
            ++j;
            c = BlendColor(t, b, 1 - j / 10.0);
        }
        row(i, c);
    }

    Outline(p, 0, 0, w - 1, h - 1, e);
    if (focused) Outline(p, 1, 1, w - 2, h - 2, BlendColor(e, t, 0.3));

    if (!drawBitmap.isNull()) {
        // The picture is centred horizontally unless alignHorz is set; its top is always picTop.
        const int x = alignHorz ? picLeft : (w - drawBitmap.width()) / 2;
        p.drawImage(x, picTop, drawBitmap);
    }

    if (caption.isEmpty()) return;
    const QFontMetrics fm(font());
    p.setFont(font());
    p.setPen(isEnabled() ? palette().color(QPalette::Active, QPalette::WindowText) : ToQColor(disabledText));
    const int textWidth = fm.horizontalAdvance(caption);
    int x;
    int y;
    // With alignHorz, the text is vertically centred and placed at textLeft or centred across the
    // width. Otherwise it is centred across the width at textTop.
    if (alignHorz) {
        x = textCentreAligned ? (w - textWidth) / 2 : textLeft;
        y = (h - fm.height()) / 2;
    } else {
        x = (w - textWidth) / 2;
        y = textTop;
    }
    // y is the top of the text box, and drawText expects the baseline, so the ascent is added.
    p.drawText(x, y + fm.ascent(), caption);
}
