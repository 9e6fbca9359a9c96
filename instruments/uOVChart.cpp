/*
 * Implements what the time chart and the XY chart share: a title label above a plot widget, ten
 * curves, an X axis and six Y axes with their mark sources, and a control element whose texts
 * become commands. Property setters change the plot or the user's values, and most of them report
 * through ElementChanged. The Y range and spacing setters put the user's values in force, while
 * control commands change only what is in force. Curve and axis accessors act on
 * TFileLoad::CurrentItemIndex, and the curve and axis counts switch the write flags of the keys
 * collected in TChartKeys by the Declare functions.
 */
#include "instruments/uOVChart.h"

#include "channels/uNumConvert.h"
#include "channels/uStrScan.h"
#include "instruments/uGraphicsHelper.h"
#include "instruments/uPaintedLabel.h"
#include "instruments/uPlotWidget.h"
#include "platform/uHandOver.h"

#include <algorithm>
#include <cmath>

namespace {

// The constructor uses this margin only; PanelResize later places the label by the frame width.
constexpr int TitleInset = 8;

struct TCommandWord {
    const char* word;
    TChartCommand command;
};

// ParseChartCommand tries these in this order and takes the first match.
constexpr TCommandWord CommandWords[] = {
    {"clear", TChartCommand::Clear},       {"reset", TChartCommand::Reset},
    {"xmin", TChartCommand::XMin},         {"xmax", TChartCommand::XMax},
    {"ymin", TChartCommand::YMin},         {"ymax", TChartCommand::YMax},
    {"xspacing", TChartCommand::XSpacing}, {"yspacing", TChartCommand::YSpacing},
};

// An empty string that GetCurveSource can return by reference when no curve item is current.
const std::string NoText;

} // namespace

TChartCommand ParseChartCommand(std::string_view text) {
    for (const TCommandWord& w : CommandWords)
        if (MatchAtNoCase(text, w.word, 1)) return w.command;
    return TChartCommand::None;
}

bool TChartRange::SetMin(double v) {
    return Set(v, Max <= v ? v + Width : Max);
}

// Mirror of SetMin: on 0..10, SetMax(-4) passes Min, so Min becomes -14 and the range -14..-4
// keeps width 10.
bool TChartRange::SetMax(double v) {
    return Set(Min >= v ? v - Width : Min, v);
}

// Two finite ends can still differ by more than a double holds, so hi - lo is checked as well.
// Nothing is stored on refusal, so the range stays as it was.
bool TChartRange::Set(double lo, double hi) {
    if (!std::isfinite(lo) || !std::isfinite(hi) || !std::isfinite(hi - lo) || hi - lo <= 0) return false;
    Min = lo;
    Max = hi;
    Width = hi - lo;
    return true;
}

// NaN would pass through clamp unchanged, so it is caught first. Examples: 2.7 gives 2, -5 and 0
// give 1, 5000 and +infinity give 1000.
std::int32_t SpacingArgument(double argument) {
    if (std::isnan(argument)) return 1;
    return std::int32_t(std::trunc(std::clamp(argument, 1.0, double(TOVChart::MaxSpacing))));
}

