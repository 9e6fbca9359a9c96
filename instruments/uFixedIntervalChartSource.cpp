/*
 * Turns a visible range into axis marks on a grid anchored at DefaultExtentMin. The base step is
 * extent / IntervalCount, made finer or coarser by DecimalStep or HalvingStep until it suits the
 * ratio of the range to the extent. Marks are snapped to a fine grid and labelled either by
 * CustomFormatMethod or by FloatToStrUser.
 */
#include "instruments/uFixedIntervalChartSource.h"

#include "channels/uNumConvert.h"

#include <algorithm>
#include <cmath>

namespace {

bool Finite(double a, double b) {
    return std::isfinite(a) && std::isfinite(b);
}

} // namespace

// Scales the step by 10, 5 or 2 until the ratio lies between 0.7 and 1.3. Example: step 1, ratio
// 0.05: ×10 gives ratio 0.5 and step 0.1, then ×2 gives ratio 1.0 and step 0.05. MaxSearchPasses
// bounds the loop when the ratio is 0 or extreme.
double TFixedIntervalChartSource::DecimalStep(double step, double ratio) {
    int passes = 0;
    if (ratio < 1) {
        while (ratio <= 0.7 && passes++ < MaxSearchPasses) {
            const double m = ratio * 10 <= 0.7 ? 10 : ratio * 5 <= 0.7 ? 5 : 2;
            step /= m;
            ratio *= m;
        }
    } else {
        while (ratio >= 1.3 && passes++ < MaxSearchPasses) {
            const double m = ratio / 10 >= 1.3 ? 10 : ratio / 5 >= 1.3 ? 5 : 2;
            step *= m;
            ratio /= m;
        }
    }
    return step;
}

// Like DecimalStep, but changes the step only by factors of 2.
double TFixedIntervalChartSource::HalvingStep(double step, double ratio) {
    int passes = 0;
    if (ratio < 1) {
        while (ratio <= 0.7 && passes++ < MaxSearchPasses) {
            step /= 2;
            ratio *= 2;
        }
    } else {
        while (ratio >= 1.3 && passes++ < MaxSearchPasses) {
            step *= 2;
            ratio /= 2;
        }
    }
    return step;
}

std::vector<TChartMark> TFixedIntervalChartSource::ValuesInRange(double fMin, double fMax) const {
    std::vector<TChartMark> marks;
    if (!Finite(fMin, fMax) || fMin >= fMax) return marks;
    const double extent = DefaultExtentMax - DefaultExtentMin;
    if (!std::isfinite(extent) || extent <= 0) return marks;
    const double range = fMax - fMin;
    if (!std::isfinite(range)) return marks;

    const double ratio = range / extent;
    const double base = extent / std::max(1, IntervalCount);
    const double step = IntervalMode == imDecimal ? DecimalStep(base, ratio) : HalvingStep(base, ratio);
    if (!std::isfinite(step) || step <= 0) return marks;
    const double zoomFactor = base / step;

    // trunc moves toward the anchor, so the first mark can lie below fMin. Example: anchor 0, step
    // 1, fMin 2.5 gives first = 2.
    double first = DefaultExtentMin + std::trunc((fMin - DefaultExtentMin) / step) * step;
    if (std::fabs(first) <= SnapGrid) first = 0;
    // The number of grid values from first up to fMax. Example: first 2, fMax 5, step 1 gives 4
    // marks.
    const double span = std::trunc((fMax - first) / step) + 1;
    if (!std::isfinite(first) || !std::isfinite(span)) return marks;
    // More than MaxMarks marks would be needed, so only the first mark is given.
    const int count = span > MaxMarks ? 1 : int(span);

    for (int i = 0; i < count && first <= fMax; ++i) {
        if (std::fabs(first) <= SnapGrid) first = 0;
        // Adding steps leaves traces such as 0.30000000000000004; the grid takes them off.
        if (std::fabs(first) < SnapLimit) first = std::round(first * SnapScale) / SnapScale;
        marks.push_back({first, MarkText(first, zoomFactor)});
        first += step;
    }
    return marks;
}

// A custom formatter, when set, receives the zoom factor; the default text ignores it.
std::string TFixedIntervalChartSource::MarkText(double value, double zoomFactor) const {
    if (CustomFormatMethod) return CustomFormatMethod(*this, value, zoomFactor);
    return FloatToStrUser(value);
}
