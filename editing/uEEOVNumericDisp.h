#pragma once

#include "editing/uPropertyPages.h"

// The numeric display's page.
class TEENumericDisp : public TEEPage {
public:
    void Build() override;
};