// Sets up the plot, then creates the control element, and ends with ApplyAxisTransforms and
// PanelResize, so the axes already map 0..10 and the children are placed by the frame width.
TOVChart::TOVChart(QWidget* owner, TChartKeys& keys) : TOVElement(owner), keys(keys) {
    SourceKind = skNumber;
    resize(StartWidth, StartHeight);
    SetFrameBrush(ChartColor);

    // Hidden until BuildTitle finds something to show.
    titleLabel = new TPaintedLabel(this, Qt::AlignLeft | Qt::AlignVCenter);
    titleLabel->setGeometry(TitleInset, TitleInset, StartWidth - 2 * TitleInset,
                            StartHeight - 2 * TitleInset);
    titleLabel->SetCaption("name");
    titleLabel->hide();

    plot = new TPlotWidget(this);
    // Changes the user makes in the plot itself are passed on to NotifyWebVisu.
    plot->OnUserChange = [this] { NotifyWebVisu(this); };
    plot->SetChartColor(ChartColor);
    plot->SetBackColor(clWhite);
    // Only curve 1 starts active, matching curveQty = 1.
    for (int i = 0; i < CurveCount; ++i) {
        TPlotSeries& s = plot->Series(i);
        s.Color = CurveColors[i];
        s.Active = i == 0;
    }
    // Item 0 is the X axis and 1..6 are the Y axes; only the X axis and Y axis 1 start visible
    // with a grid, matching axisQty = 1.
    for (int g = 0; g <= AxisCount; ++g) {
        TPlotAxis& a = plot->Axis(g);
        a.Visible = g <= 1;
        a.Grid = g <= 1;
        a.GridColor = GridColor;
        TFixedIntervalChartSource& source = markSources[g];
        source.IntervalMode = imDecimal;
        source.IntervalCount = 5;
        source.DefaultExtentMin = 0;
        source.DefaultExtentMax = 10;
        // Each mark source asks the chart for its texts; FormatMark finds the axis by the source's
        // address.
        source.CustomFormatMethod = [this](const TFixedIntervalChartSource& sender, double value,
                                           double zoomFactor) {
            return FormatMark(sender, value, zoomFactor);
        };
        // Captures the mark source by reference, which stays valid because markSources is a member
        // array of this chart.
        a.Marks = [&source](double lo, double hi) { return source.ValuesInRange(lo, hi); };
        decimals[g] = MaxDecimals;
        fixedDecimals[g] = false;
        // Both copies start at 0..10, the same extent as the mark sources' default.
        yRange[g] = userYRange[g] = {0, 10, 10};
        userSpacing[g] = source.IntervalCount;
    }

    control = new TAttachedOVElement(this);
    control->SourceKind = skNumberOrText;
    // Texts arrive here on the delivering thread, not on the main thread.
    control->OnText = [this](const std::string& text) { ControlText(text); };
    plot->show();
    ApplyAxisTransforms();
    PanelResize();
}

TOVChart::~TOVChart() {
    // ReleaseControl runs first, so the control element is gone before the rest of the chart is
    // torn down.
    ReleaseControl();
}

void TOVChart::ReleaseControl() {
    delete control;
    control = nullptr;
}

// Curve item 1..10 from the current item index, or 0 when it names no curve. Setters then do
// nothing, while getters read curve 1 through max(..., 1).
int TOVChart::CurveItem() {
    const int n = TFileLoad::CurrentItemIndex;
    return n >= 1 && n <= CurveCount ? n : 0;
}

// Like CurveItem, for Y axes 1..6; item 0, the X axis, also gives 0.
int TOVChart::AxisItemIndex() {
    const int n = TFileLoad::CurrentItemIndex;
    return n >= 1 && n <= AxisCount ? n : 0;
}

void TOVChart::resizeEvent(QResizeEvent*) {
    PanelResize();
}

// Example: frame 2, size 300x200, title height 16 put the title at (8, 5), 290 wide, and the plot
// at (2, 23), 296x174. Sizes are clamped at 0 for a chart smaller than its frame.
void TOVChart::PanelResize() {
    const int fw = LayoutFrameWidth();
    const int w = width();
    const int h = height();
    titleLabel->setGeometry(fw + 6, fw + 3, std::max(w - 2 * fw - 6, 0), titleHeight);
    if (titleHeight > 0)
        plot->setGeometry(fw, fw + titleHeight + 5, std::max(w - 2 * fw, 0),
                          std::max(h - 2 * fw - titleHeight - 6, 0));
    else
        plot->setGeometry(fw, fw, std::max(w - 2 * fw, 0), std::max(h - 2 * fw, 0));
}

// With only the unit shown, the text begins with " in ", as in " in K"; an empty unit adds
// nothing. The title height comes from the label font, and PanelResize then moves the plot below
// it.
void TOVChart::BuildTitle() {
    if (!showName && !showUnit) {
        titleHeight = 0;
        titleLabel->hide();
    } else {
        std::string text = showName ? GetName() : std::string();
        if (showUnit && !unit.empty()) text += " in " + unit;
        titleLabel->SetCaption(text);
        titleHeight = GetTextHeight(titleLabel->Font());
        titleLabel->show();
    }
    PanelResize();
}

// Curves.

