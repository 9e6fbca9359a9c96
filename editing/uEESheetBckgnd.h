#pragma once

#include "editing/uPropertyPages.h"

class TSheet;

// The sheet-background page "Blatthintergrund": colour, picture mode, size and picture file of
// the current sheet's background. The size fields follow the picture mode: a side that the
// mode derives from the picture shows the scaled size and cannot be edited.
class TEESheetBckgnd : public TEEPage {
public:
    void Build() override;
    // Shows the page bound to the sheet's background.
    static void ShowFor(TSheet* sheet);
    // The size pair as the picture mode has it.
    void UpdateSizeRow(TPersistent* element);

    TEEEIntPaar* SizeRow = nullptr;
};

extern TEESheetBckgnd SheetBackgroundPage;
