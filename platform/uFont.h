#pragma once

#include "platform/uColors.h"

#include <QFont>
#include <string>

// A font as the model and the files keep it. Name "default" and size 0 stand for the
// platform's default font; the colour clDefault for the window text colour.
struct TFontData {
    std::string Name = "default";
    int Size = 0; // points
    TColor Color = clDefault;
    bool Bold = false;
    bool Italic = false;
    bool StrikeOut = false;
    bool Underline = false;

    bool operator==(const TFontData&) const = default;

    QFont ToQFont() const;
    // The colour to paint text with.
    QColor TextColor() const;
};