std::int32_t TOVChart::GetCurveQty() {
    // Reading the count first sets the write flags of curves 2..10, so only the keys of curves in
    // use are written.
    UpdateCurveKeys();
    return curveQty;
}

void TOVChart::SetCurveQty(std::int32_t n) {
    // The count is compared before clamping, so an equal count returns without touching the flags.
    if (n == curveQty) return;
    // Example: 0 becomes 1 and 15 becomes 10.
    curveQty = std::clamp(n, 1, CurveCount);
    ApplyCurveQty();
    UpdateCurveKeys();
}

void TOVChart::ApplyCurveQty() {
    for (int i = 0; i < CurveCount; ++i)
        plot->Series(i).Active = i < curveQty;
    plot->update();
}

void TOVChart::UpdateCurveKeys() {
    // Index 0 of each family is unused and keys never declared stay null, so null entries are
    // skipped.
    for (auto& family : keys.curve)
        for (int n = 1; n <= CurveCount; ++n)
            if (family[n]) family[n]->Write = n <= curveQty;
}

const std::string& TOVChart::GetCurveSource() const {
    const int n = CurveItem();
    return n ? CurveElement(n).GetSource() : NoText;
}

void TOVChart::SetCurveSource(const std::string& s) {
    const int n = CurveItem();
    if (!n) return;
    TOVElement& e = CurveElement(n);
    // When the chart is curve n's own element, its SetSource takes the change. Any other element
    // is changed here, and the chart rebuilds its title and reports itself changed.
    if (&e == this) {
        SetSource(s);
        return;
    }
    e.SetSource(s);
    SourceChanged();
    ElementChanged(this);
}

TColor TOVChart::GetCurveColor() const {
    return plot->Series(std::max(CurveItem(), 1) - 1).Color;
}

void TOVChart::SetCurveColor(TColor c) {
    const int n = CurveItem();
    if (!n) return;
    plot->Series(n - 1).Color = c;
    plot->update();
    ElementChanged(this);
}

std::int32_t TOVChart::GetCurveStrength() const {
    return plot->Series(std::max(CurveItem(), 1) - 1).LineWidth;
}

void TOVChart::SetCurveStrength(std::int32_t width) {
    const int n = CurveItem();
    if (!n) return;
    // The line width stays within 1..50: 0 becomes 1 and 80 becomes 50.
    plot->Series(n - 1).LineWidth = std::clamp(width, 1, MaxStrength);
    plot->update();
    ElementChanged(this);
}

std::int32_t TOVChart::GetCurveAxis() const {
    const int axis = plot->Series(std::max(CurveItem(), 1) - 1).AxisY;
    // A curve left on an axis beyond axisQty reads as axis 1.
    return axis >= 1 && axis <= axisQty ? axis : 1;
}

void TOVChart::SetCurveAxis(std::int32_t n) {
    const int curve = CurveItem();
    if (!curve) return;
    // An axis number outside 1..axisQty, such as 0, or 4 with three axes, puts the curve on axis
    // 1.
    plot->Series(curve - 1).AxisY = n >= 1 && n <= axisQty ? n : 1;
    plot->update();
    ElementChanged(this);
}

void TOVChart::AddRow(std::span<const double> row) {
    // With a row of size 4 and curveQty 5, n = 3, so curves 1..3 get (row[0], row[1..3]). An empty
    // row gives n = -1 and adds nothing.
    const int n = std::min(curveQty, int(row.size()) - 1);
    for (int i = 1; i <= n; ++i)
        plot->AddPoint(i - 1, row[0], row[std::size_t(i)]);
}

// Example: 100001 points lose 5000 at once and keep 95001; the loop repeats while a curve is still
// above MaxPoints.
void TOVChart::PruneCurves() {
    for (int i = 0; i < CurveCount; ++i)
        while (plot->Series(i).X.size() > MaxPoints)
            plot->DeleteOldest(i, PrunePoints);
}

void TOVChart::ClearCurves() {
    for (int i = 0; i < CurveCount; ++i)
        plot->ClearSeries(i);
    plot->update();
}

