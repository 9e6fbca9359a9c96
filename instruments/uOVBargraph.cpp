/*
 * Draws a bar graph of stepped cells and lets the user set it with the mouse. TOVBargraph keeps
 * the scale, the title, the min and max labels and an attached output element. TBargraph is a
 * child widget that holds the draw settings in Steps and the input mode; it paints the cells with
 * their glow and turns drags into a fraction. Received values pass SetValue, then UpdateDisplay
 * maps them through ValueToScale to a 0..1 position on the painter. A drag released inside goes
 * back through SendPosition, which maps with ScaleToValue and sends through the output element.
 * Layout flows from UpdateTitleLabel through UpdateMarks to PanelResize.
 */
#include "instruments/uOVBargraph.h"

#include "channels/uNumConvert.h"
#include "instruments/uElementHooks.h"
#include "instruments/uGraphicsHelper.h"
#include "instruments/uPaintedLabel.h"

#include <QMouseEvent>
#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr int StartWidth = 50;
constexpr int StartHeight = 100;
constexpr TColor StartFill = 0xA6A6A6;
constexpr int MarkMargin = 6;

} // namespace

// --- painter ---

TBargraph::TBargraph(TOVBargraph& bar) : QWidget(&bar), bar(bar) {
    // Tells Qt the paint covers the whole widget, so Qt skips erasing the background before each
    // paintEvent.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TBargraph::SetPosition(double x) {
    if (x == position) return;
    // The equality test comes before clamping. NaN, as from an empty scale range, is shown as 0,
    // and anything past the ends is held at 0 or 1.
    position = std::isnan(x) ? 0 : std::clamp(x, 0.0, 1.0);
    update();
    TOVElement::NotifyWebVisu(&bar);
}

void TBargraph::paintEvent(QPaintEvent* event) {
    ComputeArea();
    // The glow blends with what lies beside the bar, across from its first pixels.
    const QRect read = Steps.orientation == orVert ? QRect(acrossStart - 2, 0, 3, height())
                                                   : QRect(0, acrossStart - 2, width(), 3);
    canvas.Paint(*this, event->rect(), {read}, Steps.backColor, [this] { PaintSteps(); });
}

void TBargraph::ComputeArea() {
    const bool vertical = Steps.orientation == orVert;
    const int length = vertical ? height() : width();
    const int across = vertical ? width() : height();
    // Margins from a file may be anything; drawing keeps them within the bar.
    const int clearAlong = std::clamp(vertical ? Steps.clearanceY : Steps.clearanceX, 0, length);
    const int clearAcross = std::clamp(vertical ? Steps.clearanceX : Steps.clearanceY, 0, across);
    // Upright, clearanceY trims both ends of the height and clearanceX both sides of the width;
    // lying, the roles swap. A clearance over half the length leaves areaEnd below areaStart,
    // which PaintSteps treats as no room.
    areaStart = clearAlong;
    areaEnd = length - clearAlong;
    acrossStart = clearAcross;
    acrossEnd = across - clearAcross;
}

