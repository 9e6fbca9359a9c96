/*
 * Builds the time chart on TOVChart: the chart itself serves as curve 1's element, and attached
 * elements serve curves 2 and up. A threaded timer calls SampleTick at the duty cycle; SampleTick
 * evaluates the curves and appends a row of time and values to sampleBuffer. UpdateDisplay, on the
 * main thread, drains the buffer onto the curves, and MoveWindow pages the time window forward.
 * Each change to the row width, the time base or the buffer contents runs inside
 * WhileSamplingPaused, so that no row mixes old and new state.
 */
#include "instruments/uOVTimeChart.h"

#include "channels/uNotifyFlags.h"
#include "channels/uTerminal.h"
#include "instruments/uElementHooks.h"
#include "instruments/uPlotWidget.h"
#include "instruments/uThreadedTimer.h"
#include "platform/uResourceStrings.h"

#include <QDateTime>
#include <algorithm>
#include <cmath>
#include <mutex>

namespace {

// Date-time mark formats by step unit, finest first.
const TResourceString StepFormats[int(TDateTimeStep::Count)] = {
    {"uovtimechart.schformatms", "s\".\"zzz"},       {"uovtimechart.schformatsec", "nn\".\"ss"},
    {"uovtimechart.schformatmin", "hh\":\"nn"},      {"uovtimechart.schformathour", "dd\".\" hh\":\"00"},
    {"uovtimechart.schformatday", "dd\".\"mm\".\""}, {"uovtimechart.schformatweek", "dd\".\"mm\".\""},
    {"uovtimechart.schformatmonth", "mm\".\"yyyy"},  {"uovtimechart.schformatyear", "yyyy"},
};

// Wall-clock UTC seconds with millisecond resolution, used in date mode.
double NowUtcSeconds() {
    return double(QDateTime::currentMSecsSinceEpoch()) / 1000;
}

} // namespace

TOVTimeChart::TOVTimeChart(QWidget* owner) : TOVChart(owner, keys) {
    ElementType = etTimeChart;
    InternalName = "OVTimeChart";
    RegisterDependencies = false;
    Section = section;

    // Date mode uses the date-time marks; otherwise the x marks come from the mark source whose
    // extent SetXWindow keeps.
    plot->Axis(0).Marks = [this](double lo, double hi) {
        return dateMode.load(std::memory_order_relaxed) ? dateMarks.ValuesInRange(lo, hi)
                                                        : markSources[0].ValuesInRange(lo, hi);
    };
    LanguageUpdate();
    // Curve 1 reads the chart's own source; curves 2 and up get their own attached elements.
    curveElements[1] = this;
    for (int n = 2; n <= CurveCount; ++n) {
        auto* e = new TOVElement(this);
        e->MakeAttached("OVTimeChrtCH" + std::to_string(n));
        e->SourceKind = skNumber;
        e->RegisterDependencies = false;
        curveElements[n] = e;
    }
    control->MakeAttached("OVTimeChCntrlCH");

    for (int n = 1; n <= AxisCount; ++n) {
        markSources[n].DefaultExtentMin = YMin(n);
        markSources[n].DefaultExtentMax = YMax(n);
    }
    // Each row holds the time in column 0 and one value per curve.
    sampleBuffer.SetColumns(rowCurves + 1);
    sampleBuffer.SetOverflowCallback(&OnReceiveLoss, &NotifyFlags);
    StreamFlag = true;
    sampleTimer = std::make_unique<TThreadedTimer>();
    // The duty cycle in seconds becomes the interval in milliseconds: 0.2 gives 200.
    sampleTimer->SetInterval(int(std::nearbyint(dutyCycle * 1000)));
    sampleTimer->OnTimer = [this](std::int64_t runTimeMs) { SampleTick(runTimeMs); };
    SetXWindow(scaleT.Min, scaleT.Max);
    MakeEditImage();
    RefreshFlag = true;
    MarkChanged();
}

TOVTimeChart::~TOVTimeChart() {
    // No sample and no command reaches the chart once its destruction has begun.
    sampleTimer.reset();
    ReleaseControl();
}

TOVTimeChart* TOVTimeChart::ElemCreate() {
    return CreateOnCurrentSheet<TOVTimeChart>();
}

void TOVTimeChart::DefineRecord() {
    section = &TFLSet::Create("OVTIMECHART", &TOVTimeChart::ElemCreate);
    DeclareDisabled();
    DeclareName();
    DeclareCurveKeys(keys, "source");
    DeclareTitleKeys();
    TFLEReal::Create("dutycycle", &TOVTimeChart::GetDutyCycle, &TOVTimeChart::SetDutyCycle);
    TFLEBool::Create("useTimeDate", &TOVTimeChart::GetUseTimeDate, &TOVTimeChart::SetUseTimeDate);
    DeclareLookKeys();
    TFLEReal::Create("scaleTMin", &TOVTimeChart::GetScaleTMin, &TOVTimeChart::SetScaleTMin);
    TFLEReal::Create("scaleTMax", &TOVTimeChart::GetScaleTMax, &TOVTimeChart::SetScaleTMax);
    DeclareXMarkKeys();
    DeclareAxisKeys(keys);
}

