/*
 * Shows a number on a linear scale with a needle and, depending on the mode, lets the user drag a
 * knob whose position is sent out as a second value. TOVAnalogDisp holds the range, titles,
 * numbers and scale labels, and converts values to shares of the scale (0 at the start, 1 at the
 * end). Its child TAnalogDisp keeps the needle and knob as shares, paints them, and turns mouse
 * positions back into shares. UpdateLabels runs before PanelResize, and the option setters record
 * the painter's size first so the scale keeps it.
 */
#include "instruments/uOVAnalogDisp.h"

#include "channels/uNumConvert.h"
#include "instruments/uElementHooks.h"
#include "instruments/uGraphicsHelper.h"
#include "instruments/uPaintedLabel.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

// Size and frame fill that a new gauge starts with in its constructor.
constexpr int StartWidth = 200;
constexpr int StartHeight = 40;
constexpr TColor StartFill = 0xF0F0F0;

// The knob's columns from its left edge, lit from the left.
constexpr TColor KnobLeft2 = 0xC3C3C3;
constexpr TColor KnobLeft1 = 0xB4B4B4;
constexpr TColor KnobBody = 0xA4A4A4;
constexpr TColor KnobRight1 = 0x8C8C8C;
constexpr TColor KnobRight2 = 0x818181;
constexpr TColor KnobGrip = 0x606060;

// A pen width from a stored thickness: rounded, NaN and negatives 0, at most the painter's size.
int PenWidth(double thickness, int limit) {
    if (!(thickness > 0)) return 0;
    if (thickness > limit) return limit;
    // nearbyint follows the current rounding mode, which by default rounds to the nearest even
    // number: 2.5 gives 2 and 3.5 gives 4.
    return int(std::nearbyint(thickness));
}

int Divisions(std::int32_t n) {
    // Negative counts become 0, which leaves only the end mark. Counts above MaxDivisions are cut
    // down to it.
    return std::clamp(n, 0, TAnalogDisp::MaxDivisions);
}

// The pixel offset of share p along len pixels; p lies within 0..1.
int Offset(int len, double p) {
    return int(std::nearbyint(len * p));
}

double Share(double x) {
    // A NaN would pass through std::clamp unchanged, so it is mapped to the scale start first.
    // Otherwise 1.7 becomes 1 and -0.2 becomes 0.
    if (std::isnan(x)) return 0;
    return std::clamp(x, 0.0, 1.0);
}

} // namespace

// --- painter ---

