/*
 * Picks a step for a date-time axis from a table of round steps and lists the axis marks that fall
 * in the visible range. Steps up to hours are placed by arithmetic on whole multiples of the step
 * in local time, using the UTC offset in force at the range's start. Steps of a day or longer walk
 * the calendar from an aligned first date, with each mark at local midnight. StepUnit and
 * ValuesInRange both go through ChooseStep, so for the same range and IntervalCount they agree on
 * the unit.
 */
#include "instruments/uDateTimeIntervalChartSource.h"

#include "platform/uFormatSettings.h"

#include <QDateTime>
#include <algorithm>
#include <cmath>

namespace {

// Seconds per day, used to build the lengths of day, week, month and year steps.
constexpr double Day = 86400;

struct TStepChoice {
    TDateTimeStep Unit;
    int Count;      // units per step
    double Seconds; // its length (months and years approximately)
};

// Ordered from shortest to longest, because ChooseStep takes the first entry that is long enough.
// Month and year lengths are averages that only steer this choice; the marks themselves are placed
// by date arithmetic.
constexpr TStepChoice Choices[] = {
    {TDateTimeStep::Millisecond, 1, 0.001},
    {TDateTimeStep::Millisecond, 2, 0.002},
    {TDateTimeStep::Millisecond, 5, 0.005},
    {TDateTimeStep::Millisecond, 10, 0.01},
    {TDateTimeStep::Millisecond, 20, 0.02},
    {TDateTimeStep::Millisecond, 50, 0.05},
    {TDateTimeStep::Millisecond, 100, 0.1},
    {TDateTimeStep::Millisecond, 200, 0.2},
    {TDateTimeStep::Millisecond, 500, 0.5},
    {TDateTimeStep::Second, 1, 1},
    {TDateTimeStep::Second, 2, 2},
    {TDateTimeStep::Second, 5, 5},
    {TDateTimeStep::Second, 10, 10},
    {TDateTimeStep::Second, 15, 15},
    {TDateTimeStep::Second, 30, 30},
    {TDateTimeStep::Minute, 1, 60},
    {TDateTimeStep::Minute, 2, 120},
    {TDateTimeStep::Minute, 5, 300},
    {TDateTimeStep::Minute, 10, 600},
    {TDateTimeStep::Minute, 15, 900},
    {TDateTimeStep::Minute, 30, 1800},
    {TDateTimeStep::Hour, 1, 3600},
    {TDateTimeStep::Hour, 2, 7200},
    {TDateTimeStep::Hour, 3, 10800},
    {TDateTimeStep::Hour, 6, 21600},
    {TDateTimeStep::Hour, 12, 43200},
    {TDateTimeStep::Day, 1, Day},
    {TDateTimeStep::Day, 2, 2 * Day},
    {TDateTimeStep::Week, 1, 7 * Day},
    {TDateTimeStep::Month, 1, 30.44 * Day},
    {TDateTimeStep::Month, 2, 60.88 * Day},
    {TDateTimeStep::Month, 3, 91.31 * Day},
    {TDateTimeStep::Month, 6, 182.62 * Day},
    {TDateTimeStep::Year, 1, 365.25 * Day},
    {TDateTimeStep::Year, 2, 730.5 * Day},
    {TDateTimeStep::Year, 5, 1826.25 * Day},
    {TDateTimeStep::Year, 10, 3652.5 * Day},
    {TDateTimeStep::Year, 20, 7305 * Day},
    {TDateTimeStep::Year, 50, 18262.5 * Day},
    {TDateTimeStep::Year, 100, 36525 * Day},
    {TDateTimeStep::Year, 1000, 365250 * Day},
};

// The wanted step is the range divided by the interval count, with the count taken as at least 1.
// Example: 3600 s over 5 intervals wants 720 s; 10 minutes (600) is too short, so 15 minutes (900)
// is chosen.
TStepChoice ChooseStep(double fMin, double fMax, int intervals) {
    const double wanted = (fMax - fMin) / std::max(1, intervals);
    for (const TStepChoice& choice : Choices)
        if (choice.Seconds >= wanted) return choice;
    // No step in the table is long enough, so the longest one (1000 years) is used.
    return std::end(Choices)[-1];
}

QDateTime Local(double seconds) {
    // Rounds to the nearest millisecond before converting to a QDateTime.
    return QDateTime::fromMSecsSinceEpoch(qint64(std::llround(seconds * 1000)), Qt::LocalTime);
}

double Seconds(const QDateTime& when) {
    return double(when.toMSecsSinceEpoch()) / 1000;
}

QDateTime LocalMidnight(const QDate& date) {
    return QDateTime(date, QTime(0, 0), Qt::LocalTime);
}

// The first calendar mark at or after fMin: local midnights of days, weeks (Mondays), months and
// years that are whole multiples of the step's count.
QDate FirstCalendarMark(const TStepChoice& step, double fMin) {
    // Aligns the date down to the step, so the first mark can lie before fMin; ValuesInRange skips
    // any such mark.
    QDate date = Local(fMin).date();
    switch (step.Unit) {
    case TDateTimeStep::Day:
        // Uses multiples of the Julian day number, so 2-day marks fall on even Julian days,
        // independent of month boundaries.
        date = date.addDays(-(date.toJulianDay() % step.Count));
        break;
    case TDateTimeStep::Week:
        // dayOfWeek counts Monday as 1, so this goes back to the Monday of the same week.
        date = date.addDays(1 - date.dayOfWeek());
        break;
    case TDateTimeStep::Month: {
        const int month = date.month() - 1;
        // Example: May with a 3-month step gives month index 4, then 4 - 1 + 1 = 4 (April), so
        // quarters fall on January, April, July and October.
        date = QDate(date.year(), month - month % step.Count + 1, 1);
        break;
    }
    default: {
        // Aligns down to a multiple of the count, e.g. 2023 with 5 gives 2020; the result is kept
        // at 1 or above because QDate has no year 0.
        const int year = std::max(date.year() - date.year() % step.Count, 1);
        date = QDate(year, 1, 1);
        break;
    }
    }
    return date;
}

QDate NextCalendarMark(const TStepChoice& step, const QDate& date) {
    switch (step.Unit) {
    case TDateTimeStep::Day:
        return date.addDays(step.Count);
    case TDateTimeStep::Week:
        return date.addDays(7);
    case TDateTimeStep::Month:
        return date.addMonths(step.Count);
    default:
        // Years; every step longer than a month in the table is a year step.
        return date.addYears(step.Count);
    }
}

} // namespace

