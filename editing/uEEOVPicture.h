#pragma once

#include "editing/uPropertyPages.h"
#include "instruments/uOVPicture.h"

// The picture instrument's page. The size fields follow the picture mode: a side that the mode
// takes from the picture shows the instrument's size and cannot be edited. Only the picture
// files in use have a row.
class TEEPicture : public TEEPage {
public:
    void Build() override;

private:
    void UpdateSizeRow(TPersistent* element);
    // The mode, the size or a picture changed: the instrument may have taken another size.
    void SizeChanged(TPersistent* element);
    void PicQtyChanged(TPersistent* element);

    // Picture file n; index 0 is not used.
    TEEEintrag* fileRows[TOVPicture::MaxPictures + 1] = {};
    TEEEIntPaar* sizeRow = nullptr;
};
