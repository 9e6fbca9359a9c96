#pragma once

#include "editing/uPropertyPages.h"

// The bar graph's page; the mode decides which of the input and output rows show.
class TEEBarGraph : public TEEPage {
public:
    void Build() override;

private:
    void ModeChanged(TPersistent* element);

    TEEEintrag* inputRow = nullptr;
    TEEEintrag* outputRow = nullptr;
};
