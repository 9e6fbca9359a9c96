#pragma once

#include "editing/uPropertyPages.h"

// The clocked output's page; the decimals rows show only while the value is shown.
class TEEClock : public TEEPage {
public:
    void Build() override;

private:
    void ShowValueLoaded(TPersistent* element);

    TEEEIntPaar* sizeRow = nullptr;
    TEEEintrag* decimalsRow = nullptr;
    TEEEintrag* fixedDecimalsRow = nullptr;
};