// Over no curves both stay true; a curve counts as usable when it compiled or only warned.
void TOVChart::CurveStates(bool& allUsable, bool& allWarned) const {
    allUsable = true;
    allWarned = true;
    for (int n = 1; n <= curveQty; ++n) {
        const TOVElement& e = CurveElement(n);
        allUsable = allUsable && (e.Compiled || e.Warning);
        allWarned = allWarned && e.Warning;
    }
}

// Title and look.

void TOVChart::SetUnit(const std::string& s) {
    unit = CutChars(s, MaxUnitLength);
    BuildTitle();
    ElementChanged(this);
}

void TOVChart::SetShowName(bool on) {
    showName = on;
    BuildTitle();
    ElementChanged(this);
}

void TOVChart::SetShowUnit(bool on) {
    showUnit = on;
    BuildTitle();
    ElementChanged(this);
}

const std::string& TOVChart::GetControlSource() const {
    return control->GetSource();
}

void TOVChart::SetControlSource(const std::string& s) {
    control->SetSource(s);
}

TFontData TOVChart::GetFont() const {
    return titleLabel->Font();
}

void TOVChart::SetFont(const TFontData& f) {
    // The X axis and Y axis 1 mark texts get a copy of the title font; BuildTitle then recomputes
    // the title height for the new font.
    CopyFont(plot->Axis(0).MarkFont, f);
    CopyFont(plot->Axis(1).MarkFont, f);
    titleLabel->SetFont(f);
    BuildTitle();
    plot->update();
    ElementChanged(this);
}

void TOVChart::SetChartBckGnd(TColor c) {
    plot->SetChartColor(c);
    SetBckGndColor(c);
}

TColor TOVChart::GetCurveBackColor() const {
    return plot->BackColor();
}

void TOVChart::SetCurveBackColor(TColor c) {
    plot->SetBackColor(c);
    ElementChanged(this);
}

// The X axis.

const std::string& TOVChart::GetXAxisTitle() const {
    return plot->Axis(0).Title;
}

void TOVChart::SetXAxisTitle(const std::string& s) {
    plot->Axis(0).Title = s;
    plot->update();
    ElementChanged(this);
}

bool TOVChart::GetShowXAxisTitle() const {
    return plot->Axis(0).TitleVisible;
}

void TOVChart::SetShowXAxisTitle(bool on) {
    plot->Axis(0).TitleVisible = on;
    plot->update();
    ElementChanged(this);
}

std::int32_t TOVChart::GetSpacingX() const {
    return userSpacing[0];
}

void TOVChart::SetSpacingX(std::int32_t n) {
    // The user's spacing is kept within 1..1000 and then put in force, replacing any spacing a
    // command set.
    userSpacing[0] = std::clamp(n, 1, MaxSpacing);
    ShowSpacing(0, userSpacing[0]);
    ElementChanged(this);
}

void TOVChart::ShowSpacing(int g, std::int32_t n) {
    markSources[g].IntervalCount = n;
    // Only the X axis tells descendants, through SpacingXChanged.
    if (g == 0) SpacingXChanged(n);
    plot->update();
}

TColor TOVChart::GetXAxisColor() const {
    return plot->Axis(0).Color;
}

void TOVChart::SetXAxisColor(TColor c) {
    plot->Axis(0).Color = c;
    plot->update();
    ElementChanged(this);
}

TFontData TOVChart::GetXAxisLabelFont() const {
    return plot->Axis(0).MarkFont;
}

void TOVChart::SetXAxisLabelFont(const TFontData& f) {
    plot->Axis(0).MarkFont = f;
    plot->update();
    ElementChanged(this);
}

TFontData TOVChart::GetXAxisTitleFont() const {
    return plot->Axis(0).TitleFont;
}

void TOVChart::SetXAxisTitleFont(const TFontData& f) {
    plot->Axis(0).TitleFont = f;
    plot->update();
    ElementChanged(this);
}

std::int32_t TOVChart::GetDecimal() const {
    // Reads clamp the item into 0..6; the setters below ignore items outside it.
    return decimals[MarkItem(TFileLoad::CurrentItemIndex)];
}

