/*
 * Plots up to CurveCount curves against one shared X value: the element's own source gives X, and
 * attached child elements give each curve's Y. On the thread that delivers X, SetValue packs X and
 * the current Y values into a row, appends it to sampleBuffer and counts each row kept in
 * rowsAdded. On the main thread UpdateDisplay moves rows onto the curves up to RowLimit, which
 * stops at the oldest pending clear mark. ClearCommand takes the rows before its mark, clears,
 * then takes the rest, so a clear removes exactly the rows that came before it. The X range exists
 * twice: as the user saved it and as it is in force, and commands change only the latter.
 */
#include "instruments/uOVXYChart.h"

#include "channels/uNotifyFlags.h"
#include "channels/uTerminal.h"
#include "instruments/uElementHooks.h"
#include "instruments/uPlotWidget.h"

#include <algorithm>
#include <mutex>

TOVXYChart::TOVXYChart(QWidget* owner) : TOVChart(owner, keys) {
    ElementType = etXYChart;
    InternalName = "OVXYChart";
    Section = section;
    // Slot 0 of yElements stays empty; curves are numbered 1..CurveCount.
    for (int n = 1; n <= CurveCount; ++n) {
        auto* e = new TOVElement(this);
        e->MakeAttached("OVXYChrtCH" + std::to_string(n));
        e->SourceKind = skNumber;
        yElements[n] = e;
    }
    control->MakeAttached("OVXYChControlCH");
    // Column 0 of each row holds X and columns 1..rowCurves hold the Y values.
    sampleBuffer.SetColumns(rowCurves + 1);
    sampleBuffer.SetOverflowCallback(&OnReceiveLoss, &NotifyFlags);
    SetXRange();
    MakeEditImage();
    RefreshFlag = true;
}

TOVXYChart::~TOVXYChart() {
    // No X value and no command reaches the chart once its destruction has begun.
    Unregister();
    ReleaseControl();
}

TOVXYChart* TOVXYChart::ElemCreate() {
    return CreateOnCurrentSheet<TOVXYChart>();
}

void TOVXYChart::DefineRecord() {
    section = &TFLSet::Create("OVXYCHART", &TOVXYChart::ElemCreate);
    DeclareDisabled();
    DeclareName();
    TFLEString::Create("sourceX", &TOVElement::GetSource, &TOVElement::SetSource);
    DeclareCurveKeys(keys, "sourceY");
    DeclareTitleKeys();
    DeclareLookKeys();
    TFLEReal::Create("scaleXMin", &TOVXYChart::GetScaleXMin, &TOVXYChart::SetScaleXMin);
    TFLEReal::Create("scaleXMax", &TOVXYChart::GetScaleXMax, &TOVXYChart::SetScaleXMax);
    DeclareXMarkKeys();
    TFLEBool::Create("lineVisible", &TOVXYChart::GetLineVisible, &TOVXYChart::SetLineVisible);
    DeclareAxisKeys(keys);
}

TOVElement& TOVXYChart::CurveElement(int n) const {
    // An out-of-range n maps to the nearest curve; for example, 0 gives curve 1.
    return *yElements[std::clamp(n, 1, CurveCount)];
}

void TOVXYChart::ApplyCurveQty() {
    TOVChart::ApplyCurveQty();
    // No X value is being added meanwhile.
    std::unique_lock<TValuesLock> guard;
    if (Terminal) guard = std::unique_lock(Terminal->ValuesLock);
    rowCurves = curveQty;
    sampleBuffer.SetColumns(rowCurves + 1);
    // A new row width drops the rows held.
    rowsTaken = rowsAdded.load();
}

void TOVXYChart::SetValue(double x) {
    TOVElement::SetValue(x);
    // rowCurves is read once so that the row matches the buffer's column count. With 3 curves the
    // row is {x, y1, y2, y3}, a span of 4.
    const int qty = rowCurves;
    double row[CurveCount + 1];
    row[0] = x;
    for (int n = 1; n <= qty; ++n)
        row[n] = yElements[n]->Value();
    // Only rows the buffer accepted are numbered, so the row numbers stay in step with the
    // buffered rows.
    if (sampleBuffer.Add(std::span<const double>(row, std::size_t(qty) + 1))) ++rowsAdded;
}

void TOVXYChart::NoteClearCommand() {
    std::lock_guard guard(marksLock);
    // The mark is the count of rows that came before this clear.
    clearMarks.push_back(rowsAdded.load());
}

