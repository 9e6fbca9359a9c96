/*
 * Draws push buttons and tells the web visualisation when what they show may have changed. event
 * lets the base class handle each event first, then compares the down state with the one last seen
 * and also reacts to enter, leave and focus events. paintEvent hands a button of at most
 * MaxBevelSide pixels a side to the style whole. For a larger one it draws a bevel of at most that
 * size into an image and stretches it over the button with DrawStretched. The label and the focus
 * frame are then drawn at the button's full size.
 */
#include "instruments/uPushButton.h"

#include "instruments/uOVElementBasis.h"

#include <QEvent>
#include <QPainter>
#include <QStyleOptionButton>
#include <QStyleOptionFocusRect>
#include <QStylePainter>
#include <algorithm>

namespace {

// What of a bevel's edges stays as drawn: its rounded corners and its lines.
constexpr int Corner = 8;

// The picture over the target, its corners of c pixels as they are, its edges stretched along
// them and its middle both ways.
void DrawStretched(QPainter& painter, const QRect& target, const QImage& picture, int c) {
    // Nine slices: four corners of c pixels copied as they are, four edges stretched along one
    // axis, and the middle stretched both ways. For example, with a 256x40 picture, c 8 and a
    // 1000x40 target, xs is 0,8,248,256 and xt is 0,8,992,1000.
    const int sw = picture.width();
    const int sh = picture.height();
    const int xs[] = {0, c, sw - c, sw};
    const int ys[] = {0, c, sh - c, sh};
    const int xt[] = {target.left(), target.left() + c, target.right() + 1 - c, target.right() + 1};
    const int yt[] = {target.top(), target.top() + c, target.bottom() + 1 - c, target.bottom() + 1};
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column) {
            const QRect from(QPoint(xs[column], ys[row]), QPoint(xs[column + 1] - 1, ys[row + 1] - 1));
            const QRect to(QPoint(xt[column], yt[row]), QPoint(xt[column + 1] - 1, yt[row + 1] - 1));
            // A slice can be empty. With a height of 10, c is 5 and ys is 0,5,5,10, so the middle
            // row is skipped.
            if (!from.isEmpty() && !to.isEmpty()) painter.drawImage(to, picture, from);
        }
}

} // namespace

bool TPushButton::event(QEvent* event) {
    const QEvent::Type type = event->type();
    // The base class runs first, so isDown already reflects this event.
    const bool handled = QPushButton::event(event);
    const bool changed = isDown() != shownDown || type == QEvent::Enter || type == QEvent::Leave ||
                         type == QEvent::FocusIn || type == QEvent::FocusOut;
    // Kept so that the next event can tell whether the down state changed.
    shownDown = isDown();
    if (changed) TOVElement::NotifyWebVisuOwner(*this);
    return handled;
}

void TPushButton::paintEvent(QPaintEvent*) {
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    // Here the style draws the whole control itself, label and focus frame included.
    if (width() <= MaxBevelSide && height() <= MaxBevelSide) {
        painter.drawControl(QStyle::CE_PushButton, option);
        return;
    }
    // Only the side that is too long is capped: a 1000x40 button gets a 256x40 bevel.
    const QSize small(std::min(width(), MaxBevelSide), std::min(height(), MaxBevelSide));
    QImage bevel(small, QImage::Format_ARGB32_Premultiplied);
    // Transparent, so that the pixels outside the rounded corners show what lies beneath.
    bevel.fill(Qt::transparent);
    {
        QPainter onBevel(&bevel);
        QStyleOptionButton smallOption = option;
        smallOption.rect = QRect(QPoint(0, 0), small);
        style()->drawControl(QStyle::CE_PushButtonBevel, &smallOption, &onBevel, this);
    }
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // The corner is clamped to half of each side, so opposite corners never overlap. A 256x10
    // bevel gets 5.
    DrawStretched(painter, rect(), bevel, std::min({Corner, small.width() / 2, small.height() / 2}));
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    // The rest as the style's own push button draws it.
    QStyleOptionButton label = option;
    // The contents rect is computed from the full-size option, not from the bevel's.
    label.rect = style()->subElementRect(QStyle::SE_PushButtonContents, &option, this);
    painter.drawControl(QStyle::CE_PushButtonLabel, label);
    if (option.state & QStyle::State_HasFocus) {
        QStyleOptionFocusRect focus;
        // Copies only the QStyleOption base part (state, palette, rect and so on) into the focus
        // option.
        focus.QStyleOption::operator=(option);
        focus.rect = style()->subElementRect(QStyle::SE_PushButtonFocusRect, &option, this);
        painter.drawPrimitive(QStyle::PE_FrameFocusRect, focus);
    }
}