void TOVChart::SetDecimal(std::int32_t n) {
    const int g = TFileLoad::CurrentItemIndex;
    if (g < 0 || g > AxisCount) return;
    n = std::clamp(n, 0, MaxDecimals);
    // An unchanged value returns early, with no redraw and no change reported.
    if (n == decimals[g]) return;
    decimals[g] = n;
    plot->update();
    ElementChanged(this);
}

bool TOVChart::GetFixDecimal() const {
    return fixedDecimals[MarkItem(TFileLoad::CurrentItemIndex)];
}

void TOVChart::SetFixDecimal(bool on) {
    const int g = TFileLoad::CurrentItemIndex;
    if (g < 0 || g > AxisCount || on == fixedDecimals[g]) return;
    fixedDecimals[g] = on;
    plot->update();
    ElementChanged(this);
}

std::string TOVChart::FormatMark(const TFixedIntervalChartSource& sender, double value,
                                 double zoomFactor) const {
    // The axis is found by the sender's address: the X source, or the source of a Y axis in use,
    // searched from axisQty down. Any other source, including axes beyond axisQty, gets an empty
    // text. By the header's rule, 2 decimals on a view zoomed in a hundredfold give 4.
    int g = -1;
    if (&sender == &markSources[0])
        g = 0;
    else
        for (int n = axisQty; n >= 1 && g < 0; --n)
            if (&sender == &markSources[n]) g = n;
    if (g < 0) return {};
    const int extra = std::max(0, DecimalExponent(zoomFactor));
    return ToUserSeparator(FormatDecimals(FloatToStrUser(value), decimals[g] + extra, fixedDecimals[g]));
}

// The Y axes.

std::int32_t TOVChart::GetAxisQty() {
    // Like GetCurveQty, reading the count sets the write flags of axes 2..6.
    UpdateAxisKeys();
    return axisQty;
}

void TOVChart::SetAxisQty(std::int32_t n) {
    // Clamped first, so 0 and 1 both mean one axis, and a count that is unchanged after clamping
    // returns.
    n = std::clamp(n, 1, AxisCount);
    if (n == axisQty) return;
    axisQty = n;
    // Axis 1 stays visible; only axes 2..6 follow the count.
    for (int g = 2; g <= AxisCount; ++g)
        plot->Axis(g).Visible = g <= axisQty;
    UpdateAxisKeys();
    // Redraws the plot as well.
    ApplyAxisTransforms();
    ElementChanged(this);
}

void TOVChart::UpdateAxisKeys() {
    for (auto& family : keys.axis)
        for (int n = 1; n <= AxisCount; ++n)
            if (family[n]) family[n]->Write = n <= axisQty;
}

void TOVChart::ApplyAxisTransforms() {
    // Curves on a removed axis move to axis 1 before the axes are remapped.
    for (int i = 0; i < CurveCount; ++i) {
        TPlotSeries& s = plot->Series(i);
        if (s.AxisY < 1 || s.AxisY > axisQty) s.AxisY = 1;
    }
    // Under value * Scale + Offset, Min lands at 0 and Max at 1. A range of 20..70 gives Scale
    // 0.02 and Offset -0.4, so 45 lands at 0.5. Width is never zero, since TChartRange refuses
    // such ranges.
    for (int n = 1; n <= AxisCount; ++n) {
        TPlotAxis& a = plot->Axis(n);
        const double width = yRange[n].Width;
        a.Scale = 1 / width;
        a.Offset = -yRange[n].Min / width;
    }
    plot->update();
}

const std::string& TOVChart::GetAxisTitle() const {
    // Getters clamp the item to 1..6, so item 0 reads axis 1; setters ignore item 0 and items past
    // 6.
    return plot->Axis(AxisItem(TFileLoad::CurrentItemIndex)).Title;
}

void TOVChart::SetAxisTitle(const std::string& s) {
    if (const int n = AxisItemIndex()) {
        plot->Axis(n).Title = s;
        plot->update();
        ElementChanged(this);
    }
}

bool TOVChart::GetAxisShowTitle() const {
    return plot->Axis(AxisItem(TFileLoad::CurrentItemIndex)).TitleVisible;
}

void TOVChart::SetAxisShowTitle(bool on) {
    if (const int n = AxisItemIndex()) {
        plot->Axis(n).TitleVisible = on;
        plot->update();
        ElementChanged(this);
    }
}

