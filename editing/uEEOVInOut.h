#pragma once

#include "editing/uPropertyPages.h"

// The forwarding element's page; its height follows the name's show check box, which the size
// row then shows.
class TEEInOut : public TEEPage {
public:
    void Build() override;

private:
    TEEEIntPaar* sizeRow = nullptr;
};
