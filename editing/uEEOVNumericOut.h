#pragma once

#include "editing/uPropertyPages.h"

// The numeric entry's page; the typed number has no row.
class TEENumericOut : public TEEPage {
public:
    void Build() override;
};
