#pragma once

#include "editing/uPropertyPages.h"

// The text sender's page; the typed text has no row.
class TEEStringSend : public TEEPage {
public:
    void Build() override;
};
