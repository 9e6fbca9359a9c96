#pragma once

#include <functional>
#include <string>
#include <vector>

// One mark of an axis: where it stands (in axis units) and what it shows.
struct TChartMark {
    double Value = 0;
    std::string Text;
};

enum TIntervalMode { imDecimal, imIntervalHalving };

// The mark generator of a chart axis: values at a fixed step on a grid anchored at the default
// extent's lower end, with the base step (extent / IntervalCount) made finer or coarser as the
// visible range shrinks or grows. No widget, no data points.
class TFixedIntervalChartSource {
public:
    static constexpr int MaxMarks = 1000;
    static constexpr int MaxSearchPasses = 1000;
    // Mark values are snapped to this grid where that cannot overflow.
    static constexpr double SnapGrid = 1e-12;
    static constexpr double SnapScale = 1e12; // 1 / SnapGrid, exact as a double
    static constexpr double SnapLimit = 1e3;

    // The source, the mark value and the zoom factor (base step / step: 1 unzoomed, 10 when the
    // step has become ten times finer); returns the mark text.
    using TCustomFormatMethod =
        std::function<std::string(const TFixedIntervalChartSource& sender, double value, double zoomFactor)>;

    TIntervalMode IntervalMode = imDecimal;
    int IntervalCount = 5; // at least 1; the charts ensure it
    double DefaultExtentMin = 0;
    double DefaultExtentMax = 5;
    TCustomFormatMethod CustomFormatMethod;

    // The marks of the visible range fMin..fMax: none for an empty, inverted or non-finite range
    // or a default extent without width; a single mark when more than MaxMarks would be needed.
    std::vector<TChartMark> ValuesInRange(double fMin, double fMax) const;

    // The step searches: the step adapted to ratio (visible range / default extent).
    static double DecimalStep(double step, double ratio);
    static double HalvingStep(double step, double ratio);

private:
    std::string MarkText(double value, double zoomFactor) const;
};
