/*
 * Turns the label's Qt mouse events into the On callbacks. The set of buttons pressed on this
 * label is kept in held, the last pointer position in last, and whether a left click can still
 * complete in clickArmed. ReleaseAll reports releases that Qt will no longer deliver.
 */
#include "instruments/uMouseLabel.h"

#include <QMouseEvent>

TMouseLabel::TMouseLabel(QWidget* parent, Qt::Alignment alignment) : TPaintedLabel(parent, alignment) {
    // Clearing mouse transparency makes presses land on this label instead of passing through it.
    setAttribute(Qt::WA_TransparentForMouseEvents, false);
}

bool TMouseLabel::event(QEvent* e) {
    const QEvent::Type type = e->type();
    if (type == QEvent::Hide || type == QEvent::WindowDeactivate ||
        (type == QEvent::EnabledChange && !isEnabled()))
        ReleaseAll();
    return TPaintedLabel::event(e);
}

void TMouseLabel::mousePressEvent(QMouseEvent* e) {
    const Qt::MouseButton button = e->button();
    last = e->position().toPoint();
    held |= button;
    if (button == Qt::LeftButton) clickArmed = true;
    if (OnMouseDown) OnMouseDown(button, last);
}

void TMouseLabel::mouseMoveEvent(QMouseEvent* e) {
    last = e->position().toPoint();
    if (held && OnMouseMove) OnMouseMove(last);
}

void TMouseLabel::mouseReleaseEvent(QMouseEvent* e) {
    const Qt::MouseButton button = e->button();
    // A release for a button that was not pressed here, or that ReleaseAll has already released,
    // is dropped, so no button is ever reported released twice.
    if (!(held & button)) return;
    last = e->position().toPoint();
    held &= ~button;
    // Worked out before clickArmed is cleared. Releasing outside the label cancels the click, and
    // OnMouseUp always comes before OnClick.
    const bool click = button == Qt::LeftButton && clickArmed && rect().contains(last);
    if (button == Qt::LeftButton) clickArmed = false;
    if (OnMouseUp) OnMouseUp(button, last);
    if (click && OnClick) OnClick();
}

// A quick second click is an ordinary click.
void TMouseLabel::mouseDoubleClickEvent(QMouseEvent* e) {
    mousePressEvent(e);
}

void TMouseLabel::enterEvent(QEnterEvent*) {
    if (OnEnter) OnEnter();
}

void TMouseLabel::leaveEvent(QEvent*) {
    if (OnLeave) OnLeave();
}

void TMouseLabel::ReleaseAll() {
    clickArmed = false;
    for (Qt::MouseButton button :
         {Qt::LeftButton, Qt::RightButton, Qt::MiddleButton, Qt::BackButton, Qt::ForwardButton}) {
        if (!(held & button)) continue;
        held &= ~button;
        if (OnMouseUp) OnMouseUp(button, last);
    }
    // Any pressed buttons outside the five listed are cleared without a callback.
    held = {};
}
