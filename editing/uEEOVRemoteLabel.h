#pragma once

#include "editing/uPropertyPages.h"

// The remote label's page.
class TEERemoteLabel : public TEEPage {
public:
    void Build() override;
};
