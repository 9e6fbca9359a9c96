#pragma once

#include "editing/uPropertyPages.h"

// The LED row's page; its show options resize the instrument, so they reload the page.
class TEEMultiLED : public TEEPage {
public:
    void Build() override;

private:
    static void TitleChanged(TPersistent* element);
};
