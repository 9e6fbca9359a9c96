#pragma once

#include "instruments/uElementHooks.h"
#include "instruments/uOVElementBasis.h"
#include "instruments/uPixelCanvas.h"
#include "instruments/uScaleInstrument.h"
#include "platform/uFont.h"

#include <QWidget>
#include <string>
#include <vector>

class TOVAnalogDisp;
class TPaintedLabel;
class QResizeEvent;

// What the gauge's painter draws: the scale marks, their widths and the colours.
struct TAnalogScale {
    std::int32_t mode = imIn;
    std::int32_t orientation = orHorz;
    std::int32_t spacing = 4;    // major divisions
    std::int32_t subspacing = 5; // minor divisions per major one
    double thickness = 3;        // major marks and needle
    double subThickness = 2;
    std::int32_t sliderSteps = 20; // the knob snaps to 1/steps of the scale
    TColor backColor = clWhite;
    TColor scaleColor = clBlack;
    TColor needleColor = clRed;
};

// The painted scale inside the analog gauge: marks, a needle for the received value and a knob
// that the user drags. Positions are shares of the scale, 0 at its start and 1 at its end. The
// gauge lays out the scale's start and end; the painter sends through the gauge on release.
// Main thread only.
class TAnalogDisp : public QWidget {
public:
    // Scale divisions beyond this are drawn as this many.
    static constexpr int MaxDivisions = 1000;

    explicit TAnalogDisp(TOVAnalogDisp& gauge);

    double NeedlePos() const { return needlePos; }
    // NaN becomes 0, other values are clamped to 0..1.
    void SetNeedlePos(double x);
    double SliderPos() const { return sliderPos; }
    void SetSliderPos(double x);
    bool Dragging() const { return dragging; }

    // The scale along the painter, in pixels (x horizontal, y vertical).
    int ScaleStart = 0;
    int ScaleEnd = 0;
    TAnalogScale Scale;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void PaintHorz();
    void PaintVert();
    double MousePosition(QPointF at) const;
    bool Outside(QPointF at) const;
    void ReturnToSent();

    TOVAnalogDisp& gauge;
    TPixelCanvas canvas;
    double needlePos = 0;
    double sliderPos = 0;
    bool dragging = false;
};

// The analog gauge: a straight scale that shows the number its source yields with a needle
// ("in"), sends the number a knob is released at on its output channel ("out"), or both
// ("inOut"); with optional titles, value labels and scale labels.
class TOVAnalogDisp : public TOVAnimElement {
public:
    static constexpr int MaxUnitLength = 10;
    static constexpr int MaxDecimals = 20;

    explicit TOVAnalogDisp(QWidget* owner);

    // A new gauge on the current sheet, shown; null while there is no sheet.
    static TOVAnalogDisp* ElemCreate();
    // Declares the section "OVANALOGDISP".
    static void DefineRecord();

    void UpdateDisplay() override;
    bool ShowsLatestValueOnly() const override { return true; }
    void ResetValue() override;
    void UpdateTitle() override;
    void SourceChanged() override;
    void PanelResize() override;
    void Duplicate() override;
    TEEListing* EditorListing() override { return EditingHooks().EditorListing(TElementRecord::AnalogDisp); }
    void ShowCompileState() override;

    double ValueToScale(double x) const;
    double ScaleToValue(double p) const;
    // The knob was released at share p of the scale: remember and send the value.
    void SendPosition(double p);
    // The output value label shows the value at the knob (while dragging too).
    void ShowSliderValue();

