#pragma once

#include "instruments/uPushButton.h"

#include <QImage>

// The small send button of the text sender and the numeric entry. Its glyph is the built-in
// send symbol "ausgang4" scaled by area averaging to a square of the button's width less 4,
// with the symbol's grey background made transparent. Main thread only.
class TSendButton : public TPushButton {
public:
    explicit TSendButton(QWidget* parent);

    // Scales the glyph to the current width; a side of zero or less shows none.
    void UpdateGlyph();
    const QImage& Glyph() const { return glyph; }

private:
    QImage glyph;
};
