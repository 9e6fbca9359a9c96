#pragma once

#include "editing/uEEBitmapPage.h"

// The bitmap button's page; the output text and output number rows show in their modes only.
// The size follows the pictures and is shown only.
class TEEBMPButton : public TEEBitmapPage {
public:
    void Build() override;

private:
    void ModeChanged(TPersistent* element);

    TEEEintrag* freeTextRow = nullptr;
    TEEEintrag* freeNumberRow = nullptr;
};
