#pragma once

#include "channels/uBuffer.h"
#include "instruments/uElementHooks.h"
#include "instruments/uOVChart.h"

#include <atomic>
#include <cstdint>
#include <deque>
#include <mutex>

// The XY chart: one X expression shared by up to ten curves, one Y expression per curve. Each
// new X value adds one point per curve at (X, the curve's last Y); a change of a Y alone adds
// nothing. Each curve keeps its newest MaxPoints points.
//
// Threads: SetValue (number) runs on the thread that delivered the X channel's frame, under the
// channel store's ValuesLock, and appends the row to SampleBuffer; the curve count changes under
// that lock too. A clear or reset command notes there how many rows came before it, so that it
// removes only those when it runs on the main thread. Everything else runs on the main thread.
class TOVXYChart : public TOVChart {
public:
    static constexpr int SampleCapacity = 1000;

    explicit TOVXYChart(QWidget* owner);
    ~TOVXYChart() override;

    // A new XY chart on the current sheet, shown; null while there is no sheet.
    static TOVXYChart* ElemCreate();
    // Declares the section "OVXYCHART".
    static void DefineRecord();

    using TOVElement::SetValue;
    // A new X value: one row of X and every curve's Y.
    void SetValue(double x) override;
    void UpdateDisplay() override;
    void ResetValue() override;
    void Duplicate() override;
    void ShowCompileState() override;
    TOVElement& CurveElement(int n) const override;
    TEEListing* EditorListing() override { return EditingHooks().EditorListing(TElementRecord::XYChart); }

    // The user's X range, put in force.
    double GetScaleXMin() const { return userScaleX.Min; }
    void SetScaleXMin(double v);
    double GetScaleXMax() const { return userScaleX.Max; }
    void SetScaleXMax(double v);
    bool GetLineVisible() const;
    void SetLineVisible(bool on);

    // The X extent back to scaleXMin..scaleXMax in force.
    void SetXRange();
    // The X range in force.
    const TChartRange& ScaleX() const { return scaleX; }
    const TRealArrayBuffer& SampleBuffer() const { return sampleBuffer; }

protected:
    void ApplyCurveQty() override;
    void NoteClearCommand() override;
    void ClearCommand() override;
    void ResetCommand() override;
    void CommandRangeMin(double v) override;
    void CommandRangeMax(double v) override;
    bool YMarksFollowRange() const override { return false; }

private:
    // The rows that may go onto the curves now: those before the oldest clear still to run.
    std::uint64_t RowLimit();
    // The rows before the oldest clear still to run, which that clear removes.
    std::uint64_t TakeClearMark();
    // Moves the rows numbered below upTo onto the curves; whether there was any.
    bool TakeRows(std::uint64_t upTo);

    static inline TFLSet* section = nullptr;
    static inline TChartKeys keys;

    TRealArrayBuffer sampleBuffer{SampleCapacity};
    // The curves a row holds; under the channel store's ValuesLock.
    int rowCurves = 1;
    // Rows are numbered as they are kept: rowsAdded counts them (written under the ValuesLock),
    // rowsTaken those the main thread took out of the buffer.
    std::atomic<std::uint64_t> rowsAdded{0};
    std::uint64_t rowsTaken = 0;
    // The row counts at the clear and reset commands not yet run, oldest first.
    std::mutex marksLock;
    std::deque<std::uint64_t> clearMarks;
    TOVElement* yElements[CurveCount + 1] = {};
    // scaleXMin..scaleXMax and the X width: in force, and as the user set them.
    TChartRange scaleX{0, 20, 20};
    TChartRange userScaleX{0, 20, 20};
};