void TBargraph::PaintSteps() {
    const bool vertical = Steps.orientation == orVert;
    const int area = areaEnd - areaStart;
    // At least one step, and never more steps or a wider gap than the area has pixels.
    const int n = std::clamp(Steps.stepQty, 1, std::max(1, area));
    const int gap = std::clamp(Steps.stepClearance, 0, std::max(0, area));
    // Rounds to the nearest step: 10 steps at position 0.46 light 5.
    const int lit = int(std::clamp(std::nearbyint(n * position), 0.0, double(n)));
    // Example: area 100, 10 steps, gap 2 give room 82, stepSize 8 and rest 2. The first two steps
    // get 9 pixels and the rest 8, so the last ends exactly at areaEnd. A negative room draws
    // nothing.
    const int room = area - gap * (n - 1);
    stepSize = room / n;
    if (room < 0) return;
    int rest = room % n;
    std::vector<TStep> steps(std::size_t(n), TStep{0, 0});
    int at = areaStart;
    for (TStep& step : steps) {
        const int size = stepSize + (rest > 0 ? 1 : 0);
        if (rest > 0) --rest;
        // Ends are exclusive: a 9-pixel step from 0 ends at 9, and the next starts at 9 plus the
        // gap.
        step = {at, at + size};
        at += size + gap;
    }
    // Upright bars light from the bottom, so the dark steps come first from the top; lying bars
    // light from the left.
    if (vertical) {
        PaintGroup(steps.data(), n - lit, Steps.darkColor, Steps.effectB);
        PaintGroup(steps.data() + (n - lit), lit, Steps.lightColor, Steps.effectA);
    } else {
        PaintGroup(steps.data(), lit, Steps.lightColor, Steps.effectA);
        PaintGroup(steps.data() + lit, n - lit, Steps.darkColor, Steps.effectB);
    }
}

void TBargraph::PaintGroup(const TStep* steps, int count, TColor color, bool glow) {
    if (count <= 0) return;
    // The end glow blends with the scale background rather than with pixels read from the canvas.
    const TColor glow1 = BlendColor(color, Steps.backColor, 0.5);
    const TColor glow2 = BlendColor(color, Steps.backColor, 0.2);
    // Glow belongs to a group, so the lit and dark runs each get their own start and end glow in
    // their own colour.
    if (glow) StartGlow(steps[0].from, color);
    for (int i = 0; i < count; ++i) {
        const TStep& step = steps[i];
        if (Steps.orientation == orVert)
            canvas.FillRect(acrossStart, step.from, acrossEnd, step.to, color);
        else
            canvas.FillRect(step.from, acrossStart, step.to, acrossEnd, color);
        if (glow) StepGlow(step, color);
    }
    if (glow) EndGlow(steps[count - 1].to, glow1, glow2);
}

// Drawn as for an upright bar: c across (x), a along (y).
void TBargraph::StepGlow(const TStep& step, TColor color) {
    const int c1 = acrossStart;
    const int c2 = acrossEnd;
    const int a1 = step.from;
    const int a2 = step.to;
    // Two side rings: one pixel out at half strength, two pixels out at one fifth. Each pen is
    // blended once with a near-side pixel and then used on both sides.
    canvas.SetPen(Blend(color, c1 - 1, a1, 0.5));
    LineAC(c1 - 1, a1, c1 - 1, a2);
    LineAC(c2, a1, c2, a2);
    canvas.SetPen(Blend(color, c1 - 2, a1, 0.2));
    LineAC(c1 - 2, a1, c1 - 2, a2);
    LineAC(c2 + 1, a1, c2 + 1, a2);
    const int gap = std::max(Steps.stepClearance, 0);
    // Lines along the bar go only into the gap: one pixel on each side for any gap, a second for
    // gaps over 2. With gap 0 the steps touch and get none.
    if (gap > 0) {
        canvas.SetPen(Blend(color, c1, a1 - 1, 0.5));
        LineAC(c1, a1 - 1, c2, a1 - 1);
        canvas.SetPen(Blend(color, c1, a2, 0.5));
        LineAC(c1, a2, c2, a2);
        const TColor before = Blend(color, c1 - 1, a1 - 1, 0.2);
        SetPixelAC(c1 - 1, a1 - 1, before);
        SetPixelAC(c2, a1 - 1, before);
        const TColor after = Blend(color, c1 - 1, a2, 0.2);
        SetPixelAC(c1 - 1, a2, after);
        SetPixelAC(c2, a2, after);
    }
    if (gap > 2) {
        canvas.SetPen(Blend(color, c1, a1 - 2, 0.2));
        LineAC(c1, a1 - 2, c2, a1 - 2);
        canvas.SetPen(Blend(color, c1, a2 + 1, 0.2));
        LineAC(c1, a2 + 1, c2, a2 + 1);
    }
}

