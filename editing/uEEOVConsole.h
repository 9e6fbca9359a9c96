#pragma once

#include "editing/uPropertyPages.h"

// The console instrument's page.
class TEEConsole : public TEEPage {
public:
    void Build() override;
};
