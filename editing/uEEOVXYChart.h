#pragma once

#include "editing/uEEOVChart.h"

// The XY chart's page: the X input, the curves' Y inputs, the X and Y scales, the curve line,
// and the curve, axes, X-axis, Y-axis and control sub-pages.
class TEEXYChart : public TEEChart {
public:
    void Build() override;

protected:
    const TTexts& Texts() const override;
};
