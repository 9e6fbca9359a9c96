/*
 * Converts the stored colour numbers to Qt colours and back: plain numbers split into their byte
 * fields, numbers with the top bit map to roles of the application palette, and clNone and
 * clDefault are checked first because their bits carry neither meaning.
 */
#include "platform/uColors.h"

#include <QGuiApplication>
#include <QPalette>
#include <QWidget>

namespace {

QColor SystemColor(TColor c) {
    // Without an application the default palette serves, so a conversion works before one exists.
    const QPalette pal = QGuiApplication::instance() ? QGuiApplication::palette() : QPalette();
    switch (c) {
    case clScrollBar:
    case clBtnFace:
    case clMenu:
    case clMenuBar:
    case clForm:
    case clActiveBorder:
    case clInactiveBorder:
    case clAppWorkspace:
    case clBackground:
        return pal.color(QPalette::Button);
    case clWindow:
        return pal.color(QPalette::Base);
    case clWindowFrame:
    case cl3DDkShadow:
        return pal.color(QPalette::Shadow);
    case clMenuText:
    case clWindowText:
        return pal.color(QPalette::WindowText);
    case clCaptionText:
    case clBtnText:
        return pal.color(QPalette::ButtonText);
    case clHighlight:
    case clActiveCaption:
    case clMenuHighlight:
    case clHotLight:
        return pal.color(QPalette::Highlight);
    case clHighlightText:
        return pal.color(QPalette::HighlightedText);
    case clBtnShadow:
        return pal.color(QPalette::Dark);
    case clGrayText:
    case clInactiveCaption:
    case clInactiveCaptionText:
        return pal.color(QPalette::Disabled, QPalette::Text);
    case clBtnHighlight:
        return pal.color(QPalette::Light);
    case cl3DLight:
        return pal.color(QPalette::Midlight);
    case clInfoText:
        return pal.color(QPalette::ToolTipText);
    case clInfoBk:
        return pal.color(QPalette::ToolTipBase);
    // Other system numbers, such as SysColorBase + 25, fall back to the window colour.
    default:
        return pal.color(QPalette::Window);
    }
}

} // namespace

QColor ToQColor(TColor c) {
    // Without this check clNone, 0x1FFFFFFF, would read as red, green and blue 0xFF: white.
    if (c == clNone) return QColor(Qt::transparent);
    if (c == clDefault) return SystemColor(clWindow);
    if (c & SysColorBase) return SystemColor(c);
    return QColor(Red(c), Green(c), Blue(c));
}

TColor ColorToRGB(TColor c) {
    if (c == clNone || c == clDefault || (c & SysColorBase)) return FromQColor(ToQColor(c));
    // Masks off the top byte, so bits above the colour are dropped.
    return c & 0xFFFFFF;
}

TColor FromQColor(const QColor& c) {
    return RGBToColor(c.red(), c.green(), c.blue());
}

void SetWindowColor(QWidget* w, TColor color) {
    QPalette palette = w->palette();
    palette.setColor(QPalette::Window, ToQColor(color));
    w->setPalette(palette);
    // Without auto-fill the widget does not paint its Window role, so the new colour would not
    // show.
    w->setAutoFillBackground(true);
}
