/*
 * Greys both size fields and returns a hook that reloads them and redraws the selection frames.
 */
#include "editing/uEEBitmapPage.h"

TEEHook TEEBitmapPage::AddShownSizeRow() {
    sizeRow = AddSizeRow();
    sizeRow->Edit(0)->setEnabled(false);
    sizeRow->Edit(1)->setEnabled(false);
    return [this](TPersistent* element) {
        sizeRow->Load(element);
        TEEOVControls::BoundsChanged(element);
    };
}