void TBargraph::StartGlow(int at, TColor color) {
    const int c1 = acrossStart;
    const int c2 = acrossEnd;
    // Two rows before the first step, each blended with what is already there, plus the two corner
    // pixels one step out.
    canvas.SetPen(Blend(color, c1, at - 1, 0.5));
    LineAC(c1, at - 1, c2, at - 1);
    canvas.SetPen(Blend(color, c1, at - 2, 0.2));
    LineAC(c1, at - 2, c2, at - 2);
    const TColor corner = Blend(color, c1 - 1, at - 1, 0.2);
    SetPixelAC(c1 - 1, at - 1, corner);
    SetPixelAC(c2, at - 1, corner);
}

void TBargraph::EndGlow(int at, TColor glow1, TColor glow2) {
    const int c1 = acrossStart;
    const int c2 = acrossEnd;
    // Two rows after the last step, at its exclusive end and one beyond, plus the corner pixels
    // beside the first row.
    canvas.SetPen(glow1);
    LineAC(c1, at, c2, at);
    canvas.SetPen(glow2);
    LineAC(c1, at + 1, c2, at + 1);
    SetPixelAC(c1 - 1, at, glow2);
    SetPixelAC(c2, at, glow2);
}

void TBargraph::LineAC(int c1, int a1, int c2, int a2) {
    // Lying bars swap the coordinates, so all glow code is written once, for the upright case.
    if (Steps.orientation == orVert)
        canvas.Line(c1, a1, c2, a2);
    else
        canvas.Line(a1, c1, a2, c2);
}

TColor TBargraph::PixelAC(int c, int a) const {
    return Steps.orientation == orVert ? canvas.Pixel(c, a, Steps.backColor)
                                       : canvas.Pixel(a, c, Steps.backColor);
}

void TBargraph::SetPixelAC(int c, int a, TColor color) {
    if (Steps.orientation == orVert)
        canvas.SetPixel(c, a, color);
    else
        canvas.SetPixel(a, c, color);
}

TColor TBargraph::Blend(TColor color, int c, int a, double f) const {
    return BlendColor(color, PixelAC(c, a), f);
}

double TBargraph::MousePosition(QPointF at) {
    ComputeArea();
    const double range = areaEnd - areaStart;
    // Upright bars count from the bottom: with areaStart 5, areaEnd 95 and y 50.3, p = (95 - 50) /
    // 90 = 0.5. The result is then rounded to whole steps: with 20 steps, 0.46 becomes 9 / 20 =
    // 0.45.
    double p = Steps.orientation == orVert ? (areaEnd - std::floor(at.y())) / range
                                           : (std::floor(at.x()) - areaStart) / range;
    // An empty area gives 0 / 0 = NaN; that skips the clamp and reaches SetPosition, which shows
    // it as 0. Over an empty area, any other pointer offset gives an infinity, clamped to 0 or 1.
    if (!std::isnan(p)) p = std::clamp(p, 0.0, 1.0);
    return std::nearbyint(p * Steps.stepQty) / Steps.stepQty;
}

bool TBargraph::Outside(QPointF at) const {
    // Only the across axis counts; past the ends along the bar, MousePosition clamps instead, so
    // the drag keeps working there.
    if (Steps.orientation == orVert) return at.x() < 0 || std::floor(at.x()) > width();
    return at.y() < 0 || std::floor(at.y()) > height();
}

void TBargraph::ReturnToValue() {
    // Shows the element's current value again, so a drag that strays outside stops previewing.
    SetPosition(bar.ValueToScale(bar.Value()));
}

void TBargraph::mousePressEvent(QMouseEvent* event) {
    // Input-only mode just displays, and no drag starts.
    if (Mode() == imIn) return;
    // Any other button cancels a drag in progress.
    if (event->button() != Qt::LeftButton) {
        dragging = false;
        return;
    }
    dragging = true;
    SetPosition(MousePosition(event->position()));
}