TOVElement& TOVTimeChart::CurveElement(int n) const {
    // Out-of-range curve numbers are clamped, so 0 gives curve 1.
    return *curveElements[std::clamp(n, 1, CurveCount)];
}

template <class Change> void TOVTimeChart::WhileSamplingPaused(Change change) {
    // The timer is enabled afterwards only if it was enabled before.
    const bool sampling = sampleTimer->Enabled();
    sampleTimer->SetEnabled(false);
    change();
    sampleTimer->SetEnabled(sampling);
}

void TOVTimeChart::ApplyCurveQty() {
    TOVChart::ApplyCurveQty();
    // The row width changes only while sampling is paused, so a sample in progress never writes a
    // row of the old width into columns of the new one.
    WhileSamplingPaused([this] {
        rowCurves = curveQty;
        sampleBuffer.SetColumns(rowCurves + 1);
    });
}

void TOVTimeChart::SampleTick(std::int64_t runTimeMs) {
    // The curve count is read once, so the row and both loops agree on it.
    const int qty = rowCurves;
    const bool date = dateMode.load(std::memory_order_relaxed);
    // A run time of 1500 ms gives t = 1.5 s; in date mode the row holds absolute UTC seconds.
    const double now = date ? NowUtcSeconds() : double(runTimeMs) / 1000;
    double row[CurveCount + 1];
    row[0] = now;
    if (Terminal) {
        // One lock for all curves, so that they read the channels of one moment. Switching
        // sampling off waits for a sample in progress, and the value reset does so holding the
        // lock: a sample then gives up instead of waiting for it.
        if (!Terminal->ValuesLock.LockUnless([this] { return !sampleTimer->Enabled(); })) return;
        // LockUnless has already taken the lock; the guard only releases it.
        std::lock_guard guard(Terminal->ValuesLock, std::adopt_lock);
        for (int n = 1; n <= qty; ++n)
            Terminal->CalculateLocked(curveElements[n]);
    }
    // Without a terminal, the values are read as they are, with no calculation.
    for (int n = 1; n <= qty; ++n)
        row[n] = curveElements[n]->Value();
    sampleBuffer.Add(std::span<const double>(row, std::size_t(qty) + 1));
    // In date mode TimeNow is relative to the start: started at 1000 and sampled at 1012.5, it
    // gives 12.5.
    timeNow.store(date ? now - startDateTime.load(std::memory_order_acquire) : now,
                  std::memory_order_release);
    MarkChanged();
}

void TOVTimeChart::UpdateDisplay() {
    // The changed flag stays as the samples set it: the heartbeat comes back while they arrive.
    if (!sampleBuffer.BeginRead()) return;
    std::span<const double> row;
    while (sampleBuffer.Get(row))
        AddRow(row);
    PruneCurves();
    MoveWindow();
    plot->update();
    NotifyWebVisu(this);
}

// The window moves on by whole widths to the page that holds the current time. While the user
// looks at a zoomed or panned view it stays, and the widths it would have moved are collected
// for when the view is restored.
void TOVTimeChart::MoveWindow() {
    const double now = TimeNow();
    const double width = scaleT.Width;
    // With window 0..20 and now 45, ceil(25/20) = 2 pages, so the window jumps to 40..60; with now
    // exactly at the end, nothing moves.
    auto pagesBehind = [&](double end) { return now > end ? std::ceil((now - end) / width) : 0.0; };
    if (plot->IsZoomed()) {
        // Pages are measured from the end already collected for, so no page is counted twice while
        // zoomed.
        pendingShift += pagesBehind(windowEnd + pendingShift) * width;
        return;
    }
    double shift = pendingShift;
    pendingShift = 0;
    shift += pagesBehind(windowEnd + shift) * width;
    if (shift > 0) SetXWindow(windowStart + shift, windowEnd + shift);
}

void TOVTimeChart::SetXWindow(double a, double b) {
    windowStart = a;
    windowEnd = b;
    TPlotRange x{a, b};
    if (dateMode.load(std::memory_order_relaxed)) {
        // Date mode: the window offsets are rounded to whole seconds and added to the start; if
        // that leaves no width, the axis still spans one second.
        const double start = StartDateTime();
        x = {start + std::nearbyint(a), start + std::nearbyint(b)};
        if (!(x.Max > x.Min)) x.Max = x.Min + 1;
    } else {
        // Relative mode: the x marks follow the window.
        markSources[0].DefaultExtentMin = a;
        markSources[0].DefaultExtentMax = b;
    }
    plot->SetExtent(x, {0, 1});
}

