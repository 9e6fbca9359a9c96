#pragma once

#include "platform/uColors.h"
#include "platform/uFont.h"

#include <QImage>
#include <string>
#include <string_view>

class QBuffer;

// Text measures, colour mixing, picture resampling and memory streams shared by the instruments
// and the program's own controls. Main thread only, except the two stream routines, which touch
// nothing but the stream they are given.

// Advance width in pixels of a UTF-8 text drawn in the font.
int GetTextWidth(const std::string& text, const TFontData& font);
// Line height in pixels of the font (ascenders and descenders, measured on "Qg").
int GetTextHeight(const TFontData& font);

// a x f + b x (1 - f) per byte, f clamped to 0..1, halves cut toward zero; system colours
// are resolved to their current RGB value first.
TColor BlendColor(TColor a, TColor b, double f);
// Each byte of c times f, cut toward zero. Meant for 0 <= f < 1; bytes are kept in 0..255.
TColor ScaleColor(TColor c, double f);

// Draws source into target's current size by area averaging (first along the rows, then
// along the columns). A target or source without pixels leaves the target unchanged.
void ResampleBitmap(const QImage& source, QImage& target);

void CopyFont(TFontData& target, const TFontData& source);

// The stream holds exactly the text's bytes afterwards; its position stays where it was.
void StringToStream(QBuffer& stream, std::string_view text);
// The stream's first bytes as a text: all of them below 256 bytes, else exactly the first 256.
std::string StreamToString(const QBuffer& stream);
