#pragma once

#include "editing/uPropertyPages.h"

// The push button's page; the output text and output number rows show in their modes only.
class TEEButton : public TEEPage {
public:
    void Build() override;

private:
    void ModeChanged(TPersistent* element);

    TEEEintrag* freeTextRow = nullptr;
    TEEEintrag* freeNumberRow = nullptr;
};
