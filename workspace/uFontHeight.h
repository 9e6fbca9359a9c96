#pragma once

#include <QFont>

// Sizes the font so that one line of it, internal leading included, is at most that many
// pixels high: the measure of the window's text sizes, whatever the font's proportions.
void SetFontHeight(QFont& font, int pixels);