void TOVTimeChart::RestartTime() {
    startDateTime.store(NowUtcSeconds(), std::memory_order_release);
    timeNow.store(0, std::memory_order_release);
    pendingShift = 0;
    SetXWindow(scaleT.Min, scaleT.Max);
}

void TOVTimeChart::RestartChart() {
    WhileSamplingPaused([this] {
        // UpdateDisplay drains the rows still buffered before ClearCurves, so no row of the old
        // time lands on the new curves.
        sampleTimer->Reset();
        UpdateDisplay();
        ClearCurves();
        RestartTime();
        plot->ZoomFull();
        ApplyAxisTransforms();
    });
}

void TOVTimeChart::ResetValue() {
    TOVElement::ResetValue();
    RestartChart();
    NotifyWebVisu(this);
}

void TOVTimeChart::ResetCommand() {
    // Unlike ResetValue, this leaves out the element's own value reset and the web notification.
    RestartChart();
}

void TOVTimeChart::StreamStart() {
    // The interval is taken up again at each start, so a duty cycle changed while stopped takes
    // effect here; in date mode the axis starts at the moment of starting.
    sampleTimer->SetInterval(int(std::nearbyint(dutyCycle * 1000)));
    if (dateMode.load(std::memory_order_relaxed)) RestartTime();
    sampleTimer->SetEnabled(true);
}

void TOVTimeChart::StreamStop() {
    sampleTimer->SetEnabled(false);
}

void TOVTimeChart::SetDutyCycle(double seconds) {
    // NaN is ignored; other values are clamped to 0.01..60 s, so 0.001 gives 0.01. The timer
    // interval changes only at the next StreamStart.
    if (std::isnan(seconds)) return;
    dutyCycle = std::clamp(seconds, MinDutyCycle, MaxDutyCycle);
    ElementChanged(this);
}

void TOVTimeChart::SetUseTimeDate(bool on) {
    if (on == GetUseTimeDate()) return;
    WhileSamplingPaused([&] {
        // Curves and buffered rows are dropped because their times belong to the old time base.
        ClearCurves();
        sampleBuffer.Clear();
        sampleTimer->Reset();
        dateMode.store(on, std::memory_order_relaxed);
        RestartTime();
    });
    ElementChanged(this);
}

void TOVTimeChart::SetScaleTMin(double v) {
    // A rejected value changes nothing; an accepted one replaces any range set by commands.
    if (!userScaleT.SetMin(v)) return;
    scaleT = userScaleT;
    ShowScaleT();
    ElementChanged(this);
}

void TOVTimeChart::SetScaleTMax(double v) {
    if (!userScaleT.SetMax(v)) return;
    scaleT = userScaleT;
    ShowScaleT();
    ElementChanged(this);
}

void TOVTimeChart::CommandRangeMin(double v) {
    // Commands change only the range in force, not the saved user range.
    if (scaleT.SetMin(v)) ShowScaleT();
}

void TOVTimeChart::CommandRangeMax(double v) {
    if (scaleT.SetMax(v)) ShowScaleT();
}

void TOVTimeChart::ShowScaleT() {
    // In date mode a new range restarts the time; otherwise only the window moves.
    if (GetUseTimeDate())
        RestartTime();
    else
        SetXWindow(scaleT.Min, scaleT.Max);
}

void TOVTimeChart::SpacingXChanged(std::int32_t n) {
    dateMarks.IntervalCount = n;
}

void TOVTimeChart::LanguageUpdate() {
    // One format per step unit, finest first, from the resource strings.
    for (int unit = 0; unit < int(TDateTimeStep::Count); ++unit)
        dateMarks.StepFormat[unit] = RSUtf8(StepFormats[unit]);
    plot->update();
    // The marks of the date axis speak the language: edit mode's image and the web page show them
    // too.
    ElementChanged(this);
    NotifyWebVisu(this);
}

void TOVTimeChart::Duplicate() {
    TOVTimeChart* copy = ElemCreate();
    if (!copy) return;
    if (section) section->ValueCopy(copy, this);
    copy->move(0, 0);
    ElementChanged(copy);
}

void TOVTimeChart::ShowCompileState() {
    // Nothing is shown while this element is attached.
    if (Attached) return;
    bool allUsable = false;
    bool allWarned = false;
    CurveStates(allUsable, allWarned);
    // Disabled, or every curve warned, shows inactive; every curve usable shows compiled; anything
    // else shows the error colour.
    if (Disabled || allWarned)
        SetFramePen(InactiveFrameColor);
    else if (allUsable)
        SetFramePen(CompiledFrameColor);
    else
        SetFramePen(ErrorFrameColor);
}