void TBargraph::mouseMoveEvent(QMouseEvent* event) {
    if (Mode() == imIn || !dragging) return;
    // While the pointer is outside, the bar shows the current value; coming back in resumes
    // following the pointer.
    if (Outside(event->position()))
        ReturnToValue();
    else
        SetPosition(MousePosition(event->position()));
}

void TBargraph::mouseReleaseEvent(QMouseEvent* event) {
    if (Mode() == imIn || !dragging) return;
    dragging = false;
    // Releasing outside cancels, and nothing is sent.
    if (Outside(event->position())) {
        ReturnToValue();
        return;
    }
    SetPosition(MousePosition(event->position()));
    // Only a release inside sends, using the step-rounded position.
    bar.SendPosition(position);
}

// --- bar graph ---

TOVBargraph::TOVBargraph(QWidget* owner) : TOVAnimElement(owner) {
    ElementType = etBargraph;
    InternalName = "OVBarGraph";
    SourceKind = skNumber;
    Section = section;
    // The attached element carries the out source; the bar takes numbers in through its own
    // source.
    outputElement = new TOVElement(this);
    outputElement->MakeAttached("OVBarGraphOut");
    outputElement->SourceKind = skOutput;
    SetFrameBrush(StartFill);
    resize(StartWidth, StartHeight);
    // The painter is created before the labels, so they lie above it.
    painter = new TBargraph(*this);
    titleLabel = new TPaintedLabel(this, Qt::AlignLeft | Qt::AlignVCenter);
    titleLabel->setGeometry(8, 8, StartWidth - 16, StartHeight - 16);
    titleLabel->SetCaption("name");
    titleLabel->hide();
    minLabel = new TPaintedLabel(this, Qt::AlignLeft | Qt::AlignVCenter);
    maxLabel = new TPaintedLabel(this, Qt::AlignRight | Qt::AlignVCenter);
    minLabel->hide();
    maxLabel->hide();
    PanelResize();
    MakeEditImage();
    RefreshFlag = true;
    UpdateTitleLabel();
}

TOVBargraph::~TOVBargraph() {
    // No receive thread may reach SetValue once the painter that holds the mode goes.
    Unregister();
}

TOVBargraph* TOVBargraph::ElemCreate() {
    return CreateOnCurrentSheet<TOVBargraph>();
}

void TOVBargraph::DefineRecord() {
    using B = TOVBargraph;
    section = &TFLSet::Create("OVBarGraph", &B::ElemCreate);
    DeclareDisabled();
    DeclareName();
    TFLEString::Create("inSource", &B::GetInSource, &B::SetInSource);
    TFLEString::Create("outSource", &B::GetOutSource, &B::SetOutSource);
    TFLEString::Create("unit", &B::GetUnit, &B::SetUnit);
    TFLEBool::Create("showName", &B::GetShowName, &B::SetShowName);
    TFLEBool::Create("showSource", &B::GetShowSource, &B::SetShowSource);
    TFLEBool::Create("showUnit", &B::GetShowUnit, &B::SetShowUnit);
    TFLEEnum::Create("mode", &B::GetMode, &B::SetMode, InOutModeWords());
    TFLEEnum::Create("orientation", &B::GetOrientation, &B::SetOrientation, OrientationWords());
    TFLEBool::Create("showMarks", &B::GetShowMarks, &B::SetShowMarks);
    DeclarePosition();
    DeclareSize();
    TFLEReal::Create("minScale", &B::GetMinScale, &B::SetMinScale);
    TFLEReal::Create("maxScale", &B::GetMaxScale, &B::SetMaxScale);
    TFLEInteger::Create("stepQty", &B::GetStepQty, &B::SetStepQty);
    TFLEInteger::Create("stepClearance", &B::GetStepClearance, &B::SetStepClearance);
    TFLEIntXY::Create("clearance", &B::GetClearanceX, &B::SetClearanceX, &B::GetClearanceY,
                      &B::SetClearanceY);
    TFLEBool::Create("effectA", &B::GetEffectA, &B::SetEffectA);
    TFLEBool::Create("effectB", &B::GetEffectB, &B::SetEffectB);
    DeclareBckGndColor();
    TFLEColor::Create("scaleBckGndColor", &B::GetScaleBckGndColor, &B::SetScaleBckGndColor);
    TFLEColor::Create("lightColor", &B::GetLightColor, &B::SetLightColor);
    TFLEColor::Create("darkColor", &B::GetDarkColor, &B::SetDarkColor);
    DeclareFrameColor();
    DeclareFrameWidth();
    DeclareShowAnim();
}

