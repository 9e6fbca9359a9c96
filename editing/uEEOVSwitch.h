#pragma once

#include "editing/uPropertyPages.h"

// The switch bar's page: a caption row per switch (only those of the count show) and the
// control channel on a sub-page.
class TEESwitch : public TEEPage {
public:
    void Build() override;

private:
    void SwitchQtyChanged(TPersistent* element);
    // The bar's height changed with its title: the size row and the frames follow.
    void SizeChanged(TPersistent* element);

    TEEEIntPaar* sizeRow = nullptr;
    TEEEintrag* captionRows[10] = {};
    TEESubListing* controlPage = nullptr;
};
