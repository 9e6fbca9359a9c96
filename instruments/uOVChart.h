#pragma once

#include "instruments/uFixedIntervalChartSource.h"
#include "instruments/uOVElementBasis.h"
#include "platform/uFont.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

class TPaintedLabel;
class TPlotWidget;
class QResizeEvent;

// The words of a chart's control channel. A text selects the first word it begins with, in
// this order and without regard to ASCII case; any other text selects nothing.
enum class TChartCommand { None, Clear, Reset, XMin, XMax, YMin, YMax, XSpacing, YSpacing };
TChartCommand ParseChartCommand(std::string_view text);
// The argument of "xspacing" and "yspacing": kept within 1..MaxSpacing, then cut toward zero.
std::int32_t SpacingArgument(double argument);

// The range of an axis: Min..Max, and the width its setters keep when one end is set past the other.
struct TChartRange {
    double Min;
    double Max;
    double Width;
    // The other end moves by the width when it would be passed; a range of no, negative or
    // non-finite width is refused (false, nothing changed).
    bool SetMin(double v);
    bool SetMax(double v);
    bool operator==(const TChartRange&) const = default;

private:
    bool Set(double lo, double hi);
};

// The section keys of a chart kind whose write flags follow the chart's curve and axis counts:
// the four keys of each curve and the eleven keys of each Y axis, by item number.
struct TChartKeys {
    static constexpr int CurveFamilies = 4; // source, colour, line width, Y axis
    static constexpr int AxisFamilies = 11;
    TFLEintrag* curve[CurveFamilies][11] = {};
    TFLEintrag* axis[AxisFamilies][7] = {};
};

// What the time chart and the XY chart share: the plot with up to ten curves and six Y axes, the
// title, the axis model with its mark sources and mark texts, and the control channel.
//
// Each Y axis n shows YMin[n]..YMax[n] over the plot's height: the plot's vertical scale is 0..1
// and every axis maps its range onto it. Accessors of a curve or an axis act on item
// TFileLoad::CurrentItemIndex (curves 1..10, Y axes 1..6, mark decimals 0..6 with 0 for the X
// axis); other items are ignored.
//
// The axis ranges and mark spacings exist twice: as the user set them, which the section keys and
// the property rows read and write and the project saves, and as in force, which the plot shows.
// A user's setting puts its range or spacing in force again; the control channel's commands
// change only what is in force, so a station's commands are not saved with the project and do
// not count as a change of it.
//
// Threads: the control element's texts arrive on the delivering thread under the channel
// store's ValuesLock; a recognised command is posted to the main thread with the control
// channel's number at that moment and runs there. Everything else runs on the main thread.
class TOVChart : public TOVElement {
public:
    static constexpr int CurveCount = 10;
    static constexpr int AxisCount = 6;
    static constexpr int MaxStrength = 50;
    static constexpr int MaxDecimals = 20;
    static constexpr int MaxSpacing = 1000;
    static constexpr int MaxUnitLength = 10;
    // A curve that grows beyond MaxPoints loses its PrunePoints oldest points at once.
    static constexpr std::size_t MaxPoints = 100000;
    static constexpr std::size_t PrunePoints = 5000;
    static constexpr TColor CurveColors[CurveCount] = {0x1C46F0, 0x926221, 0x0F8815, 0x4E34A7, 0x05CCFE,
                                                       0x000040, 0x6A6A6A, 0x8000FF, 0xFF8000, 0xFFFF00};
    static constexpr TColor ChartColor = 0xF0F0F0;
    static constexpr TColor GridColor = 0x808080;
    static constexpr int StartWidth = 300;
    static constexpr int StartHeight = 200;

    TOVChart(QWidget* owner, TChartKeys& keys);
    ~TOVChart() override;

    void UpdateTitle() override { BuildTitle(); }
    void SourceChanged() override { BuildTitle(); }
    void PanelResize() override;