void TOVBargraph::SetValue(double x) {
    // Output-only mode drops received values, so the bar shows only what the user last sent.
    if (painter->Mode() == imOut) return;
    TOVElement::SetValue(x);
}

void TOVBargraph::UpdateDisplay() {
    TOVElement::UpdateDisplay();
    // A non-numeric value leaves the bar where it was.
    if (!ValueIsNumber()) return;
    painter->SetPosition(ValueToScale(Value()));
    NotifyWebVisu(this);
}

void TOVBargraph::ResetValue() {
    // The last value sent goes too, whatever the mode.
    TOVElement::SetValue(0.0);
    UpdateDisplay();
}

void TOVBargraph::UpdateTitle() {
    UpdateTitleLabel();
}

void TOVBargraph::SourceChanged() {
    UpdateTitleLabel();
}

void TOVBargraph::Duplicate() {
    TOVBargraph* copy = ElemCreate();
    if (!copy) return;
    if (section) section->ValueCopy(copy, this);
    copy->move(0, 0);
    ElementChanged(copy);
}

void TOVBargraph::ShowCompileState() {
    SetFramePen(InOutCompileColor(GetMode(), *this, *outputElement));
}

double TOVBargraph::ValueToScale(double x) const {
    // Maps minScale..maxScale to 0..1: on 0..200, 50 gives 0.25. Values outside the range give
    // fractions outside, which SetPosition clamps. Equal ends divide by zero, which SetPosition
    // shows as 0 or 1.
    return (x - minScale) / (maxScale - minScale);
}

double TOVBargraph::ScaleToValue(double p) const {
    // The inverse of ValueToScale: 0.25 on 0..200 gives 50.
    return minScale + p * (maxScale - minScale);
}

void TOVBargraph::SendPosition(double p) {
    const double value = ScaleToValue(p);
    // The bar returns here after a drag outside, in every mode.
    TOVElement::SetValue(value);
    SendThroughOutput(*this, *outputElement, value);
}

void TOVBargraph::UpdateTitleLabel() {
    // The caption is the name alone, " =source" alone, or both, as in "Tank =Level". titleHeight
    // is one text line of the label's font, or 0 while the title is hidden.
    if (showName || showSource) {
        std::string text;
        if (showName) text += GetName();
        if (showSource) text += " =" + GetSource();
        titleLabel->SetCaption(text);
        titleHeight = GetTextHeight(titleLabel->Font());
        titleLabel->show();
    } else {
        titleHeight = 0;
        titleLabel->hide();
    }
    // The marks come first; PanelResize then lays out the bar from titleHeight and the mark sizes
    // and places the marks again against the new bar.
    UpdateMarks();
    PanelResize();
}