std::uint64_t TOVXYChart::RowLimit() {
    // Counted before the marks are looked at: a clear noted later lies at or beyond this count.
    const std::uint64_t added = rowsAdded.load();
    std::lock_guard guard(marksLock);
    // For example, with 50 rows added and marks {30, 45}, rows up to 30 may go onto the curves.
    return clearMarks.empty() ? added : std::min(added, clearMarks.front());
}

std::uint64_t TOVXYChart::TakeClearMark() {
    const std::uint64_t added = rowsAdded.load();
    std::lock_guard guard(marksLock);
    // With no pending mark, as for a clear that was never noted, the clear removes every row added
    // so far.
    if (clearMarks.empty()) return added;
    const std::uint64_t mark = clearMarks.front();
    clearMarks.pop_front();
    return mark;
}

bool TOVXYChart::TakeRows(std::uint64_t upTo) {
    bool any = false;
    std::span<const double> row;
    // A bank is swapped in only once the one being read is used up, so no row is skipped.
    while (rowsTaken < upTo &&
           (sampleBuffer.Get(row) || (sampleBuffer.BeginRead() && sampleBuffer.Get(row)))) {
        AddRow(row);
        ++rowsTaken;
        any = true;
    }
    return any;
}

void TOVXYChart::UpdateDisplay() {
    TOVElement::UpdateDisplay();
    // With no new rows there is nothing to prune or repaint.
    if (!TakeRows(RowLimit())) return;
    PruneCurves();
    plot->update();
    NotifyWebVisu(this);
}

void TOVXYChart::ResetValue() {
    TOVElement::ResetValue();
    // Pending rows are consumed before the curves are cleared, so they cannot reappear after the
    // reset.
    UpdateDisplay();
    ClearCurves();
    SetXRange();
    plot->ZoomFull();
    ApplyAxisTransforms();
    NotifyWebVisu(this);
}

void TOVXYChart::ClearCommand() {
    // For example, with mark 30, rowsTaken 20 and rowsAdded 50, rows 20..29 go onto the curves and
    // are cleared, and rows 30..49 are then taken up to the next mark.
    TakeRows(TakeClearMark());
    ClearCurves();
    TakeRows(RowLimit());
    PruneCurves();
}

void TOVXYChart::ResetCommand() {
    SetXRange();
    plot->ZoomFull();
    ClearCommand();
}

void TOVXYChart::SetXRange() {
    plot->SetExtent({scaleX.Min, scaleX.Max}, {0, 1});
    // The mark source for X follows the X range in force as its default extent.
    markSources[0].DefaultExtentMin = scaleX.Min;
    markSources[0].DefaultExtentMax = scaleX.Max;
}

void TOVXYChart::SetScaleXMin(double v) {
    // A value that SetMin rejects changes nothing. Otherwise the range in force is replaced by the
    // user's range, which also drops any earlier command changes.
    if (!userScaleX.SetMin(v)) return;
    scaleX = userScaleX;
    SetXRange();
    ElementChanged(this);
}

void TOVXYChart::SetScaleXMax(double v) {
    if (!userScaleX.SetMax(v)) return;
    scaleX = userScaleX;
    SetXRange();
    ElementChanged(this);
}

void TOVXYChart::CommandRangeMin(double v) {
    // Commands change only the range in force; the saved user range stays as it was.
    if (scaleX.SetMin(v)) SetXRange();
}

void TOVXYChart::CommandRangeMax(double v) {
    if (scaleX.SetMax(v)) SetXRange();
}

bool TOVXYChart::GetLineVisible() const {
    // Only series 0 is read, since the setter gives every series the same value.
    return plot->Series(0).LineVisible;
}

void TOVXYChart::SetLineVisible(bool on) {
    for (int i = 0; i < CurveCount; ++i)
        plot->Series(i).LineVisible = on;
    plot->update();
    ElementChanged(this);
}

void TOVXYChart::Duplicate() {
    TOVXYChart* copy = ElemCreate();
    if (!copy) return;
    if (section) section->ValueCopy(copy, this);
    copy->move(0, 0);
    ElementChanged(copy);
}

void TOVXYChart::ShowCompileState() {
    if (Attached) return;
    bool allUsable = false;
    bool allWarned = false;
    CurveStates(allUsable, allWarned);
    // Disabled, or everything only warned, shows the inactive colour; the compiled colour needs
    // the chart and every curve usable.
    if (Disabled || (Warning && allWarned))
        SetFramePen(InactiveFrameColor);
    else if (Compiled && allUsable)
        SetFramePen(CompiledFrameColor);
    else
        SetFramePen(ErrorFrameColor);
}
