#pragma once

#include "editing/uPropertyPages.h"

// What the pages of the bitmap instruments share: their size follows their pictures and is
// shown only, and a picture or frame change shows the new size and moves the selection frames.
class TEEBitmapPage : public TEEPage {
protected:
    // The greyed size row; the returned hook reloads it and the frames.
    TEEHook AddShownSizeRow();

private:
    TEEEIntPaar* sizeRow = nullptr;
};
