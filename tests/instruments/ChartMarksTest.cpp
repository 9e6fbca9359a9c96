/*
 * Tests how the fixed-interval and date-time chart sources pick axis marks for a shown range. A
 * fixed source gets a default extent that anchors its grid, an interval mode and an interval
 * count. ValuesInRange(fMin, fMax) then returns marks with a value and a text, and passes a zoom
 * factor to an optional format callback. The tests check marks that follow the zoom, snapping of
 * summed steps, empty results for degenerate or non-finite input, and bounded mark counts. The
 * date-time tests check the chosen step unit and marks shown in local time.
 */
#include "instruments/uDateTimeIntervalChartSource.h"
#include "instruments/uFixedIntervalChartSource.h"

#include <QDateTime>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

// Drops the mark texts so a whole mark list can be compared with a plain vector of numbers in one
// EXPECT_EQ.
std::vector<double> Values(const std::vector<TChartMark>& marks) {
    std::vector<double> values;
    for (const TChartMark& m : marks)
        values.push_back(m.Value);
    return values;
}

// One table row: extentMin/extentMax is the default extent that anchors the grid, fMin/fMax the
// range being shown, marks the values expected in order.
struct MarkCase {
    const char* name;
    TIntervalMode mode;
    double extentMin, extentMax;
    double fMin, fMax;
    std::vector<double> marks;
    double zoomFactor; // 0: no marks to look at
};

// From the table: extent 0..10 shown whole gives step 2 and factor 1; showing 0..5 gives factor 2
// and step 1; showing 0..30 gives factor 0.25 and step 8 in both modes, so the marks stop at 24.
TEST(FixedIntervalChartSource, MarksFollowTheZoomOnTheAnchoredGrid) {
    const MarkCase cases[] = {
        {"unzoomed", imDecimal, 0, 10, 0, 10, {0, 2, 4, 6, 8, 10}, 1},
        {"half the range", imDecimal, 0, 10, 0, 5, {0, 1, 2, 3, 4, 5}, 2},
        {"a tenth, decimal", imDecimal, 0, 10, 0, 1, {0, 0.2, 0.4, 0.6, 0.8, 1}, 10},
        {"a tenth, halving", imIntervalHalving, 0, 10, 0, 1, {0, 0.25, 0.5, 0.75, 1}, 8},
        {"three times, decimal", imDecimal, 0, 10, 0, 30, {0, 8, 16, 24}, 0.25},
        {"three times, halving", imIntervalHalving, 0, 10, 0, 30, {0, 8, 16, 24}, 0.25},
        {"first mark below the range", imDecimal, 0, 10, 3, 13, {2, 4, 6, 8, 10, 12}, 1},
        {"below the anchor", imDecimal, 0, 10, -5, 5, {-4, -2, 0, 2, 4}, 1},
        {"anchored away from zero", imDecimal, 1, 11, 0, 10, {1, 3, 5, 7, 9}, 1},
        {"steps that leave traces", imDecimal, 0, 1, 0.1, 0.5, {0.1, 0.2, 0.3, 0.4, 0.5}, 2},
    };
    for (const MarkCase& c : cases) {
        SCOPED_TRACE(c.name);
        TFixedIntervalChartSource source;
        source.IntervalMode = c.mode;
        source.DefaultExtentMin = c.extentMin;
        source.DefaultExtentMax = c.extentMax;
        double zoom = 0;
        // Records the factor from each call and checks that the sender is this source; zoom stays
        // 0 if the callback is never called.
        source.CustomFormatMethod = [&](const TFixedIntervalChartSource& sender, double value,
                                        double factor) {
            EXPECT_EQ(&sender, &source);
            zoom = factor;
            return std::to_string(value);
        };
        const std::vector<TChartMark> marks = source.ValuesInRange(c.fMin, c.fMax);
        ASSERT_EQ(marks.size(), c.marks.size());
        for (std::size_t i = 0; i < marks.size(); ++i)
            EXPECT_DOUBLE_EQ(marks[i].Value, c.marks[i]) << i;
        // The factor compared is the one from the last call of the callback.
        EXPECT_DOUBLE_EQ(zoom, c.zoomFactor);
    }
}

// 0.1 + 0.1 + 0.1 is 0.30000000000000004; the mark is exactly 0.3 and its text shows it so.
TEST(FixedIntervalChartSource, AddedStepsAreSnappedToTheGrid) {
    TFixedIntervalChartSource source;
    source.DefaultExtentMax = 1;
    // Ten intervals over the extent 0..1 give step 0.1 and so 11 marks, 0 through 1 inclusive.
    source.IntervalCount = 10;
    const std::vector<TChartMark> marks = source.ValuesInRange(0, 1);
    ASSERT_EQ(marks.size(), 11u);
    EXPECT_EQ(marks[3].Value, 0.3);
    EXPECT_EQ(marks[3].Text, "0.3");
    EXPECT_EQ(marks[7].Text, "0.7");
    // Far from zero there is no grid to snap to without overflow; the marks still come.
    source.DefaultExtentMin = 1e300;
    source.DefaultExtentMax = 5e300;
    const std::vector<TChartMark> far = source.ValuesInRange(1e300, 5e300);
    ASSERT_GE(far.size(), 10u);
    // The first mark still lands exactly on the extent's minimum.
    EXPECT_EQ(far[0].Value, 1e300);
}

