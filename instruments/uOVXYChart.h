#pragma once

#include "channels/uBuffer.h"
#include "instruments/uElementHooks.h"
#include "instruments/uOVChart.h"

// The XY chart: one X expression shared by up to ten curves, one Y expression per curve. Each
// new X value adds one point per curve at (X, the curve's last Y); a change of a Y alone adds
// nothing. Each curve keeps its newest MaxPoints points.
//
// Threads: SetValue (number) runs on the thread that delivered the X channel's frame, under the
// channel store's ValuesLock, and appends the row to SampleBuffer; the curve count changes under
// that lock too. Everything else runs on the main thread.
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

    double GetScaleXMin() const { return scaleXMin; }
    void SetScaleXMin(double v);
    double GetScaleXMax() const { return scaleXMax; }
    void SetScaleXMax(double v);
    bool GetLineVisible() const;
    void SetLineVisible(bool on);

    // The X extent back to scaleXMin..scaleXMax.
    void SetXRange();
    const TRealArrayBuffer& SampleBuffer() const { return sampleBuffer; }

protected:
    void ApplyCurveQty() override;
    void ResetCommand() override;
    void SetRangeMin(double v) override { SetScaleXMin(v); }
    void SetRangeMax(double v) override { SetScaleXMax(v); }
    bool YMarksFollowRange() const override { return false; }

private:
    static inline TFLSet* section = nullptr;
    static inline TChartKeys keys;

    TRealArrayBuffer sampleBuffer{SampleCapacity};
    // The curves a row holds; under the channel store's ValuesLock.
    int rowCurves = 1;
    TOVElement* yElements[CurveCount + 1] = {};
    double scaleXMin = 0;
    double scaleXMax = 20;
    double xWidth = 20;
};