    const std::string& GetOutDenom() const;
    void SetOutDenom(const std::string& s);
    const std::string& GetOutSource() const;
    void SetOutSource(const std::string& s);
    const std::string& GetUnit() const { return unit; }
    void SetUnit(const std::string& s);
    bool GetShowName() const { return showName; }
    void SetShowName(bool on);
    bool GetShowOutName() const { return showOutName; }
    void SetShowOutName(bool on);
    bool GetShowSource() const { return showSource; }
    void SetShowSource(bool on);
    bool GetShowOutSource() const { return showOutSource; }
    void SetShowOutSource(bool on);
    bool GetShowUnit() const { return showUnit; }
    void SetShowUnit(bool on);
    std::int32_t GetMode() const { return painter->Scale.mode; }
    void SetMode(std::int32_t m);
    std::int32_t GetOrientation() const { return painter->Scale.orientation; }
    void SetOrientation(std::int32_t o);
    bool GetShowNumeric() const { return showNumeric; }
    void SetShowNumeric(bool on);
    bool GetScaleLabeling() const { return scaleLabeling; }
    void SetScaleLabeling(bool on);
    std::int32_t GetDecimal() const { return decimal; }
    void SetDecimal(std::int32_t n);
    bool GetFixedDecimal() const { return fixedDecimal; }
    void SetFixedDecimal(bool on);
    double GetMinScale() const { return minScale; }
    void SetMinScale(double x);
    double GetMaxScale() const { return maxScale; }
    void SetMaxScale(double x);
    // Stored as given; drawing and the scale labels take 0..1000.
    std::int32_t GetSpacing() const { return painter->Scale.spacing; }
    void SetSpacing(std::int32_t n);
    std::int32_t GetSubspacing() const { return painter->Scale.subspacing; }
    void SetSubspacing(std::int32_t n);
    double GetThickness() const { return painter->Scale.thickness; }
    void SetThickness(double x);
    double GetSubThickness() const { return painter->Scale.subThickness; }
    void SetSubThickness(double x);
    std::int32_t GetSlideSpacing() const { return painter->Scale.sliderSteps; }
    void SetSlideSpacing(std::int32_t n);
    TFontData GetFont() const;
    void SetFont(const TFontData& f);
    TColor GetScaleBckGndColor() const { return painter->Scale.backColor; }
    void SetScaleBckGndColor(TColor c);
    TColor GetNeedleColor() const { return painter->Scale.needleColor; }
    void SetNeedleColor(TColor c);
    TColor GetScaleColor() const { return painter->Scale.scaleColor; }
    void SetScaleColor(TColor c);

    // A scale label: its text and where it stands; only placed ones are drawn.
    struct TScaleLabel {
        std::string text;
        int left = 0;
        int top = 0;
        int width = 0;
        bool placed = false;
    };

    TAnalogDisp& Painter() const { return *painter; }
    // The hidden element that holds the output channel and the last value sent.
    TOVElement& OutputElement() const { return *outputElement; }
    TPaintedLabel& InTitle() const { return *inTitle; }
    TPaintedLabel& OutTitle() const { return *outTitle; }
    TPaintedLabel& InValue() const { return *inValue; }
    TPaintedLabel& OutValue() const { return *outValue; }
    const std::vector<TScaleLabel>& ScaleLabels() const { return scaleLabels; }
    // Shown scale labels are drawn in this many pixels of height, 0 while they are off.
    int ScaleLabelHeight() const { return scaleLabelHeight; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void UpdateTitles();
    void UpdateInValue();
    void UpdateOutValue();
    void UpdateLabels();
    void RebuildScaleLabels();
    std::string ScaleText(double x) const;
    std::string NumberText(double x) const;
    void LayoutScaleLabelsHorz();
    void LayoutScaleLabelsVert();
    void MeasureScaleLabels();
    void SaveScaleSize();
    void KeepScaleSize();
    void OptionChanged();
    void ResizeTo(int w, int h);
    void RepaintScale();
    // A scale setting that only changes the drawing.
    template <class T> void SetScaleField(T TAnalogScale::*field, T value);

    static inline TFLSet* section = nullptr;

    TOVElement* outputElement;
    TAnalogDisp* painter;
    TPaintedLabel* inTitle;
    TPaintedLabel* outTitle;
    TPaintedLabel* inValue;
    TPaintedLabel* outValue;
    std::vector<TScaleLabel> scaleLabels;
    double minScale = 0;
    double maxScale = 100;
    std::string unit;
    bool showName = false;
    bool showSource = false;
    bool showOutName = false;
    bool showOutSource = false;
    bool showUnit = false;
    bool showNumeric = false;
    bool scaleLabeling = false;
    std::int32_t decimal = 2;
    bool fixedDecimal = false;
    int labelHeight = 0;
    int inTitleHeight = 0;
    int outTitleHeight = 0;
    int titleHeight = 0;
    int scaleLabelHeight = 0;
    int scaleLabelWidth = 0;
    int labelLineY = 0;
    int labelColumnX = 0;
    int savedScaleWidth = 0;
    int savedScaleHeight = 0;
};