TAnalogDisp::TAnalogDisp(TOVAnalogDisp& gauge) : QWidget(&gauge), gauge(gauge) {
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TAnalogDisp::SetNeedlePos(double x) {
    // The raw value is compared with the stored share, so an out-of-range value repeated (say 1.5)
    // is clamped and repainted again each time. Only an exact repeat is skipped.
    if (x == needlePos) return;
    needlePos = Share(x);
    update();
}

void TAnalogDisp::SetSliderPos(double x) {
    if (x == sliderPos) return;
    sliderPos = Share(x);
    update();
    // Knob moves are announced to the web view here. Needle moves are announced by the gauge's
    // UpdateDisplay.
    TOVElement::NotifyWebVisu(&gauge);
}

void TAnalogDisp::paintEvent(QPaintEvent* event) {
    // The needle's middle line blends with the marks under the scale's middle.
    const QRect read =
        Scale.orientation == orVert ? QRect(width() / 2, 0, 1, height()) : QRect(0, height() / 2, width(), 1);
    canvas.Paint(*this, event->rect(), {read}, Scale.backColor, [this] {
        if (Scale.orientation == orVert)
            PaintVert();
        else
            PaintHorz();
    });
}

void TAnalogDisp::PaintHorz() {
    const int w = canvas.Width();
    const int h = canvas.Height();
    // Marks run from one eighth to seven eighths of the width. PanelResize stores the same span in
    // ScaleStart and ScaleEnd, so the mouse mapping matches the painting. With w = 200: x0 = 25,
    // x1 = 175 and len = 150.
    const int x0 = w / 8;
    const int x1 = w * 7 / 8;
    const int len = x1 - x0;
    const int n = Divisions(Scale.spacing);
    const int s = Divisions(Scale.subspacing);
    const int limit = std::max(w, h);
    const int thick = PenWidth(Scale.thickness, limit);
    const int subThick = PenWidth(Scale.subThickness, limit);

    canvas.SetPen(Scale.scaleColor, thick);
    // Each division draws its major mark with the thick pen, then switches to the thin pen for its
    // s - 1 minor marks, then switches back. The 64-bit products keep i * len from overflowing.
    for (int i = 0; i < n; ++i) {
        const int x = x0 + int(std::int64_t(i) * len / n);
        canvas.Line(x, 4, x, h - 4);
        canvas.SetPen(Scale.scaleColor, subThick);
        int last = x;
        for (int j = 1; j < s; ++j) {
            // Minor offsets are cut toward zero in three divisions. With len = 150, n = 5 and s =
            // 4 they fall 7, 15 and 22 pixels after the major mark. When divisions are crowded, a
            // minor mark can land on the previous one or on the major mark itself, and that repeat
            // is skipped.
            const int minor = x + int(std::int64_t(j) * len / n / s);
            if (minor == last) continue;
            canvas.Line(minor, 6, minor, h - 6);
            last = minor;
        }
        canvas.SetPen(Scale.scaleColor, thick);
    }
    // The end mark is drawn on its own, so with n = 0 it is the only mark.
    canvas.Line(x1, 4, x1, h - 4);

    if (Scale.mode == imIn || Scale.mode == imInOut) {
        // The needle is painted after the marks so its middle line can read the mark colour below.
        // k = (thick + 2) / 2 columns are filled on each side: thick 0 or 1 gives a 3-pixel
        // needle, thick 4 gives 7. The centre column gets only 4-pixel stubs at the top and bottom
        // in full needle colour.
        const int e = x0 + Offset(len, needlePos);
        const int k = (thick + 2) / 2;
        canvas.SetPen(Scale.needleColor);
        for (int c = e - k; c < e; ++c)
            canvas.Line(c, 0, c, h);
        for (int c = e + 1; c <= e + k; ++c)
            canvas.Line(c, 0, c, h);
        canvas.Line(e, 0, e, 4);
        canvas.Line(e, h, e, h - 4);
        // A lighter middle line lets the marks show through the needle.
        canvas.SetPen(BlendColor(Scale.needleColor, canvas.Pixel(e, h / 2, Scale.backColor), 0.4));
        canvas.Line(e, 4, e, h - 3);
    }
    if (Scale.mode == imOut || Scale.mode == imInOut) {
        // The knob is painted last, so it covers the needle in in-out mode. It is nine columns
        // from x - 4 to x + 4, shaded lighter on the left, with a dark grip line in the middle and
        // two single pixels capping the grip's ends.
        const int x = x0 + Offset(len, sliderPos);
        const TColor columns[] = {KnobLeft2, KnobLeft1, KnobBody,   KnobBody,  KnobBody,
                                  KnobBody,  KnobBody,  KnobRight1, KnobRight2};
        for (int c = 0; c < 9; ++c) {
            canvas.SetPen(columns[c]);
            canvas.Line(x - 4 + c, 1, x - 4 + c, h - 1);
        }
        canvas.SetPen(KnobGrip);
        canvas.Line(x, 4, x, h - 4);
        canvas.SetPixel(x, 3, KnobRight1);
        canvas.SetPixel(x, h - 4, KnobRight1);
    }
}

void TAnalogDisp::PaintVert() {
    const int w = canvas.Width();
    const int h = canvas.Height();
    // Unlike PaintHorz, this reads ScaleStart and ScaleEnd, which PanelResize sets from this
    // widget's height. Share 0 lies at the bottom row y1, and shares grow upward.
    const int y0 = ScaleStart;
    const int y1 = ScaleEnd;
    const int len = y1 - y0;
    const int n = Divisions(Scale.spacing);
    const int s = Divisions(Scale.subspacing);
    const int limit = std::max(w, h);
    const int thick = PenWidth(Scale.thickness, limit);
    const int subThick = PenWidth(Scale.subThickness, limit);

    canvas.SetPen(Scale.scaleColor, thick);
    for (int i = 0; i < n; ++i) {
        const int y = y0 + int(std::int64_t(i) * len / n);
        canvas.Line(4, y, w - 4, y);
        canvas.SetPen(Scale.scaleColor, subThick);
        int last = y;
        for (int j = 1; j < s; ++j) {
            const int minor = y + int(std::int64_t(j) * len / n / s);
            if (minor == last) continue;
            canvas.Line(6, minor, w - 6, minor);
            last = minor;
        }
        canvas.SetPen(Scale.scaleColor, thick);
    }
    canvas.Line(4, y1, w - 4, y1);

    if (Scale.mode == imIn || Scale.mode == imInOut) {
        // Counted up from y1: share 0.25 on len = 120 puts the needle 30 rows above the bottom
        // mark.
        const int e = y1 - Offset(len, needlePos);
        const int k = (thick + 2) / 2;
        canvas.SetPen(Scale.needleColor);
        for (int r = e - k; r < e; ++r)
            canvas.Line(0, r, w, r);
        for (int r = e + 1; r <= e + k; ++r)
            canvas.Line(0, r, w, r);
        canvas.Line(0, e, 4, e);
        canvas.Line(w, e, w - 4, e);
        canvas.SetPen(BlendColor(Scale.needleColor, canvas.Pixel(w / 2, e, Scale.backColor), 0.4));
        canvas.Line(4, e, w - 3, e);
    }
    if (Scale.mode == imOut || Scale.mode == imInOut) {
        const int y = y1 - Offset(len, sliderPos);
        const TColor rows[] = {KnobLeft2, KnobLeft1, KnobBody,   KnobBody,  KnobBody,
                               KnobBody,  KnobBody,  KnobRight1, KnobRight2};
        for (int r = 0; r < 9; ++r) {
            canvas.SetPen(rows[r]);
            canvas.Line(1, y - 4 + r, w - 1, y - 4 + r);
        }
        canvas.SetPen(KnobGrip);
        canvas.Line(4, y, w - 4, y);
        canvas.SetPixel(3, y, KnobRight1);
        canvas.SetPixel(w - 4, y, KnobRight1);
    }
}

double TAnalogDisp::MousePosition(QPointF at) const {
    // Maps a pointer to a share the same way the knob is placed, on whole pixels: a vertical scale
    // counts up from ScaleEnd, a horizontal one counts right from ScaleStart. A zero range gives
    // infinity, which is clamped to 0 or 1, or NaN exactly at the start.
    const double range = ScaleEnd - ScaleStart;
    double p = Scale.orientation == orVert ? (ScaleEnd - std::floor(at.y())) / range
                                           : (std::floor(at.x()) - ScaleStart) / range;
    // After clamping, the share is snapped to sliderSteps steps. With 10 steps, a share of 0.437
    // becomes round(4.37) / 10 = 0.4.
    if (!std::isnan(p)) p = std::clamp(p, 0.0, 1.0);
    // With no steps every position is NaN, which the knob takes as the scale start.
    return std::nearbyint(p * Scale.sliderSteps) / Scale.sliderSteps;
}

bool TAnalogDisp::Outside(QPointF at) const {
    // Only the crosswise axis counts here; along the scale, a pointer past either end is clamped
    // instead. Because of floor, a pointer up to one pixel past the far edge still counts as
    // inside.
    if (Scale.orientation == orVert) return at.x() < 0 || std::floor(at.x()) > width();
    return at.y() < 0 || std::floor(at.y()) > height();
}

void TAnalogDisp::ReturnToSent() {
    // Puts the knob back at the output element's current value, turned into a share.
    SetSliderPos(gauge.ValueToScale(gauge.OutputElement().Value()));
}

void TAnalogDisp::mousePressEvent(QMouseEvent* event) {
    // In pure input mode the scale takes no mouse input. Any button other than the left cancels a
    // drag without sending, while a left press jumps the knob to the pointer at once.
    if (Scale.mode == imIn) return;
    if (event->button() != Qt::LeftButton) {
        dragging = false;
    } else {
        dragging = true;
        SetSliderPos(MousePosition(event->position()));
    }
    gauge.ShowSliderValue();
}

void TAnalogDisp::mouseMoveEvent(QMouseEvent* event) {
    if (Scale.mode == imIn) return;
    if (dragging) {
        // Leaving the scale crosswise while dragging shows the output's value again. The drag
        // stays live, so coming back moves the knob to the pointer once more.
        if (Outside(event->position()))
            ReturnToSent();
        else
            SetSliderPos(MousePosition(event->position()));
    }
    gauge.ShowSliderValue();
}

void TAnalogDisp::mouseReleaseEvent(QMouseEvent* event) {
    if (Scale.mode == imIn) return;
    if (dragging) {
        dragging = false;
        // Only a release inside the scale sends a value. A release outside ends the drag and
        // restores the knob, and nothing is sent.
        if (Outside(event->position())) {
            ReturnToSent();
        } else {
            SetSliderPos(MousePosition(event->position()));
            gauge.SendPosition(sliderPos);
        }
    }
    // Every mouse event handled here refreshes the output number from the knob.
    gauge.ShowSliderValue();
}

// --- gauge ---

TOVAnalogDisp::TOVAnalogDisp(QWidget* owner) : TOVAnimElement(owner) {
    ElementType = etAnalogDisp;
    InternalName = "OVAnalogDisp";
    SourceKind = skNumber;
    Section = section;
    resize(StartWidth, StartHeight);
    SetFrameBrush(StartFill);
    // A second element attached to the gauge carries the output side: its own name, source and
    // value, used by the knob and the out title.
    outputElement = new TOVElement(this);
    outputElement->MakeAttached("OVAnalogOut");
    outputElement->SourceKind = skOutput;
    painter = new TAnalogDisp(*this);
    inTitle = new TPaintedLabel(this, Qt::AlignLeft | Qt::AlignVCenter);
    outTitle = new TPaintedLabel(this, Qt::AlignLeft | Qt::AlignVCenter);
    inValue = new TPaintedLabel(this, Qt::AlignRight | Qt::AlignVCenter);
    outValue = new TPaintedLabel(this, Qt::AlignRight | Qt::AlignVCenter);
    // The labels start hidden in a placeholder box; UpdateLabels decides which of them show, and
    // PanelResize places them.
    for (TPaintedLabel* label : {inTitle, outTitle, inValue, outValue}) {
        label->setGeometry(8, 8, StartWidth - 16, StartHeight - 16);
        label->hide();
    }
    inValue->SetCaption("0");
    outValue->SetCaption("0");
    scaleLabels.resize(1);
    MakeEditImage();
    RefreshFlag = true;
    RebuildScaleLabels();
    UpdateLabels();
    PanelResize();
}

TOVAnalogDisp* TOVAnalogDisp::ElemCreate() {
    return CreateOnCurrentSheet<TOVAnalogDisp>();
}

void TOVAnalogDisp::DefineRecord() {
    using G = TOVAnalogDisp;
    // The constructor copies section into Section, so this has to run before the first gauge is
    // built. Each key is paired with a getter and a setter of this class.
    section = &TFLSet::Create("OVANALOGDISP", &G::ElemCreate);
    DeclareDisabled();
    DeclareName();
    TFLEString::Create("outDenom", &G::GetOutDenom, &G::SetOutDenom);
    DeclareSource();
    TFLEString::Create("outSource", &G::GetOutSource, &G::SetOutSource);
    TFLEString::Create("unit", &G::GetUnit, &G::SetUnit);
    TFLEBool::Create("showName", &G::GetShowName, &G::SetShowName);
    TFLEBool::Create("showOutName", &G::GetShowOutName, &G::SetShowOutName);
    TFLEBool::Create("showSource", &G::GetShowSource, &G::SetShowSource);
    TFLEBool::Create("showOutSource", &G::GetShowOutSource, &G::SetShowOutSource);
    TFLEBool::Create("showUnit", &G::GetShowUnit, &G::SetShowUnit);
    TFLEEnum::Create("mode", &G::GetMode, &G::SetMode, InOutModeWords());
    TFLEEnum::Create("orientation", &G::GetOrientation, &G::SetOrientation, OrientationWords());
    TFLEBool::Create("showNumeric", &G::GetShowNumeric, &G::SetShowNumeric);
    TFLEBool::Create("scaleLabeling", &G::GetScaleLabeling, &G::SetScaleLabeling);
    DeclarePosition();
    DeclareSize();
    TFLEInteger::Create("decimal", &G::GetDecimal, &G::SetDecimal);
    TFLEBool::Create("fixedDecimal", &G::GetFixedDecimal, &G::SetFixedDecimal);
    TFLEReal::Create("minScale", &G::GetMinScale, &G::SetMinScale);
    TFLEReal::Create("maxScale", &G::GetMaxScale, &G::SetMaxScale);
    TFLEInteger::Create("spacing", &G::GetSpacing, &G::SetSpacing);
    TFLEInteger::Create("subspacing", &G::GetSubspacing, &G::SetSubspacing);
    TFLEReal::Create("thickness", &G::GetThickness, &G::SetThickness);
    TFLEReal::Create("subThickness", &G::GetSubThickness, &G::SetSubThickness);
    TFLEInteger::Create("slideSpacing", &G::GetSlideSpacing, &G::SetSlideSpacing);
    TFLEFont::Create("font", &G::GetFont, &G::SetFont);
    DeclareBckGndColor();
    TFLEColor::Create("scaleBckGndColor", &G::GetScaleBckGndColor, &G::SetScaleBckGndColor);
    TFLEColor::Create("needleColor", &G::GetNeedleColor, &G::SetNeedleColor);
    TFLEColor::Create("scaleColor", &G::GetScaleColor, &G::SetScaleColor);
    DeclareFrameColor();
    DeclareFrameWidth();
    DeclareShowAnim();
}

void TOVAnalogDisp::UpdateDisplay() {
    TOVElement::UpdateDisplay();
    // A value that is not a number leaves the needle and the number as they were.
    if (!ValueIsNumber()) return;
    // ValueToScale may return any real number; SetNeedlePos clamps it to the scale.
    painter->SetNeedlePos(ValueToScale(Value()));
    if (showNumeric) UpdateInValue();
    NotifyWebVisu(this);
}

void TOVAnalogDisp::ResetValue() {
    SetValue(0.0);
    UpdateDisplay();
}

void TOVAnalogDisp::UpdateTitle() {
    UpdateLabels();
    PanelResize();
}

void TOVAnalogDisp::SourceChanged() {
    UpdateLabels();
    PanelResize();
}

void TOVAnalogDisp::Duplicate() {
    TOVAnalogDisp* copy = ElemCreate();
    if (!copy) return;
    // The section's declared properties are copied onto the new gauge, which is then moved to its
    // parent's top-left corner.
    if (section) section->ValueCopy(copy, this);
    copy->move(0, 0);
    ElementChanged(copy);
}

void TOVAnalogDisp::ShowCompileState() {
    SetFramePen(InOutCompileColor(GetMode(), *this, *outputElement));
}

double TOVAnalogDisp::ValueToScale(double x) const {
    // With minScale 0 and maxScale 200, a value of 50 gives 0.25. Equal limits divide by zero: a
    // value above gives +inf, one below gives -inf and one equal gives NaN, which Share turns into
    // 1, 0 and 0.
    return (x - minScale) / (maxScale - minScale);
}

double TOVAnalogDisp::ScaleToValue(double p) const {
    // Inverse of ValueToScale: share 0.4 on 0..200 gives 80.
    return minScale + p * (maxScale - minScale);
}

void TOVAnalogDisp::SendPosition(double p) {
    const double value = ScaleToValue(p);
    // The value is stored on the output element before it is sent, so ReturnToSent later brings
    // the knob back to it.
    outputElement->SetValue(value);
    SendThroughOutput(*this, *outputElement, value);
}

void TOVAnalogDisp::ShowSliderValue() {
    if (showNumeric) outValue->SetCaption(NumberText(ScaleToValue(painter->SliderPos())));
}

std::string TOVAnalogDisp::ScaleText(double x) const {
    return ToUserSeparator(FormatDecimals(FloatToStrUser(x), decimal, fixedDecimal));
}

std::string TOVAnalogDisp::NumberText(double x) const {
    std::string text = ScaleText(x);
    // The unit follows the digits with no space between them.
    if (showUnit && !unit.empty()) text += unit;
    return text;
}

void TOVAnalogDisp::UpdateTitles() {
    const std::int32_t mode = GetMode();
    std::string in;
    if (mode != imOut) {
        if (showName) in += GetName();
        // The unit goes into the title only when no number is shown; otherwise NumberText puts it
        // after the number.
        if (showUnit && !unit.empty() && !showNumeric) in += " in " + unit;
        if (showSource) in += "=" + GetSource();
        // A trailing = joins the title to its number, which PanelResize places right after the
        // title text.
        if (showNumeric && (showName || showSource)) in += "=";
    }
    inTitle->SetCaption(in);
    std::string out;
    if (mode != imIn) {
        if (showOutName) out += outputElement->GetName();
        if (showUnit && !unit.empty() && !showNumeric) out += " in " + unit;
        if (showOutSource) out += ">>" + outputElement->GetSource();
        if (showNumeric && (showOutName || showOutSource)) out += "=";
    }
    outTitle->SetCaption(out);
}

void TOVAnalogDisp::UpdateInValue() {
    if (showNumeric && GetMode() != imOut) inValue->SetCaption(NumberText(Value()));
}

void TOVAnalogDisp::UpdateOutValue() {
    if (showNumeric && GetMode() != imIn) outValue->SetCaption(NumberText(outputElement->Value()));
}

void TOVAnalogDisp::UpdateLabels() {
    UpdateInValue();
    UpdateOutValue();
    UpdateTitles();
    labelHeight = GetTextHeight(inTitle->Font());
    const std::int32_t mode = GetMode();
    // In input-only mode the unit alone is enough to show the in title, and in output-only mode it
    // shows the out title. In in-out mode it counts only for the in title, so a unit on its own
    // never adds a second line.
    const bool inSide = showName || showUnit || showSource || showNumeric;
    bool inShown = false;
    bool outShown = false;
    if (mode == imIn) {
        inShown = inSide;
    } else if (mode == imOut) {
        outShown = showOutName || showUnit || showOutSource || showNumeric;
    } else {
        inShown = inSide;
        outShown = showOutName || showOutSource || showNumeric;
    }
    inTitle->setVisible(inShown);
    outTitle->setVisible(outShown);
    inValue->setVisible(showNumeric && mode != imOut);
    outValue->setVisible(showNumeric && mode != imIn);
    inTitleHeight = inShown ? labelHeight : 0;
    outTitleHeight = outShown ? labelHeight : 0;
    // titleHeight is the room above the scale: 0, one label height or two.
    titleHeight = inTitleHeight + outTitleHeight;
    // Height of the row kept free under a horizontal scale for its labels, or 0 when labelling is
    // off.
    scaleLabelHeight = scaleLabeling ? GetTextHeight(inTitle->Font()) : 0;
}

void TOVAnalogDisp::PanelResize() {
    const int f = LayoutFrameWidth();
    const int w = width();
    const int h = height();
    // Room for a title inside the frame after the 5-pixel left margin; titles are cut to it.
    const int m = w - 2 * f - 5;

    const int inLeft = f + 5;
    const int inTop = f + 3;
    const int inWidth = GetTextWidth(inTitle->Caption(), inTitle->Font());
    // Each number starts right where its title text ends and runs to 5 pixels before the right
    // frame.
    const int inValueLeft = inLeft + inWidth;
    // When the in title is hidden its height is 0, so the out title moves up to the first line.
    const int outTop = inTop + inTitleHeight;
    const int outWidth = GetTextWidth(outTitle->Caption(), outTitle->Font());
    const int outValueLeft = inLeft + outWidth;
    inTitle->setGeometry(inLeft, inTop, std::clamp(inWidth, 0, std::max(m, 0)), inTitleHeight);
    inValue->setGeometry(inValueLeft, inTop, std::max(w - inValueLeft - 5 - f, 0), labelHeight);
    outTitle->setGeometry(inLeft, outTop, std::clamp(outWidth, 0, std::max(m, 0)), outTitleHeight);
    outValue->setGeometry(outValueLeft, outTop, std::max(w - outValueLeft - 5 - f, 0), labelHeight);

    // The scale starts 5 pixels below the titles, or just inside the frame when there are none.
    const int top = titleHeight != 0 ? titleHeight + f + 5 : f;
    painter->move(f, top);
    if (GetOrientation() == orHorz) {
        const int scaleWidth = w - 2 * f;
        // ScaleStart and ScaleEnd are set before the labels are laid out, because the labels are
        // positioned from them. With w = 200 and f = 2, scaleWidth is 196, ScaleStart 24 and
        // ScaleEnd 171.
        painter->ScaleStart = scaleWidth / 8;
        painter->ScaleEnd = scaleWidth * 7 / 8;
        LayoutScaleLabelsHorz();
        MeasureScaleLabels();
        const int scaleHeight = h - top - f - std::max(scaleLabelHeight, 0);
        painter->resize(std::max(scaleWidth, 0), std::max(scaleHeight, 0));
        labelLineY = top + scaleHeight;
        for (TScaleLabel& label : scaleLabels)
            label.top = labelLineY;
    } else {
        const int scaleHeight = h - top - f;
        // The vertical label layout reads painter->y(), set by the move above, and
        // scaleLabelWidth, measured here before it narrows the scale to leave a column for labels
        // on its right.
        painter->ScaleStart = scaleHeight / 8;
        painter->ScaleEnd = scaleHeight * 7 / 8;
        LayoutScaleLabelsVert();
        MeasureScaleLabels();
        const int scaleWidth = w - 2 * f - (scaleLabeling ? scaleLabelWidth + 5 : 0);
        painter->resize(std::max(scaleWidth, 0), std::max(scaleHeight, 0));
        labelColumnX = scaleWidth + f + 2;
        for (TScaleLabel& label : scaleLabels)
            label.left = labelColumnX;
    }
    painter->update();
    update();
}

void TOVAnalogDisp::RebuildScaleLabels() {
    // One label per major mark, the end mark included: spacing 5 gives 6 labels, and spacing 0
    // gives only the start label.
    scaleLabels.resize(std::size_t(Divisions(GetSpacing())) + 1);
    for (TScaleLabel& label : scaleLabels)
        label.placed = false;
}

void TOVAnalogDisp::LayoutScaleLabelsHorz() {
    if (GetOrientation() != orHorz || scaleLabels.empty()) return;
    for (TScaleLabel& label : scaleLabels)
        label.placed = false;
    const QFontMetrics metrics(inTitle->Font().ToQFont());
    auto widthOf = [&metrics](const std::string& text) {
        return metrics.horizontalAdvance(QString::fromStdString(text));
    };
    // Positions are in the gauge's coordinates, so the frame width in front of the painter is
    // added.
    const int x0 = LayoutFrameWidth() + painter->ScaleStart;
    const std::int64_t len = painter->ScaleEnd - painter->ScaleStart;
    const int n = int(scaleLabels.size()) - 1;

    TScaleLabel& first = scaleLabels[0];
    first.text = ScaleText(minScale);
    first.width = widthOf(first.text);
    first.left = x0 - first.width / 2;
    first.placed = true;
    int lastX = x0;
    int lastWidth = first.width;
    int lastIndex = 0;
    double v = minScale;
    const double step = (maxScale - minScale) / n;
    int x = x0;
    for (int i = 1; i <= n; ++i) {
        v += step;
        x = x0 + int(len * i / n);
        TScaleLabel& label = scaleLabels[std::size_t(i)];
        label.text = ScaleText(v);
        label.width = widthOf(label.text);
        // A label is placed when half the sum of its width, the last placed label's width and 10
        // is less than the distance between their marks. Widths 20 and 24 need (20 + 24 + 10) / 2
        // = 27, so marks 30 apart both get labels, while at 27 apart the new one is skipped.
        if ((lastWidth + label.width + 10) / 2 < x - lastX) {
            label.left = x - label.width / 2;
            label.placed = true;
            lastX = x;
            lastWidth = label.width;
            lastIndex = i;
        }
    }
    // The scale end is always labelled once some label between fitted; the one before gives way.
    if (lastIndex != n && lastIndex != 0) {
        scaleLabels[std::size_t(lastIndex)].placed = false;
        TScaleLabel& end = scaleLabels[std::size_t(n)];
        // x still holds the end mark's position from the loop's last pass.
        end.left = x - end.width / 2;
        end.placed = true;
    }
}

void TOVAnalogDisp::LayoutScaleLabelsVert() {
    if (GetOrientation() != orVert || scaleLabels.empty()) return;
    for (TScaleLabel& label : scaleLabels)
        label.placed = false;
    const QFontMetrics metrics(inTitle->Font().ToQFont());
    auto widthOf = [&metrics](const std::string& text) {
        return metrics.horizontalAdvance(QString::fromStdString(text));
    };
    // Counted upward from the end mark's row, in the gauge's coordinates; each label is centred on
    // its mark's row.
    const int yEnd = painter->y() + painter->ScaleEnd;
    const std::int64_t len = painter->ScaleEnd - painter->ScaleStart;
    const int h = GetTextHeight(inTitle->Font());
    const int n = int(scaleLabels.size()) - 1;

    TScaleLabel& first = scaleLabels[0];
    first.text = ScaleText(minScale);
    first.width = widthOf(first.text);
    first.top = yEnd - h / 2;
    first.placed = true;
    int lastY = yEnd;
    int lastIndex = 0;
    double v = minScale;
    const double step = (maxScale - minScale) / n;
    int y = yEnd;
    for (int i = 1; i <= n; ++i) {
        v += step;
        y = yEnd - int(len * i / n);
        TScaleLabel& label = scaleLabels[std::size_t(i)];
        label.text = ScaleText(v);
        label.width = widthOf(label.text);
        // A label needs more than one text height of room above the last placed one.
        if (lastY - y > h) {
            label.top = y - h / 2;
            label.placed = true;
            lastY = y;
            lastIndex = i;
        }
    }
    if (lastIndex != n && lastIndex != 0) {
        scaleLabels[std::size_t(lastIndex)].placed = false;
        TScaleLabel& end = scaleLabels[std::size_t(n)];
        // y still holds the end mark's row from the loop's last pass.
        end.top = y - h / 2;
        end.placed = true;
    }
}

void TOVAnalogDisp::MeasureScaleLabels() {
    // Starts from the first label's width even when labelling is off; when it is on, the widest
    // placed label counts.
    scaleLabelWidth = scaleLabels.empty() ? 0 : scaleLabels[0].width;
    if (!scaleLabeling) return;
    for (const TScaleLabel& label : scaleLabels)
        if (label.placed) scaleLabelWidth = std::max(scaleLabelWidth, label.width);
}

void TOVAnalogDisp::SaveScaleSize() {
    savedScaleWidth = painter->width();
    savedScaleHeight = painter->height();
}

void TOVAnalogDisp::KeepScaleSize() {
    // While a file is loading, the element keeps the size it is given.
    if (TFileLoad::Loading) return;
    // One correction may change the labels' room (a title cut to the width); a second settles it.
    for (int pass = 0; pass < 2; ++pass) {
        // The whole element grows or shrinks by what the scale lost or gained. A 16-pixel title
        // line appearing, plus its 5-pixel gap, shrinks the scale by 21 rows, so the element's
        // height grows by 21.
        const int dw = savedScaleWidth - painter->width();
        const int dh = savedScaleHeight - painter->height();
        if (dw == 0 && dh == 0) return;
        ResizeTo(width() + dw, height() + dh);
    }
}

void TOVAnalogDisp::ResizeTo(int w, int h) {
    SetWidth(w);
    SetHeight(h);
    PanelResize();
}

void TOVAnalogDisp::OptionChanged() {
    // The painter's size is recorded before the change so KeepScaleSize can restore it afterwards.
    SaveScaleSize();
    UpdateLabels();
    PanelResize();
    KeepScaleSize();
}

void TOVAnalogDisp::RepaintScale() {
    painter->update();
}

const std::string& TOVAnalogDisp::GetOutDenom() const {
    return outputElement->GetName();
}

void TOVAnalogDisp::SetOutDenom(const std::string& s) {
    outputElement->SetName(s);
    UpdateTitle();
    ElementChanged(this);
}

const std::string& TOVAnalogDisp::GetOutSource() const {
    return outputElement->GetSource();
}

void TOVAnalogDisp::SetOutSource(const std::string& s) {
    outputElement->SetSource(s);
    SourceChanged();
    ElementChanged(this);
}

void TOVAnalogDisp::SetUnit(const std::string& s) {
    unit = CutChars(s, MaxUnitLength);
    UpdateLabels();
    PanelResize();
    ElementChanged(this);
}

void TOVAnalogDisp::SetShowName(bool on) {
    showName = on;
    OptionChanged();
    ElementChanged(this);
}

void TOVAnalogDisp::SetShowOutName(bool on) {
    showOutName = on;
    OptionChanged();
    ElementChanged(this);
}

void TOVAnalogDisp::SetShowSource(bool on) {
    showSource = on;
    OptionChanged();
    ElementChanged(this);
}

void TOVAnalogDisp::SetShowOutSource(bool on) {
    showOutSource = on;
    OptionChanged();
    ElementChanged(this);
}

void TOVAnalogDisp::SetShowUnit(bool on) {
    showUnit = on;
    OptionChanged();
}

void TOVAnalogDisp::SetMode(std::int32_t m) {
    // Values outside imIn..imInOut are cut to the nearer end.
    painter->Scale.mode = std::clamp(m, std::int32_t(imIn), std::int32_t(imInOut));
    OptionChanged();
    RepaintScale();
    ElementChanged(this);
}

void TOVAnalogDisp::SetOrientation(std::int32_t o) {
    // Any value other than orVert counts as horizontal.
    o = o == orVert ? orVert : orHorz;
    if (o == GetOrientation()) return;
    // The scale turns by a quarter and keeps its size.
    const int turnedWidth = painter->height();
    const int turnedHeight = painter->width();
    // Saving the turned size lets KeepScaleSize below correct whatever the estimate here misses.
    savedScaleWidth = turnedWidth;
    savedScaleHeight = turnedHeight;
    painter->Scale.orientation = o;
    const int f = LayoutFrameWidth();
    if (!TFileLoad::Loading) {
        // The estimate adds the frame, titles and label room to the turned scale: a label row
        // below a horizontal scale, or a label column to the right of a vertical one.
        if (o == orHorz)
            ResizeTo(2 * f + turnedWidth, 2 * f + titleHeight + turnedHeight + scaleLabelHeight);
        else
            ResizeTo(2 * f + turnedWidth + scaleLabelWidth, 2 * f + titleHeight + turnedHeight);
    }
    UpdateLabels();
    PanelResize();
    KeepScaleSize();
    RepaintScale();
    ElementChanged(this);
}

void TOVAnalogDisp::SetShowNumeric(bool on) {
    showNumeric = on;
    OptionChanged();
}

void TOVAnalogDisp::SetScaleLabeling(bool on) {
    scaleLabeling = on;
    SaveScaleSize();
    RebuildScaleLabels();
    UpdateLabels();
    PanelResize();
    KeepScaleSize();
}

void TOVAnalogDisp::SetDecimal(std::int32_t n) {
    decimal = std::clamp(n, 0, MaxDecimals);
    UpdateLabels();
    PanelResize();
    ElementChanged(this);
}

void TOVAnalogDisp::SetFixedDecimal(bool on) {
    fixedDecimal = on;
    UpdateLabels();
    PanelResize();
    ElementChanged(this);
}

void TOVAnalogDisp::SetMinScale(double x) {
    minScale = x;
    // The layout runs again because the scale labels' texts come from the range.
    PanelResize();
    SetValue(Value());
    RepaintScale();
    ElementChanged(this);
}

void TOVAnalogDisp::SetMaxScale(double x) {
    maxScale = x;
    PanelResize();
    SetValue(Value());
    RepaintScale();
    ElementChanged(this);
}

// Stores a painter field that needs no relayout and repaints only the scale, leaving the gauge's
// labels as they are.
template <class T> void TOVAnalogDisp::SetScaleField(T TAnalogScale::*field, T value) {
    painter->Scale.*field = value;
    RepaintScale();
    ElementChanged(this);
}

void TOVAnalogDisp::SetSpacing(std::int32_t n) {
    painter->Scale.spacing = n;
    // The label count follows the mark count, so the labels are rebuilt before the layout places
    // them.
    RebuildScaleLabels();
    PanelResize();
    RepaintScale();
    ElementChanged(this);
}

void TOVAnalogDisp::SetSubspacing(std::int32_t n) {
    SetScaleField(&TAnalogScale::subspacing, n);
}

void TOVAnalogDisp::SetThickness(double x) {
    SetScaleField(&TAnalogScale::thickness, x);
}

void TOVAnalogDisp::SetSubThickness(double x) {
    SetScaleField(&TAnalogScale::subThickness, x);
}

void TOVAnalogDisp::SetSlideSpacing(std::int32_t n) {
    // Only the snapping of later mouse positions changes, so nothing is repainted.
    painter->Scale.sliderSteps = n;
}

TFontData TOVAnalogDisp::GetFont() const {
    return inTitle->Font();
}

void TOVAnalogDisp::SetFont(const TFontData& f) {
    for (TPaintedLabel* label : {inTitle, outTitle, inValue, outValue})
        label->SetFont(f);
    RebuildScaleLabels();
    UpdateLabels();
    PanelResize();
    PanelResize();
    ElementChanged(this);
}

void TOVAnalogDisp::SetScaleBckGndColor(TColor c) {
    SetScaleField(&TAnalogScale::backColor, c);
}

void TOVAnalogDisp::SetNeedleColor(TColor c) {
    SetScaleField(&TAnalogScale::needleColor, c);
}

void TOVAnalogDisp::SetScaleColor(TColor c) {
    SetScaleField(&TAnalogScale::scaleColor, c);
}

void TOVAnalogDisp::paintEvent(QPaintEvent* event) {
    TOVElement::paintEvent(event);
    // The scale labels are drawn by the gauge itself around its painter child, after the base
    // paint.
    if (!scaleLabeling) return;
    QPainter p(this);
    const TFontData font = inTitle->Font();
    p.setFont(font.ToQFont());
    p.setPen(font.TextColor());
    const int h = GetTextHeight(font);
    // TextDontClip lets text wider than its measured box still show in full.
    for (const TScaleLabel& label : scaleLabels)
        if (label.placed)
            p.drawText(QRect(label.left, label.top, label.width, h),
                       Qt::AlignLeft | Qt::AlignVCenter | Qt::TextDontClip,
                       QString::fromStdString(label.text));
}

void TOVAnalogDisp::resizeEvent(QResizeEvent*) {
    // Every size change, whether from the user or from ResizeTo, lays the whole gauge out again.
    PanelResize();
}
