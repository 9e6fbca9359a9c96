#pragma once

#include "instruments/uFixedIntervalChartSource.h"

#include <string>
#include <vector>

// The units a date-time axis steps by, finest first.
enum class TDateTimeStep { Millisecond, Second, Minute, Hour, Day, Week, Month, Year, Count };

// The marks of a date-time axis. Values are seconds since 1970-01-01 UTC; marks fall on whole
// steps of local time (whole seconds, minutes, hours, local midnights, Mondays, first days of
// months and years) and show local time, each in the format of the step's unit. The step is the
// smallest of 1, 2, 5, 10, ... of a unit that gives at most IntervalCount intervals over the range.
class TDateTimeIntervalChartSource {
public:
    static constexpr int MaxMarks = 1000;

    int IntervalCount = 5;
    // Date-time patterns (platform/uFormatSettings.h) by step unit.
    std::string StepFormat[int(TDateTimeStep::Count)];

    // None for an empty, inverted or non-finite range.
    std::vector<TChartMark> ValuesInRange(double fMin, double fMax) const;
    // The unit of the step chosen for the range.
    TDateTimeStep StepUnit(double fMin, double fMax) const;
};