void TOVBargraph::UpdateMarks() {
    std::string minText = FloatToStrUser(minScale);
    std::string maxText = FloatToStrUser(maxScale);
    // The unit follows the number directly, with no space.
    if (showUnit) {
        minText += unit;
        maxText += unit;
    }
    minLabel->SetCaption(minText);
    maxLabel->SetCaption(maxText);
    const int minWidth = GetTextWidth(minText, minLabel->Font());
    const int maxWidth = GetTextWidth(maxText, maxLabel->Font());
    const int minHeight = GetTextHeight(minLabel->Font());
    const int maxHeight = GetTextHeight(maxLabel->Font());
    minLabel->resize(minWidth, minHeight);
    maxLabel->resize(maxWidth, maxHeight);
    // markWidth and markHeight are computed even while the marks are hidden, so SetShowMarks knows
    // how much to add or remove. The column and row sizes used in layout are 0 while hidden.
    markWidth = std::max(minWidth, maxWidth) + MarkMargin;
    markHeight = minHeight;
    markColumnWidth = showMarks ? markWidth : 0;
    markRowHeight = showMarks ? markHeight : 0;
    if (!showMarks) {
        minLabel->hide();
        maxLabel->hide();
        return;
    }
    minLabel->show();
    const int f = LayoutFrameWidth();
    const int cx = std::clamp(painter->Steps.clearanceX, 0, MaxCoordinate);
    const int cy = std::clamp(painter->Steps.clearanceY, 0, MaxCoordinate);
    // Upright, both labels sit in the column right of the bar: min at the bottom, max at the top.
    // Max is hidden when the bar cannot hold two label heights plus 2: height 100, clearance 5 and
    // labels 13 high give 100 - 10 - 26 - 2 = 62, so it stays.
    if (GetOrientation() == orVert) {
        const int left = painter->width() + f + 2;
        minLabel->move(left, height() - f - cy - maxHeight + 4);
        maxLabel->move(left, painter->y() + cy - 4);
        maxLabel->setVisible(painter->height() - 2 * cy - 2 * minHeight - 2 >= 0);
    } else {
        const int top = painter->y() + painter->height();
        minLabel->move(f + cx, top);
        maxLabel->move(width() - f - cx - maxWidth, top);
        maxLabel->setVisible(width() - 2 * cx - 2 * f - minWidth - maxWidth - 4 >= 0);
    }
}

void TOVBargraph::PanelResize() {
    const int f = LayoutFrameWidth();
    const int w = width();
    const int h = height();
    // A shown title pushes the bar down by its height plus 5. Example: 50 x 100, frame 2, no title
    // and no marks place a 46 x 96 bar at (2, 2).
    const int top = titleHeight != 0 ? f + titleHeight + 5 : f;
    titleLabel->setGeometry(f + 6, f + 3, std::max(w - 2 * f - 6, 0), titleHeight);
    int barWidth = w - 2 * f;
    int barHeight = h - top - f;
    if (GetOrientation() == orVert)
        barWidth -= markColumnWidth;
    else
        barHeight -= markRowHeight;
    painter->setGeometry(f, top, std::max(barWidth, 0), std::max(barHeight, 0));
    // The labels are placed against the bar's new geometry, so this must follow setGeometry.
    UpdateMarks();
}

void TOVBargraph::TitleChanged(bool shownBefore) {
    const bool shown = showName || showSource;
    const int line = GetTextHeight(titleLabel->Font());
    // The instrument grows or shrinks by one text line as the title appears or goes, so the bar
    // keeps its size.
    if (shown && !shownBefore) SetHeight(height() + line);
    if (!shown && shownBefore) SetHeight(height() - line);
    UpdateTitleLabel();
    ElementChanged(this);
}

void TOVBargraph::RepaintBar() {
    painter->update();
    ElementChanged(this);
}

const std::string& TOVBargraph::GetOutSource() const {
    return outputElement->GetSource();
}

void TOVBargraph::SetOutSource(const std::string& s) {
    outputElement->SetSource(s);
    SourceChanged();
    ElementChanged(this);
}

void TOVBargraph::SetUnit(const std::string& s) {
    unit = CutChars(s, MaxUnitLength);
    UpdateTitleLabel();
    ElementChanged(this);
}

