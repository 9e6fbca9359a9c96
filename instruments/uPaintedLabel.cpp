/*
 * Draws one text caption as a plain widget. SetCaption, SetFont and SetAlignment store their value
 * and schedule a repaint, and paintEvent draws the cached QString across the whole label.
 * ShowFileName chooses the alignment from the measured width of the text.
 */
#include "instruments/uPaintedLabel.h"

#include "instruments/uGraphicsHelper.h"

#include <QPainter>
#include <QTextOption>

TPaintedLabel::TPaintedLabel(QWidget* parent, Qt::Alignment alignment, bool wordWrap)
    : QWidget(parent), alignment(alignment), wordWrap(wordWrap) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void TPaintedLabel::SetCaption(const std::string& text) {
    // Unchanged text skips the QString conversion and the repaint.
    if (text == caption) return;
    caption = text;
    shown = QString::fromStdString(text);
    update();
}

void TPaintedLabel::SetFont(const TFontData& f) {
    font = f;
    update();
}

void TPaintedLabel::SetAlignment(Qt::Alignment a) {
    if (a == alignment) return;
    alignment = a;
    update();
}

void TPaintedLabel::ShowFileName(const std::string& text) {
    SetCaption(text);
    // For example, a 150-pixel name in a 100-pixel label is right-aligned.
    const Qt::Alignment side = GetTextWidth(text, font) > width() ? Qt::AlignRight : Qt::AlignLeft;
    SetAlignment(side | Qt::AlignVCenter);
}

void TPaintedLabel::paintEvent(QPaintEvent*) {
    // An empty caption paints nothing at all.
    if (shown.isEmpty()) return;
    QPainter p(this);
    p.setFont(font.ToQFont());
    p.setPen(font.TextColor());
    QTextOption option(alignment);
    // A word longer than the line is broken rather than cut off.
    option.setWrapMode(wordWrap ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
    p.drawText(QRectF(rect()), shown, option);
}
