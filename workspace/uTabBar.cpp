/*
 * Lays out and paints the mode tab strip. TTabBar makes its fixed set of TTabElement children at
 * construction and keeps their widths, captions and left edges in parallel vectors; ApplyLayout
 * copies these onto the children and places them, while SelectTab later moves only the old and the
 * new selected tab. A mouse press on an element reaches the bar through OnMouseDown and becomes a
 * selection, so OnChange fires on the press.
 */
#include "workspace/uTabBar.h"

#include "instruments/uGraphicsHelper.h"

#include <QEvent>
#include <QFontMetrics>
#include <QPainter>

namespace {

constexpr TColor outlineColor = 0x8F8F8F;
constexpr TColor disabledText = 0x808080;
constexpr int defaultTabWidth = 100;

QColor Grey(int level) {
    return QColor(level, level, level);
}

} // namespace

TTabElement::TTabElement(QWidget* owner) : QWidget(owner) {
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TTabElement::SetActive(bool value) {
    active = value;
    update();
}

void TTabElement::SetCaption(const QString& value) {
    caption = value;
    update();
}

void TTabElement::SetTabColor(TColor value) {
    tabColor = value;
    update();
}

void TTabElement::mousePressEvent(QMouseEvent*) {
    emit OnMouseDown(this);
}

// The inactive caption turns grey while disabled, so a change of the enabled state needs a
// repaint.
void TTabElement::changeEvent(QEvent* event) {
    if (event->type() == QEvent::EnabledChange) update();
    QWidget::changeEvent(event);
}

void TTabElement::paintEvent(QPaintEvent*) {
    QPainter p(this);
    if (active)
        PaintActive(p);
    else
        PaintInactive(p);
}

void TTabElement::PaintInactive(QPainter& p) {
    const int w = width();
    const int h = height();
    p.fillRect(rect(), Qt::white);
    // Rows 2 to 10 fall from 0xF5 by 3 per row, so row 10 is 0xDD and the lower part goes on from
    // 0xDC.
    for (int row = 2; row <= 10 && row <= h - 2; ++row)
        p.fillRect(1, row, w - 2, 1, Grey(0xF5 - 3 * (row - 2)));
    // From row 11 to h - 2 the grey falls by 15 in all. For h = 24 the divisor is 11: row 11 gives
    // 0xDC, and row 22 gives (165 - 330) / 11 = -15, so 0xCD. At row h - 2 the numerator is -15
    // times the divisor for every h.
    for (int row = 11; row <= h - 2; ++row) {
        // At 13 pixels the divisor is 0; the only row is then 11, whose step is 0.
        const int step = h == 13 ? 0 : (165 - 15 * row) / (h - 13);
        p.fillRect(1, row, w - 2, 1, Grey(0xDC + step));
    }
    const QColor outline = ToQColor(outlineColor);
    p.fillRect(0, 0, w, 1, outline);
    p.fillRect(0, h - 1, w, 1, outline);
    p.fillRect(0, 0, 1, h, outline);
    p.fillRect(w - 1, 0, 1, h, outline);
    PaintCaption(p, isEnabled() ? FromQColor(palette().color(QPalette::Active, QPalette::WindowText))
                                : disabledText);
}

void TTabElement::PaintActive(QPainter& p) {
    const int w = width();
    const int h = height();
    p.fillRect(rect(), Qt::white);
    const double shares[] = {0.2, 0.4, 0.6, 0.8};
    // The four bottom rows blend the tab colour with white, the share rising by 0.2 per row toward
    // the bottom edge. No bottom outline is drawn, so the tab runs into the page below.
    for (int k = 0; k < 4; ++k)
        p.fillRect(0, h - 4 + k, w, 1, ToQColor(BlendColor(tabColor, clWhite, shares[k])));
    const QColor outline = ToQColor(outlineColor);
    p.fillRect(0, 0, 1, h, outline);
    p.fillRect(0, 0, w, 1, outline);
    p.fillRect(w - 1, 0, 1, h, outline);
    PaintCaption(p, FromQColor(palette().color(QPalette::Active, QPalette::WindowText)));
}

void TTabElement::PaintCaption(QPainter& p, TColor color) {
    if (caption.isEmpty()) return;
    const QFontMetrics fm(font());
    p.setFont(font());
    p.setPen(ToQColor(color));
    // Centred in the tab; the baseline sits one ascent below the top of the centred line box.
    const int x = (width() - fm.horizontalAdvance(caption)) / 2;
    const int y = (height() - fm.height()) / 2;
    p.drawText(x, y + fm.ascent(), caption);
}

TTabBar::TTabBar(QWidget* owner, int count) : QWidget(owner) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    const int n = count > 0 ? count : 0;
    widths.assign(n, defaultTabWidth);
    captions.resize(n);
    lefts.assign(n, 0);
    for (int i = 0; i < n; ++i) {
        auto* tab = new TTabElement(this);
        tab->SetIndex(i);
        connect(tab, &TTabElement::OnMouseDown, this, &TTabBar::TabMouseDown);
        tabs.push_back(tab);
    }
}

void TTabBar::SetCaption(int index, const QString& value) {
    if (index >= 0 && index < Count()) captions[index] = value;
}

void TTabBar::SetTabWidth(int index, int value) {
    if (index >= 0 && index < Count()) widths[index] = value;
}

void TTabBar::SetColor(TColor value) {
    color = value;
    update();
}

void TTabBar::SetTabColor(TColor value) {
    for (TTabElement* tab : tabs)
        tab->SetTabColor(value);
}

void TTabBar::ApplyLayout() {
    update();
    for (int i = 0; i < Count(); ++i) {
        // Tabs start at x = 2 with 1 pixel between them, so the selected one, moved 2 pixels left,
        // still starts at 0. Widths 100 and 80 give lefts 2, 103 and 184.
        lefts[i] = i == 0 ? 2 : lefts[i - 1] + widths[i - 1] + 1;
        TTabElement* tab = tabs[i];
        tab->SetIndex(i);
        tab->SetCaption(captions[i]);
        // All tabs are laid out inactive first, then the selected one is widened. With no tabs,
        // selected 0 is not below Count, so nothing is activated.
        tab->SetActive(false);
        tab->setGeometry(lefts[i], 4, widths[i], height() - 4);
    }
    if (selected < Count()) Activate(selected);
}

void TTabBar::Deactivate(int n) {
    TTabElement* tab = tabs[n];
    tab->SetActive(false);
    tab->setGeometry(lefts[n], 4, widths[n], height() - 4);
}

void TTabBar::Activate(int n) {
    TTabElement* tab = tabs[n];
    tab->SetActive(true);
    tab->setGeometry(lefts[n] - 2, 0, widths[n] + 4, height());
    // Over its neighbours, so that its outline and its foot stay whole.
    tab->raise();
}

void TTabBar::SelectTab(int n) {
    if (n == selected || n < 0 || n >= Count()) return;
    if (selected < Count()) Deactivate(selected);
    selected = n;
    Activate(n);
    emit OnChange(this);
}

void TTabBar::TabMouseDown(TTabElement* sender) {
    SelectTab(sender->Index());
}

void TTabBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), ToQColor(color));
    p.fillRect(0, height() - 1, width(), 1, ToQColor(outlineColor));
}
