#pragma once

#include "editing/uPropertyPages.h"

// The blink LED's page.
class TEEBlinkLED : public TEEPage {
public:
    void Build() override;
};
