#pragma once

#include "channels/uBuffer.h"
#include "instruments/uDateTimeIntervalChartSource.h"
#include "instruments/uElementHooks.h"
#include "instruments/uOVChart.h"

#include <atomic>
#include <cstdint>
#include <memory>

class TThreadedTimer;

// The time chart: up to ten curves y(t) over a time axis that moves on by whole window widths.
// While connected, a thread of its own samples every curve's expression at the duty cycle and
// hands the rows to the heartbeat through SampleBuffer. Times are the sampling timer's run time
// in seconds, or in date mode seconds since 1970-01-01 UTC (shown in local time).
//
// Threads: SampleTick runs on the sampling thread: it evaluates the curves under the channel
// store's ValuesLock, appends to SampleBuffer and publishes TimeNow. The rows and the curve count
// change only while the sampling timer is disabled (SetEnabled(false) waits for a sample in
// progress). Everything else runs on the main thread.
class TOVTimeChart : public TOVChart {
public:
    static constexpr double MinDutyCycle = 0.01; // seconds
    static constexpr double MaxDutyCycle = 60;
    static constexpr int SampleCapacity = 100;

    explicit TOVTimeChart(QWidget* owner);
    ~TOVTimeChart() override;

    // A new time chart on the current sheet, shown; null while there is no sheet.
    static TOVTimeChart* ElemCreate();
    // Declares the section "OVTIMECHART".
    static void DefineRecord();

    // The heartbeat: the sampled rows onto the curves, long curves pruned, the window moved on.
    void UpdateDisplay() override;
    // Value, curves and time axis start again.
    void ResetValue() override;
    void StreamStart() override;
    void StreamStop() override;
    void Duplicate() override;
    void LanguageUpdate() override;
    void ShowCompileState() override;
    TOVElement& CurveElement(int n) const override;
    TEEListing* EditorListing() override { return EditingHooks().EditorListing(TElementRecord::TimeChart); }

    double GetDutyCycle() const { return dutyCycle; }
    void SetDutyCycle(double seconds);
    bool GetUseTimeDate() const { return dateMode.load(std::memory_order_relaxed); }
    void SetUseTimeDate(bool on);
    // The user's time window after a (re)start, put in force.
    double GetScaleTMin() const { return userScaleT.Min; }
    void SetScaleTMin(double v);
    double GetScaleTMax() const { return userScaleT.Max; }
    void SetScaleTMax(double v);

    // The sampling timer's callback: one row of all curves.
    void SampleTick(std::int64_t runTimeMs);
    // The time axis starts again: window scaleTMin..scaleTMax, TimeNow 0.
    void RestartTime();
    // Shows a..b seconds of the time axis.
    void SetXWindow(double a, double b);

    // Read-only state.
    // The time window after a (re)start in force.
    const TChartRange& ScaleT() const { return scaleT; }
    double TimeNow() const { return timeNow.load(std::memory_order_acquire); }
    double WindowStart() const { return windowStart; }
    double WindowEnd() const { return windowEnd; }
    double WindowWidth() const { return scaleT.Width; }
    double PendingShift() const { return pendingShift; }
    double StartDateTime() const { return startDateTime.load(std::memory_order_acquire); }
    const TThreadedTimer& SampleTimer() const { return *sampleTimer; }
    const TDoubleArrayBuffer& SampleBuffer() const { return sampleBuffer; }
    const TDateTimeIntervalChartSource& DateMarks() const { return dateMarks; }

protected:
    void ApplyCurveQty() override;
    void ResetCommand() override;
    void CommandRangeMin(double v) override;
    void CommandRangeMax(double v) override;
    bool YMarksFollowRange() const override { return true; }
    void SpacingXChanged(std::int32_t n) override;

private:
    // Restarts the time axis with the timer's run time and empties the curves; the sampling
    // pauses meanwhile, so no sample of the old time follows.
    void RestartChart();
    void MoveWindow();
    // The window of the time range in force.
    void ShowScaleT();
    // Runs change with sampling paused (it goes on afterwards if it ran before).
    template <class Change> void WhileSamplingPaused(Change change);

    static inline TFLSet* section = nullptr;
    static inline TChartKeys keys;

    TDateTimeIntervalChartSource dateMarks;
    TDoubleArrayBuffer sampleBuffer{SampleCapacity};
    // The curves a row holds; changed only while sampling is paused.
    int rowCurves = 1;
    TOVElement* curveElements[CurveCount + 1] = {};
    std::unique_ptr<TThreadedTimer> sampleTimer;
    double dutyCycle = 0.2;
    // scaleTMin..scaleTMax and the window width: in force, and as the user set them.
    TChartRange scaleT{0, 20, 20};
    TChartRange userScaleT{0, 20, 20};
    double windowStart = 0;
    double windowEnd = 20;
    double pendingShift = 0;
    std::atomic<double> timeNow{0};
    std::atomic<double> startDateTime{0};
    std::atomic<bool> dateMode{false};
};