TDateTimeStep TDateTimeIntervalChartSource::StepUnit(double fMin, double fMax) const {
    return ChooseStep(fMin, fMax, IntervalCount).Unit;
}

std::vector<TChartMark> TDateTimeIntervalChartSource::ValuesInRange(double fMin, double fMax) const {
    std::vector<TChartMark> marks;
    // An empty, inverted or non-finite range gives no marks.
    if (!std::isfinite(fMin) || !std::isfinite(fMax) || fMin >= fMax) return marks;
    // Beyond what a date holds (about ±292 million years in milliseconds) there is nothing to show.
    constexpr double Limit = 9e15 / 1000;
    // The limit is 9e12 seconds, which keeps the millisecond conversion inside qint64.
    if (std::fabs(fMin) > Limit || std::fabs(fMax) > Limit) return marks;
    const TStepChoice step = ChooseStep(fMin, fMax, IntervalCount);
    const std::string& format = StepFormat[int(step.Unit)];
    // Each mark's text uses the pattern stored for the chosen unit.
    auto add = [&](double value) { marks.push_back({value, FormatDateTime(format, Local(value))}); };

    // Relies on the enum order, finest first: this branch covers milliseconds through hours.
    if (step.Unit <= TDateTimeStep::Hour) {
        // Whole steps of local time, with the offset from UTC that holds at the range's start.
        const double offset = Local(fMin).offsetFromUtc();
        // Example: UTC+1 (offset 3600), 2-hour step, fMin 0: ceil(3600/7200) = 1, so 7200 - 3600 =
        // 3600, which is 02:00 local. An offset change inside the range is not followed.
        double first = std::ceil((fMin + offset) / step.Seconds) * step.Seconds - offset;
        // At most MaxMarks marks, even if fMax lies further away.
        for (int i = 0; i < MaxMarks; ++i) {
            const double value = first + i * step.Seconds;
            if (value > fMax) break;
            add(value);
        }
        return marks;
    }
    // Stops at an invalid date (past QDate's range) or at MaxMarks. Dates before fMin still
    // advance the walk but add no mark.
    for (QDate date = FirstCalendarMark(step, fMin); date.isValid() && int(marks.size()) < MaxMarks;
         date = NextCalendarMark(step, date)) {
        const double value = Seconds(LocalMidnight(date));
        if (value > fMax) break;
        if (value >= fMin) add(value);
    }
    return marks;
}
