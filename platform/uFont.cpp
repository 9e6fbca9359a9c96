/*
 * Turns the stored font description into a Qt font, starting from the running application's font
 * where there is one, and maps the default colour to window text.
 */
#include "platform/uFont.h"

#include <QGuiApplication>

QFont TFontData::ToQFont() const {
    QFont f = QGuiApplication::instance() ? QGuiApplication::font() : QFont();
    if (!Name.empty() && Name != "default") f.setFamily(QString::fromStdString(Name));
    // A size of zero or less keeps the base font's point size.
    if (Size > 0) f.setPointSize(Size);
    f.setBold(Bold);
    f.setItalic(Italic);
    f.setStrikeOut(StrikeOut);
    f.setUnderline(Underline);
    return f;
}

QColor TFontData::TextColor() const {
    return ToQColor(Color == clDefault ? clWindowText : Color);
}