void TOVBargraph::SetShowName(bool on) {
    // An unchanged value returns early, so the height isn't adjusted twice.
    if (on == showName) return;
    const bool before = showName || showSource;
    showName = on;
    TitleChanged(before);
}

void TOVBargraph::SetShowSource(bool on) {
    if (on == showSource) return;
    const bool before = showName || showSource;
    showSource = on;
    TitleChanged(before);
}

void TOVBargraph::SetShowUnit(bool on) {
    showUnit = on;
    UpdateTitleLabel();
    ElementChanged(this);
}

void TOVBargraph::SetMode(std::int32_t m) {
    // The mode is stored in the painter, which checks it on every mouse event.
    painter->SetMode(std::clamp(m, std::int32_t(imIn), std::int32_t(imInOut)));
}

void TOVBargraph::SetOrientation(std::int32_t o) {
    // Any value other than orHorz means upright.
    o = o == orHorz ? orHorz : orVert;
    if (o == GetOrientation()) return;
    const int f = LayoutFrameWidth();
    const int barWidth = painter->width();
    const int barHeight = painter->height();
    painter->Steps.orientation = o;
    // The bar's length and thickness swap, and the mark column becomes a row and back. An upright
    // 46 x 96 bar in frame 2, with no title and 13-pixel marks, becomes 100 wide and 4 + 46 + 13 =
    // 63 high.
    if (o == orHorz) {
        SetWidth(2 * f + barHeight);
        SetHeight(2 * f + titleHeight + barWidth + markRowHeight);
    } else {
        SetWidth(2 * f + barHeight + markColumnWidth);
        SetHeight(2 * f + titleHeight + barWidth);
    }
    UpdateTitleLabel();
    PanelResize();
    RepaintBar();
}

void TOVBargraph::SetShowMarks(bool on) {
    if (on == showMarks) return;
    showMarks = on;
    // Adds or removes the labels' size on the side where they sit: a column's width upright, a
    // row's height lying.
    const int sign = on ? 1 : -1;
    if (GetOrientation() == orVert)
        SetWidth(width() + sign * markWidth);
    else
        SetHeight(height() + sign * markHeight);
    UpdateTitleLabel();
    ElementChanged(this);
}

void TOVBargraph::SetMinScale(double x) {
    minScale = x;
    // The mark texts change width with the scale, so the marks and the layout are redone before
    // the repaint.
    UpdateMarks();
    PanelResize();
    RepaintBar();
}

void TOVBargraph::SetMaxScale(double x) {
    maxScale = x;
    UpdateMarks();
    PanelResize();
    RepaintBar();
}

void TOVBargraph::SetStepQty(std::int32_t n) {
    // The painter reads Steps at paint time, so this setter and the ones below only store and
    // repaint.
    painter->Steps.stepQty = n;
    RepaintBar();
}

void TOVBargraph::SetStepClearance(std::int32_t n) {
    painter->Steps.stepClearance = n;
    RepaintBar();
}

void TOVBargraph::SetClearanceX(std::int32_t n) {
    painter->Steps.clearanceX = n;
    RepaintBar();
}

void TOVBargraph::SetClearanceY(std::int32_t n) {
    painter->Steps.clearanceY = n;
    RepaintBar();
}

void TOVBargraph::SetEffectA(bool on) {
    painter->Steps.effectA = on;
    RepaintBar();
}

void TOVBargraph::SetEffectB(bool on) {
    painter->Steps.effectB = on;
    RepaintBar();
}

void TOVBargraph::SetScaleBckGndColor(TColor c) {
    painter->Steps.backColor = c;
    RepaintBar();
}

void TOVBargraph::SetLightColor(TColor c) {
    painter->Steps.lightColor = c;
    RepaintBar();
}

void TOVBargraph::SetDarkColor(TColor c) {
    painter->Steps.darkColor = c;
    RepaintBar();
}

void TOVBargraph::resizeEvent(QResizeEvent*) {
    // Any resize lays out the title, bar and marks again.
    PanelResize();
}