// Each row lacks a usable extent or range: an empty or reversed extent, an empty or reversed
// range, a NaN or infinite end, or ends of ±1e308 whose difference overflows to infinity.
TEST(FixedIntervalChartSource, NoMarksWithoutARangeOrAnExtent) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct {
        double extentMin, extentMax, fMin, fMax;
    } cases[] = {
        {5, 5, 0, 10},   {10, 0, 0, 10},   {0, 10, 5, 5},   {0, 10, 6, 5},         {0, 10, nan, 5},
        {0, 10, 0, inf}, {0, 10, -inf, 0}, {0, nan, 0, 10}, {-1e308, 1e308, 0, 1}, {0, 10, -1e308, 1e308},
    };
    for (const auto& c : cases) {
        TFixedIntervalChartSource source;
        source.DefaultExtentMin = c.extentMin;
        source.DefaultExtentMax = c.extentMax;
        // No SCOPED_TRACE here, so the failure message prints the row itself.
        EXPECT_TRUE(source.ValuesInRange(c.fMin, c.fMax).empty())
            << c.extentMin << ".." << c.extentMax << " " << c.fMin << ".." << c.fMax;
    }
}

TEST(FixedIntervalChartSource, TooManyMarksGiveOneAndTheSearchStops) {
    TFixedIntervalChartSource source;
    source.DefaultExtentMax = 10;
    source.IntervalCount = 1000;
    // Step 0.01 over the range 0..20 (ratio 2 keeps the step): 2001 marks would be needed.
    source.IntervalMode = imIntervalHalving;
    // Instead of 2001 marks the source returns just the one at 0.
    EXPECT_EQ(Values(source.ValuesInRange(0, 12)), std::vector<double>{0});
    // Ratios far beyond what the passes can correct end after the bounded search.
    source.IntervalCount = 5;
    EXPECT_LE(source.ValuesInRange(0, 1e-300).size(), 1000u);
    EXPECT_LE(source.ValuesInRange(-1e300, 1e300).size(), 1000u);
    // The static step helpers are also called directly; with these arguments both return their
    // first argument unchanged.
    EXPECT_EQ(TFixedIntervalChartSource::DecimalStep(2, 1), 2);
    EXPECT_EQ(TFixedIntervalChartSource::HalvingStep(2, 0.71), 2);
}

// Date marks fall on whole steps of local time and show it in the step's format.
TEST(DateTimeIntervalChartSource, StepUnitFollowsTheRangeAndMarksShowLocalTime) {
    TDateTimeIntervalChartSource source;
    // StepFormat is indexed by TDateTimeStep; the quoted parts are literal separators between the
    // date and time fields.
    source.StepFormat[int(TDateTimeStep::Millisecond)] = "s\".\"zzz";
    source.StepFormat[int(TDateTimeStep::Second)] = "nn\".\"ss";
    source.StepFormat[int(TDateTimeStep::Minute)] = "hh\":\"nn";
    source.StepFormat[int(TDateTimeStep::Day)] = "dd\".\"mm\".\"";
    // 10:20:07.250 local time, given as seconds since the epoch with the milliseconds as a
    // fraction.
    const QDateTime base(QDate(2024, 3, 14), QTime(10, 20, 7, 250), Qt::LocalTime);
    const double t = double(base.toMSecsSinceEpoch()) / 1000;

    // A 20 s span uses whole seconds with a 5 s step: the marks fall at 10:20:10, :15, :20 and
    // :25, shown as minutes.seconds.
    std::vector<TChartMark> marks = source.ValuesInRange(t, t + 20);
    EXPECT_EQ(source.StepUnit(t, t + 20), TDateTimeStep::Second);
    ASSERT_EQ(marks.size(), 4u);
    EXPECT_EQ(marks[0].Text, "20.10");
    EXPECT_EQ(marks[3].Text, "20.25");
    EXPECT_DOUBLE_EQ(marks[1].Value - marks[0].Value, 5);

    // Over one second the first mark after 7.250 s shows seconds and milliseconds.
    marks = source.ValuesInRange(t, t + 1);
    ASSERT_FALSE(marks.empty());
    EXPECT_EQ(marks[0].Text, "7.400");

    marks = source.ValuesInRange(t, t + 3600);
    ASSERT_FALSE(marks.empty());
    EXPECT_EQ(marks[0].Text, "10:30");

    // Over ten days the first mark is midnight local time on 16 March; converting its value back
    // confirms 00:00.
    marks = source.ValuesInRange(t, t + 10 * 86400);
    ASSERT_FALSE(marks.empty());
    EXPECT_EQ(marks[0].Text, "16.03.");
    EXPECT_EQ(QDateTime::fromMSecsSinceEpoch(qint64(marks[0].Value * 1000), Qt::LocalTime).time(),
              QTime(0, 0));

    // An empty range or an infinite end gives no marks, and even a huge span stays within
    // MaxMarks.
    EXPECT_TRUE(source.ValuesInRange(t, t).empty());
    EXPECT_TRUE(source.ValuesInRange(t, std::numeric_limits<double>::infinity()).empty());
    EXPECT_LE(source.ValuesInRange(-1e12, 1e12).size(), std::size_t(TDateTimeIntervalChartSource::MaxMarks));
}

} // namespace
