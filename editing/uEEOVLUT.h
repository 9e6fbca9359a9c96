#pragma once

#include "editing/uPropertyPages.h"

// The lookup table's page, with a sub-page that loads the table again and shows its status and
// values.
class TEELUT : public TEEPage {
public:
    // The name row's colour: the name is the table's function name.
    static constexpr TColor NameRowColor = 0xA5F5FA;

    void Build() override;

private:
    TEESubListing* valuesPage = nullptr;
};
