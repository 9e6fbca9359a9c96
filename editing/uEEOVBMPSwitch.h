#pragma once

#include "editing/uEEBitmapPage.h"

// The bitmap switch's page; the output text and output number rows show in their modes only.
// The size follows the position-0 picture and is shown only.
class TEEBMPSwitch : public TEEBitmapPage {
public:
    void Build() override;

private:
    void ModeChanged(TPersistent* element);

    TEEEintrag* freeTextRow = nullptr;
    TEEEintrag* freeNumberRow = nullptr;
};