bool TOVChart::GetAxisLeft() const {
    return plot->Axis(AxisItem(TFileLoad::CurrentItemIndex)).Left;
}

void TOVChart::SetAxisLeft(bool on) {
    if (const int n = AxisItemIndex()) {
        plot->Axis(n).Left = on;
        plot->update();
        ElementChanged(this);
    }
}

double TOVChart::GetAxisYMin() const {
    // Reads the user's range, not the one in force, so a command's range is never saved.
    return userYRange[AxisItem(TFileLoad::CurrentItemIndex)].Min;
}

void TOVChart::SetAxisYMin(double v) {
    if (const int n = AxisItemIndex()) SetYMin(n, v);
}

double TOVChart::GetAxisYMax() const {
    return userYRange[AxisItem(TFileLoad::CurrentItemIndex)].Max;
}

void TOVChart::SetAxisYMax(double v) {
    if (const int n = AxisItemIndex()) SetYMax(n, v);
}

std::int32_t TOVChart::GetAxisYSpacing() const {
    return userSpacing[AxisItem(TFileLoad::CurrentItemIndex)];
}

void TOVChart::SetAxisYSpacing(std::int32_t n) {
    if (const int axis = AxisItemIndex()) SetYSpacing(axis, n);
}

TColor TOVChart::GetAxisColor() const {
    return plot->Axis(AxisItem(TFileLoad::CurrentItemIndex)).Color;
}

void TOVChart::SetAxisColor(TColor c) {
    if (const int n = AxisItemIndex()) {
        plot->Axis(n).Color = c;
        plot->update();
        ElementChanged(this);
    }
}

TFontData TOVChart::GetAxisScaleFont() const {
    return plot->Axis(AxisItem(TFileLoad::CurrentItemIndex)).MarkFont;
}

void TOVChart::SetAxisScaleFont(const TFontData& f) {
    if (const int n = AxisItemIndex()) {
        plot->Axis(n).MarkFont = f;
        plot->update();
        ElementChanged(this);
    }
}

TFontData TOVChart::GetAxisTitleFont() const {
    return plot->Axis(AxisItem(TFileLoad::CurrentItemIndex)).TitleFont;
}

void TOVChart::SetAxisTitleFont(const TFontData& f) {
    if (const int n = AxisItemIndex()) {
        CopyFont(plot->Axis(n).TitleFont, f);
        plot->update();
        ElementChanged(this);
    }
}

void TOVChart::SetYMin(int n, double v) {
    // A refused range changes nothing. An accepted one is copied to the range in force, replacing
    // any range a ymin or ymax command had set.
    if (n < 1 || n > AxisCount || !userYRange[n].SetMin(v)) return;
    yRange[n] = userYRange[n];
    ShowYRange(n);
    ElementChanged(this);
}

void TOVChart::SetYMax(int n, double v) {
    if (n < 1 || n > AxisCount || !userYRange[n].SetMax(v)) return;
    yRange[n] = userYRange[n];
    ShowYRange(n);
    ElementChanged(this);
}

void TOVChart::ShowYRange(int n) {
    // The XY chart keeps its marks on 0..10, while the plot still maps the new range through
    // ApplyAxisTransforms.
    if (YMarksFollowRange()) {
        markSources[n].DefaultExtentMin = yRange[n].Min;
        markSources[n].DefaultExtentMax = yRange[n].Max;
    }
    ApplyAxisTransforms();
}

void TOVChart::SetYSpacing(int n, std::int32_t count) {
    // Unlike SetYMin, this ignores an axis beyond axisQty.
    if (n < 1 || n > axisQty) return;
    userSpacing[n] = std::clamp(count, 1, MaxSpacing);
    ShowSpacing(n, userSpacing[n]);
    ElementChanged(this);
}

// The control channel.

void TOVChart::ControlText(const std::string& text) {
    // Runs on the delivering thread; only parsing, noting and posting happen here.
    const TChartCommand command = ParseChartCommand(text);
    if (command == TChartCommand::None) return;
    // Noted now, on the delivering thread, so descendants can tell which samples arrived before
    // the command.
    if (command == TChartCommand::Clear || command == TChartCommand::Reset) NoteClearCommand();
    // The argument is the control channel's number at this moment, captured by value together with
    // the command.
    const double argument = control->Value();
    // Never waits for the main thread: the delivering thread holds the values lock.
    QueueCall(this, [this, command, argument] {
        RunCommand(command, argument);
        NotifyWebVisu(this);
    });
}

