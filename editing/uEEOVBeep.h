#pragma once

#include "editing/uPropertyPages.h"

// The beeper's page; the on time shows in the interrupted modes only, and the size row follows
// the height the name's show check box gives.
class TEEBeep : public TEEPage {
public:
    void Build() override;

private:
    void ModeChanged(TPersistent* element);

    TEEEIntPaar* sizeRow = nullptr;
    TEEEintrag* onTimeRow = nullptr;
};
