#pragma once

#include "instruments/uElementHooks.h"
#include "instruments/uOVElementBasis.h"
#include "instruments/uPixelCanvas.h"
#include "instruments/uScaleInstrument.h"

#include <QWidget>
#include <atomic>
#include <string>

class TOVBargraph;
class TPaintedLabel;
class QResizeEvent;

// What the bar graph's painter draws: the steps, their margins and colours, and the glows.
struct TBarSteps {
    std::int32_t orientation = orVert; // horizontal fills from the left, vertical from the bottom
    std::int32_t clearanceX = 5;
    std::int32_t clearanceY = 5;
    std::int32_t stepClearance = 2; // gap between steps
    std::int32_t stepQty = 10;      // stored as given; drawing takes 1..the area's length
    TColor backColor = 0x707070;
    TColor lightColor = 0x0080FF;
    TColor darkColor = 0xE9E9E9;
    bool effectA = true;  // glow around the lit steps
    bool effectB = false; // glow around the dark steps
};

// The painted bar inside the bar graph: a row of equal steps, lit or dark, with an optional
// glow, which the user drags in whole steps. Its position is the lit share, 0 all dark and 1 all
// lit. The painter sends through the bar graph on release. Main thread only, except the mode,
// which the delivering thread reads.
class TBargraph : public QWidget {
public:
    explicit TBargraph(TOVBargraph& bar);

    double Position() const { return position; }
    // NaN becomes 0, other values are clamped to 0..1.
    void SetPosition(double x);
    std::int32_t Mode() const { return mode.load(std::memory_order_relaxed); }
    void SetMode(std::int32_t m) { mode.store(m, std::memory_order_relaxed); }
    bool Dragging() const { return dragging; }
    // The step area along the bar, and the pixels per step as last painted.
    int AreaStart() const { return areaStart; }
    int AreaEnd() const { return areaEnd; }
    int StepSize() const { return stepSize; }

    TBarSteps Steps;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    struct TStep {
        int from;
        int to; // first pixel after the step, along the bar
    };
    // The step area and the margins across from the size and the clearances.
    void ComputeArea();
    // The steps within the area last computed.
    void PaintSteps();
    void PaintGroup(const TStep* steps, int count, TColor color, bool glow);
    void StepGlow(const TStep& step, TColor color);
    void StartGlow(int at, TColor color);
    void EndGlow(int at, TColor glow1, TColor glow2);
    // Drawing along (a) and across (c) the bar; a horizontal bar swaps them.
    void LineAC(int c1, int a1, int c2, int a2);
    TColor PixelAC(int c, int a) const;
    void SetPixelAC(int c, int a, TColor color);
    TColor Blend(TColor color, int c, int a, double f) const;
    double MousePosition(QPointF at);
    bool Outside(QPointF at) const;
    void ReturnToValue();

    TOVBargraph& bar;
    TPixelCanvas canvas;
    double position = 0.5;
    std::atomic<std::int32_t> mode{imInOut};
    int areaStart = 0;
    int areaEnd = 0;
    int stepSize = 0;
    int acrossStart = 0;
    int acrossEnd = 0;
    bool dragging = false;
};

// The bar graph: lights as many steps as the number its source yields takes of its scale
// ("in"), sends the value the user drags the bar to on its output channel ("out"), or both
// ("inOut"); with an optional title above and the scale's ends as labels.
class TOVBargraph : public TOVAnimElement {
public:
    static constexpr int MaxUnitLength = 10;

    explicit TOVBargraph(QWidget* owner);
    ~TOVBargraph() override;

    // A new bar graph on the current sheet, shown; null while there is no sheet.
    static TOVBargraph* ElemCreate();
    // Declares the section "OVBarGraph".
    static void DefineRecord();

    // In mode "out" values that arrive are ignored.
    using TOVElement::SetValue;
    void SetValue(double x) override;
    void UpdateDisplay() override;
    bool ShowsLatestValueOnly() const override { return true; }
    void ResetValue() override;
    void UpdateTitle() override;
    void SourceChanged() override;
    void PanelResize() override;
    void Duplicate() override;
    TEEListing* EditorListing() override { return EditingHooks().EditorListing(TElementRecord::Bargraph); }
    void ShowCompileState() override;

    double ValueToScale(double x) const;
    double ScaleToValue(double p) const;
    // The bar was released at share p: remember the value and send it.
    void SendPosition(double p);

    const std::string& GetInSource() const { return GetSource(); }
    void SetInSource(const std::string& s) { SetSource(s); }
    const std::string& GetOutSource() const;
    void SetOutSource(const std::string& s);
    const std::string& GetUnit() const { return unit; }
    void SetUnit(const std::string& s);
    bool GetShowName() const { return showName; }
    void SetShowName(bool on);
    bool GetShowSource() const { return showSource; }
    void SetShowSource(bool on);
    bool GetShowUnit() const { return showUnit; }
    void SetShowUnit(bool on);
    std::int32_t GetMode() const { return painter->Mode(); }
    void SetMode(std::int32_t m);
    std::int32_t GetOrientation() const { return painter->Steps.orientation; }
    void SetOrientation(std::int32_t o);
    bool GetShowMarks() const { return showMarks; }
    void SetShowMarks(bool on);
    double GetMinScale() const { return minScale; }
    void SetMinScale(double x);
    double GetMaxScale() const { return maxScale; }
    void SetMaxScale(double x);
    std::int32_t GetStepQty() const { return painter->Steps.stepQty; }
    void SetStepQty(std::int32_t n);
    std::int32_t GetStepClearance() const { return painter->Steps.stepClearance; }
    void SetStepClearance(std::int32_t n);
    std::int32_t GetClearanceX() const { return painter->Steps.clearanceX; }
    void SetClearanceX(std::int32_t n);
    std::int32_t GetClearanceY() const { return painter->Steps.clearanceY; }
    void SetClearanceY(std::int32_t n);
    bool GetEffectA() const { return painter->Steps.effectA; }
    void SetEffectA(bool on);
    bool GetEffectB() const { return painter->Steps.effectB; }
    void SetEffectB(bool on);
    TColor GetScaleBckGndColor() const { return painter->Steps.backColor; }
    void SetScaleBckGndColor(TColor c);
    TColor GetLightColor() const { return painter->Steps.lightColor; }
    void SetLightColor(TColor c);
    TColor GetDarkColor() const { return painter->Steps.darkColor; }
    void SetDarkColor(TColor c);

    TBargraph& Painter() const { return *painter; }
    // The hidden element that holds the output channel.
    TOVElement& OutputElement() const { return *outputElement; }
    TPaintedLabel& TitleLabel() const { return *titleLabel; }
    TPaintedLabel& MinLabel() const { return *minLabel; }
    TPaintedLabel& MaxLabel() const { return *maxLabel; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void UpdateTitleLabel();
    void UpdateMarks();
    void TitleChanged(bool shownBefore);
    void RepaintBar();

    static inline TFLSet* section = nullptr;

    TOVElement* outputElement;
    TBargraph* painter;
    TPaintedLabel* titleLabel;
    TPaintedLabel* minLabel;
    TPaintedLabel* maxLabel;
    double minScale = 0;
    double maxScale = 100;
    std::string unit;
    bool showName = false;
    bool showSource = false;
    bool showUnit = false;
    bool showMarks = false;
    int titleHeight = 0;
    int markWidth = 0;
    int markHeight = 0;
    int markColumnWidth = 0;
    int markRowHeight = 0;
};