void TOVChart::RunCommand(TChartCommand command, double argument) {
    // Clear and reset take no argument, so they run before the finiteness check and return without
    // ElementChanged.
    switch (command) {
    case TChartCommand::Clear:
        ClearCommand();
        return;
    case TChartCommand::Reset:
        ResetCommand();
        return;
    default:
        break;
    }
    // A NaN or infinite argument is dropped.
    if (!std::isfinite(argument)) return;
    switch (command) {
    case TChartCommand::XMin:
        CommandRangeMin(argument);
        break;
    case TChartCommand::XMax:
        CommandRangeMax(argument);
        break;
    case TChartCommand::YMin:
        // Only Y axis 1's range in force changes; userYRange keeps the saved range. By
        // TChartRange, ymin 15 on 0..10 gives 15..25.
        if (yRange[1].SetMin(argument)) ShowYRange(1);
        break;
    case TChartCommand::YMax:
        if (yRange[1].SetMax(argument)) ShowYRange(1);
        break;
    case TChartCommand::XSpacing:
        // Spacing commands also bypass userSpacing: xspacing 2.7 shows 2 intervals until the user
        // sets the spacing again.
        ShowSpacing(0, SpacingArgument(argument));
        break;
    case TChartCommand::YSpacing:
        ShowSpacing(1, SpacingArgument(argument));
        break;
    default:
        break;
    }
    // Edit mode shows the chart as it looks.
    ElementChanged(this);
}

// Section declarations.

void TOVChart::DeclareCurveKeys(TChartKeys& keys, const std::string& sourceWord) {
    TFLEInteger::Create("curveQty", &TOVChart::GetCurveQty, &TOVChart::SetCurveQty);
    // Each numbered key starts writable only for curve 1, matching curveQty = 1, and is recorded
    // in keys.curve[family][n] so that UpdateCurveKeys can switch it later. Family 3, the curve's
    // Y axis, is filled in DeclareAxisKeys.
    auto numbered = [&](int family, int n, TFLEintrag& entry) {
        entry.SetIndex(n);
        entry.Write = n == 1;
        keys.curve[family][n] = &entry;
    };
    // Source keys are named by sourceWord followed by the curve number, so curve 3 gets sourceWord
    // + "3".
    for (int n = 1; n <= CurveCount; ++n)
        numbered(0, n,
                 TFLEString::Create(sourceWord + std::to_string(n), &TOVChart::GetCurveSource,
                                    &TOVChart::SetCurveSource));
    for (int n = 1; n <= CurveCount; ++n)
        numbered(1, n,
                 TFLEColor::Create("curve" + std::to_string(n) + "Color", &TOVChart::GetCurveColor,
                                   &TOVChart::SetCurveColor));
    for (int n = 1; n <= CurveCount; ++n)
        numbered(2, n,
                 TFLEInteger::Create("curve" + std::to_string(n) + "Strength", &TOVChart::GetCurveStrength,
                                     &TOVChart::SetCurveStrength));
}

void TOVChart::DeclareTitleKeys() {
    TFLEString::Create("unit", &TOVChart::GetUnit, &TOVChart::SetUnit);
    DeclarePosition();
    DeclareSize();
    TFLEBool::Create("showName", &TOVChart::GetShowName, &TOVChart::SetShowName);
    TFLEBool::Create("showUnit", &TOVChart::GetShowUnit, &TOVChart::SetShowUnit);
}

void TOVChart::DeclareLookKeys() {
    TFLEString::Create("controlSource", &TOVChart::GetControlSource, &TOVChart::SetControlSource);
    TFLEFont::Create("font", &TOVChart::GetFont, &TOVChart::SetFont);
    TFLEColor::Create("bckGndColor", &TOVElement::GetBckGndColor, &TOVChart::SetChartBckGnd);
    TFLEColor::Create("curveBackColor", &TOVChart::GetCurveBackColor, &TOVChart::SetCurveBackColor);
    DeclareFrameColor();
    DeclareFrameWidth();
    TFLEString::Create("xAxisTitle", &TOVChart::GetXAxisTitle, &TOVChart::SetXAxisTitle);
    TFLEBool::Create("showXAchsLabel", &TOVChart::GetShowXAxisTitle, &TOVChart::SetShowXAxisTitle);
}

