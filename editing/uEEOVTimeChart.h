#pragma once

#include "editing/uEEOVChart.h"

// The time chart's page: curves, sampling period, time and value scales, date mode, and the
// curve, axes, X-axis, Y-axis and control sub-pages.
class TEETimeChart : public TEEChart {
public:
    void Build() override;

protected:
    const TTexts& Texts() const override;
};
