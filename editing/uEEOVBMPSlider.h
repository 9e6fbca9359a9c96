#pragma once

#include "editing/uEEBitmapPage.h"

// The bitmap slider's page. The size follows the background picture and is shown only.
class TEEBMPSlider : public TEEBitmapPage {
public:
    void Build() override;
};