    // Curves.
    // The getter also sets the write flags of the curve keys.
    std::int32_t GetCurveQty();
    void SetCurveQty(std::int32_t n);
    const std::string& GetCurveSource() const;
    void SetCurveSource(const std::string& s);
    TColor GetCurveColor() const;
    void SetCurveColor(TColor c);
    std::int32_t GetCurveStrength() const;
    void SetCurveStrength(std::int32_t width);
    // The Y axis of the curve: 1 when it names none in use.
    std::int32_t GetCurveAxis() const;
    void SetCurveAxis(std::int32_t n);

    // Title and look.
    const std::string& GetUnit() const { return unit; }
    void SetUnit(const std::string& s);
    bool GetShowName() const { return showName; }
    void SetShowName(bool on);
    bool GetShowUnit() const { return showUnit; }
    void SetShowUnit(bool on);
    const std::string& GetControlSource() const;
    void SetControlSource(const std::string& s);
    // The title font, also given to the mark texts of the X axis and of Y axis 1.
    TFontData GetFont() const;
    void SetFont(const TFontData& f);
    // The chart's colour and the frame's brush.
    void SetChartBckGnd(TColor c);
    TColor GetCurveBackColor() const;
    void SetCurveBackColor(TColor c);

    // The X axis.
    const std::string& GetXAxisTitle() const;
    void SetXAxisTitle(const std::string& s);
    bool GetShowXAxisTitle() const;
    void SetShowXAxisTitle(bool on);
    std::int32_t GetSpacingX() const;
    void SetSpacingX(std::int32_t n);
    TColor GetXAxisColor() const;
    void SetXAxisColor(TColor c);
    TFontData GetXAxisLabelFont() const;
    void SetXAxisLabelFont(const TFontData& f);
    TFontData GetXAxisTitleFont() const;
    void SetXAxisTitleFont(const TFontData& f);

    // Mark decimals of axis CurrentItemIndex (0: X).
    std::int32_t GetDecimal() const;
    void SetDecimal(std::int32_t n);
    bool GetFixDecimal() const;
    void SetFixDecimal(bool on);

    // The Y axes. The getter also sets the write flags of the axis keys.
    std::int32_t GetAxisQty();
    void SetAxisQty(std::int32_t n);
    const std::string& GetAxisTitle() const;
    void SetAxisTitle(const std::string& s);
    bool GetAxisShowTitle() const;
    void SetAxisShowTitle(bool on);
    bool GetAxisLeft() const;
    void SetAxisLeft(bool on);
    double GetAxisYMin() const;
    void SetAxisYMin(double v);
    double GetAxisYMax() const;
    void SetAxisYMax(double v);
    std::int32_t GetAxisYSpacing() const;
    void SetAxisYSpacing(std::int32_t n);
    TColor GetAxisColor() const;
    void SetAxisColor(TColor c);
    TFontData GetAxisScaleFont() const;
    void SetAxisScaleFont(const TFontData& f);
    TFontData GetAxisTitleFont() const;
    void SetAxisTitleFont(const TFontData& f);

    // The user's range of Y axis n by the rules of TChartRange, put in force.
    void SetYMin(int n, double v);
    void SetYMax(int n, double v);
    // Below 1 counts as 1; ignored for an axis not in use.
    void SetYSpacing(int n, std::int32_t count);

    // Read-only state; the ranges and spacings in force.
    int CurveQty() const { return curveQty; }
    int AxisQty() const { return axisQty; }
    double YMin(int n) const { return yRange[AxisItem(n)].Min; }
    double YMax(int n) const { return yRange[AxisItem(n)].Max; }
    int Decimals(int g) const { return decimals[MarkItem(g)]; }
    bool FixedDecimals(int g) const { return fixedDecimals[MarkItem(g)]; }
    const TFixedIntervalChartSource& MarkSource(int g) const { return markSources[MarkItem(g)]; }
    TPlotWidget& Plot() const { return *plot; }
    TPaintedLabel& TitleLabel() const { return *titleLabel; }
    int TitleHeight() const { return titleHeight; }
    TAttachedOVElement& ControlElement() const { return *control; }
    // The element whose source is curve n (1..10).
    virtual TOVElement& CurveElement(int n) const = 0;

