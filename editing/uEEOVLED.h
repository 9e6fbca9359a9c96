#pragma once

#include "editing/uPropertyPages.h"
#include "instruments/uOVLED.h"

// The LED's page; only the light colours in use have a row.
class TEELED : public TEEPage {
public:
    void Build() override;

private:
    void ColorQtyChanged(TPersistent* element);

    // Light colour n; index 0 is not used.
    TEEEintrag* colorRows[TOVLED::MaxColors + 1] = {};
};