void TOVChart::DeclareXMarkKeys() {
    TFLEInteger::Create("spacingX", &TOVChart::GetSpacingX, &TOVChart::SetSpacingX);
    // Index 0 on both keys is the X axis among the mark items 0..6.
    TFLEInteger::Create("axisXDecimal", &TOVChart::GetDecimal, &TOVChart::SetDecimal).SetIndex(0);
    TFLEBool::Create("axisXFixDecimal", &TOVChart::GetFixDecimal, &TOVChart::SetFixDecimal).SetIndex(0);
}

void TOVChart::DeclareAxisKeys(TChartKeys& keys) {
    TFLEColor::Create("xAxisColor", &TOVChart::GetXAxisColor, &TOVChart::SetXAxisColor);
    TFLEFont::Create("xAxisLabelFont", &TOVChart::GetXAxisLabelFont, &TOVChart::SetXAxisLabelFont);
    TFLEFont::Create("xAxisTitleFont", &TOVChart::GetXAxisTitleFont, &TOVChart::SetXAxisTitleFont);
    TFLEInteger::Create("axisQty", &TOVChart::GetAxisQty, &TOVChart::SetAxisQty);
    for (int n = 1; n <= AxisCount; ++n) {
        const std::string axis = "axis" + std::to_string(n);
        // The position in this array is the family index in keys.axis, so UpdateAxisKeys switches
        // the same kind of key for every axis.
        TFLEintrag* entries[TChartKeys::AxisFamilies] = {
            &TFLEString::Create(axis + "Titel", &TOVChart::GetAxisTitle, &TOVChart::SetAxisTitle),
            &TFLEBool::Create(axis + "ShowLabel", &TOVChart::GetAxisShowTitle, &TOVChart::SetAxisShowTitle),
            &TFLEBool::Create(axis + "Left", &TOVChart::GetAxisLeft, &TOVChart::SetAxisLeft),
            &TFLEReal::Create(axis + "YMin", &TOVChart::GetAxisYMin, &TOVChart::SetAxisYMin),
            &TFLEReal::Create(axis + "YMax", &TOVChart::GetAxisYMax, &TOVChart::SetAxisYMax),
            &TFLEInteger::Create(axis + "YSpacing", &TOVChart::GetAxisYSpacing, &TOVChart::SetAxisYSpacing),
            &TFLEInteger::Create(axis + "Decimal", &TOVChart::GetDecimal, &TOVChart::SetDecimal),
            &TFLEBool::Create(axis + "FixDecimal", &TOVChart::GetFixDecimal, &TOVChart::SetFixDecimal),
            &TFLEColor::Create(axis + "color", &TOVChart::GetAxisColor, &TOVChart::SetAxisColor),
            &TFLEFont::Create(axis + "ScaleFont", &TOVChart::GetAxisScaleFont, &TOVChart::SetAxisScaleFont),
            &TFLEFont::Create(axis + "TitelFont", &TOVChart::GetAxisTitleFont, &TOVChart::SetAxisTitleFont),
        };
        for (int family = 0; family < TChartKeys::AxisFamilies; ++family) {
            entries[family]->SetIndex(n);
            // Each axis key starts writable only for axis 1, matching axisQty = 1.
            entries[family]->Write = n == 1;
            keys.axis[family][n] = entries[family];
        }
    }
    // These fill family 3 of keys.curve, so their write flags follow curveQty, not axisQty.
    for (int n = 1; n <= CurveCount; ++n) {
        TFLEintrag& entry = TFLEInteger::Create("curve" + std::to_string(n) + "axis", &TOVChart::GetCurveAxis,
                                                &TOVChart::SetCurveAxis)
                                .SetIndex(n);
        entry.Write = n == 1;
        keys.curve[3][n] = &entry;
    }
}