    // The text of a mark of one of the chart's mark sources: the value with the axis' decimals,
    // one more for every power of ten the view is zoomed in.
    std::string FormatMark(const TFixedIntervalChartSource& sender, double value, double zoomFactor) const;

    // Empties all ten curves.
    void ClearCurves();
    // Every curve on an axis not in use goes to axis 1; every axis maps its range onto 0..1.
    void ApplyAxisTransforms();

protected:
    static int AxisItem(int n) { return n < 1 ? 1 : n > AxisCount ? AxisCount : n; }
    static int MarkItem(int g) { return g < 0 ? 0 : g > AxisCount ? AxisCount : g; }

    // Curves 1..curveQty active; descendants resize their sample rows.
    virtual void ApplyCurveQty();
    // A control command, on the main thread: what it changes is put in force only.
    virtual void RunCommand(TChartCommand command, double argument);
    // A clear or reset command has just arrived, on the delivering thread under the channel
    // store's ValuesLock: descendants note which samples came before it.
    virtual void NoteClearCommand() {}
    virtual void ClearCommand() { ClearCurves(); }
    virtual void ResetCommand() = 0;
    // The xmin and xmax commands: the X range in force.
    virtual void CommandRangeMin(double v) = 0;
    virtual void CommandRangeMax(double v) = 0;
    // Whether Y axis marks are laid on the grid of the axis' own range (time chart) or keep the
    // default grid 0..10 (XY chart).
    virtual bool YMarksFollowRange() const = 0;
    virtual void SpacingXChanged(std::int32_t) {}

    // One sample row onto the curves: element 0 is x, element n curve n's y.
    void AddRow(std::span<const double> row);
    // Curves beyond MaxPoints lose their oldest points.
    void PruneCurves();
    // Frees the control element first, so that no command is posted to a chart being destroyed.
    void ReleaseControl();
    // Whether curve elements 1..curveQty all compiled or warned, and whether all warned.
    void CurveStates(bool& allUsable, bool& allWarned) const;

    void resizeEvent(QResizeEvent* event) override;

    // Declarations of the shared keys, in their section order.
    static void DeclareCurveKeys(TChartKeys& keys, const std::string& sourceWord);
    static void DeclareTitleKeys();
    static void DeclareLookKeys();
    static void DeclareXMarkKeys();
    static void DeclareAxisKeys(TChartKeys& keys);

    TPlotWidget* plot;
    TPaintedLabel* titleLabel;
    TAttachedOVElement* control;
    TFixedIntervalChartSource markSources[AxisCount + 1];
    int curveQty = 1;

private:
    void BuildTitle();
    void UpdateCurveKeys();
    void UpdateAxisKeys();
    // The in-force range of Y axis n onto its marks and the plot.
    void ShowYRange(int n);
    // The in-force mark spacing of the X axis (0) or Y axis g onto its marks and the plot.
    void ShowSpacing(int g, std::int32_t n);
    void ControlText(const std::string& text);
    static int CurveItem();
    static int AxisItemIndex();

    TChartKeys& keys;
    std::string unit;
    bool showName = false;
    bool showUnit = false;
    int titleHeight = 0;
    int axisQty = 1;
    // Y axes 1..6, in force and as the user set them.
    TChartRange yRange[AxisCount + 1];
    TChartRange userYRange[AxisCount + 1];
    // The user's mark spacing of the X axis (0) and Y axes 1..6; the mark sources hold those in force.
    std::int32_t userSpacing[AxisCount + 1];
    int decimals[AxisCount + 1];
    bool fixedDecimals[AxisCount + 1];
};
