#pragma once

#include "editing/uPropertyPages.h"

// The bitmap slider's page. The size follows the background picture and is shown only.
class TEEBMPSlider : public TEEPage {
public:
    void Build() override;

private:
    void SizeChanged(TPersistent* element);

    TEEEIntPaar* sizeRow = nullptr;
};
