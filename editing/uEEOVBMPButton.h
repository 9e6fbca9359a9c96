#pragma once

#include "editing/uPropertyPages.h"

// The bitmap button's page; the output text and output number rows show in their modes only.
// The size follows the pictures and is shown only.
class TEEBMPButton : public TEEPage {
public:
    void Build() override;

private:
    void ModeChanged(TPersistent* element);
    void SizeChanged(TPersistent* element);

    TEEEIntPaar* sizeRow = nullptr;
    TEEEintrag* freeTextRow = nullptr;
    TEEEintrag* freeNumberRow = nullptr;
};
