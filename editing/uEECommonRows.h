#pragma once

#include "editing/uEEDialogRows.h"
#include "editing/uEERows.h"

// Rows that every instrument page has, bound to the accessors of the instrument base.

// The page title with the activity check box ("disabled", ticked = active).
TEEETitelActive* AddTitleRow(const QString& caption);
// "Position" X = / Y =, and "Abmaße" Breite / Höhe; both redraw edit mode's selection frames.
TEEEIntPaar* AddPositionRow();
TEEEIntPaar* AddSizeRow();
// "Abmaße" of an instrument that sets its height itself from its display options: the height
// field is disabled.
TEEEIntPaar* AddSizeRowOwnHeight();
// After an edit that changed such an instrument's height: the size row shows it and edit mode's
// selection frames follow.
void ShowNewHeight(TEEEIntPaar* sizeRow, TPersistent* element);
// "Name" with its show check box.
TEEEZeichenUAuswahl* AddNameRow(TFLGetter<bool> getShow, TFLSetter<bool> setShow);
// "Schriftart", "Hintergrundfarbe", "Rahmenfarbe" and "Rahmenbreite" of the instrument base.
TEEEFarbe* AddBackColorRow();
TEEEFarbe* AddFrameColorRow();
TEEEIntFeld* AddFrameWidthRow();
// The help text between two lines.
TEEEBeschreibung* AddDescription(int height, const QString& text);
