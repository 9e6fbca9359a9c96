#pragma once

#include <QWidget>

// Keeps a control's distances to the sides of its parent that it is anchored to, as the
// parent changes size: anchored left and right it stretches, right alone it moves along;
// the same for top and bottom. Distances are those at the time of the call.
struct TAnchors {
    bool Left = true;
    bool Top = true;
    bool Right = false;
    bool Bottom = false;
};

void SetAnchors(QWidget* control, TAnchors anchors);
