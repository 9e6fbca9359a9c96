/*
 * Builds the switch bar from ten child switches, of which only the first count are laid out and
 * shown, plus a title label and a hidden attached control element. A click goes through
 * SwitchClick, which changes the switch states by the mode and sends one number. The control
 * element's values go through ControlValue, which cuts them to a whole number and runs
 * ApplyControlValue on the widget's own thread, and its reset goes through ApplyInitVal.
 * PanelResize divides the inner area among the shown switches and runs again after every change of
 * title, count, orientation or size. The accessors that DefineRecord registers read and write this
 * same state when saving and loading.
 */
#include "instruments/uOVSwitch.h"

#include "instruments/uElementHooks.h"
#include "instruments/uGraphicsHelper.h"
#include "instruments/uPaintedLabel.h"
#include "instruments/uSwitch.h"
#include "platform/uHandOver.h"

#include <QThread>
#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Starting size in pixels; PanelResize later divides it among the shown switches.
constexpr int StartWidth = 120;
constexpr int StartHeight = 50;
constexpr TColor SwitchFrameFill = 0xEEEEEE;
// Added before a control or initial value is cut to a whole number, so that 1.9999995 means 2.
constexpr double WholeNumberSlack = 0.000001;

} // namespace

// All ten switches are made here and are only hidden or shown later, so raising the count never
// creates widgets; each click handler carries its own index. Switch 0 starts down to match
// DefaultValue 1, which ApplyInitVal reads as bit 0. The switches and the title label must exist
// before PanelResize runs.
TOVSwitch::TOVSwitch(QWidget* owner) : TOVAnimElement(owner) {
    ElementType = etSwitch;
    InternalName = "OVSwitch";
    SourceKind = skOutput;
    Section = section;
    resize(StartWidth, StartHeight);
    SetFrameBrush(SwitchFrameFill);
    for (int i = 0; i < MaxSwitches; ++i) {
        auto* s = new TSwitch(this);
        s->hide();
        s->OnClick = [this, i] { SwitchClick(i); };
        switches[std::size_t(i)] = s;
    }
    switches[0]->SetDown(true);
    switches[0]->SetCaption("Aus");
    switches[1]->SetCaption("Ein");
    DefaultValue = 1;
    titleLabel = new TPaintedLabel(this, Qt::AlignLeft | Qt::AlignTop);
    titleLabel->hide();
    PanelResize();
    MakeEditImage();
    // The control element is made last; its value and reset handlers call back into this switch
    // bar.
    controlElement = new TAttachedOVElement(this);
    controlElement->MakeAttached("OVSwitchCntrlCH");
    controlElement->SourceKind = skNumber;
    controlElement->OnValue = [this](double v) { ControlValue(v); };
    controlElement->OnReset = [this] { ApplyInitVal(); };
}

TOVSwitch::~TOVSwitch() {
    // No receive thread may reach ControlValue once the switch bar starts to go.
    delete controlElement;
}

TOVSwitch* TOVSwitch::ElemCreate() {
    return CreateOnCurrentSheet<TOVSwitch>();
}

void TOVSwitch::DefineRecord() {
    section = &TFLSet::Create("OVSWITCH", &TOVSwitch::ElemCreate);
    DeclareDisabled();
    DeclareName();
    DeclareSource();
    TFLEBool::Create("showDenom", &TOVSwitch::GetShowDenom, &TOVSwitch::SetShowDenom);
    TFLEBool::Create("showSource", &TOVSwitch::GetShowSource, &TOVSwitch::SetShowSource);
    TFLEEnum::Create("orientation", &TOVSwitch::GetIsVert, &TOVSwitch::SetIsVert, {"horz", "vert"});
    TFLEEnum::Create("mode", &TOVSwitch::GetMode, &TOVSwitch::SetMode, {"xor", "switchbar", "dipSwitch"});
    DeclarePosition();
    DeclareSize();
    TFLEInteger::Create("switchQty", &TOVSwitch::GetSwitchQty, &TOVSwitch::SetSwitchQty);
    for (int n = 0; n < MaxSwitches; ++n)
        captionKeys[std::size_t(n)] =
            &TFLEString::Create("caption" + std::to_string(n), &TOVSwitch::GetCaption, &TOVSwitch::SetCaption)
                 .SetIndex(n);
    TFLEFont::Create("font", &TOVSwitch::GetFont, &TOVSwitch::SetFont);
    DeclareBckGndColor();
    DeclareFrameColor();
    DeclareFrameWidth();
    DeclareShowAnim();
    TFLEString::Create("controlSource", &TOVSwitch::GetControlSource, &TOVSwitch::SetControlSource);
    DeclareInitVal();
}

void TOVSwitch::UpdateTitle() {
    // Name only gives "name", source only gives "=source", both give "name=source"; PanelResize
    // then shows or hides the label and adjusts the height.
    std::string title;
    if (showDenom && showSource)
        title = GetName() + "=" + GetSource();
    else if (showDenom)
        title = GetName();
    else if (showSource)
        title = "=" + GetSource();
    titleLabel->SetCaption(title);
    PanelResize();
}

void TOVSwitch::SourceChanged() {
    UpdateTitle();
}

void TOVSwitch::PanelResize() {
    const int f = LayoutFrameWidth();
    int h = 0;
    // The title takes its text height plus 4 pixels; without a title it takes 0.
    if (showSource || showDenom) {
        const int textHeight = GetTextHeight(titleLabel->Font());
        titleLabel->setGeometry(f + 4, f + 2, GetTextWidth(titleLabel->Caption(), titleLabel->Font()),
                                textHeight);
        titleLabel->show();
        h = textHeight + 4;
    } else {
        titleLabel->hide();
    }
    if (h != titleHeight) {
        // The instrument grows or shrinks with the title; the switches keep their size.
        const int grow = h - titleHeight;
        titleHeight = h;
        SetHeight(height() + grow);
    }
    const int innerLeft = f;
    const int innerTop = f + titleHeight;
    const int innerWidth = std::max(width() - 2 * f, 0);
    const int innerHeight = std::max(height() - f - titleHeight - f, 0);
    // The length along the orientation is split evenly, and the remainder goes one pixel each to
    // the first switches: 121 pixels for 2 switches gives 61 and 60.
    const int length = isVert ? innerHeight : innerWidth;
    const int each = length / count;
    const int wider = length % count;
    int at = isVert ? innerTop : innerLeft;
    for (int i = 0; i < MaxSwitches; ++i) {
        TSwitch* s = switches[std::size_t(i)];
        // Switches at or above count stay hidden but keep their captions and states.
        if (i >= count) {
            s->hide();
            continue;
        }
        const int size = each + (i < wider ? 1 : 0);
        if (isVert)
            s->setGeometry(innerLeft, at, innerWidth, size);
        else
            s->setGeometry(at, innerTop, size, innerHeight);
        at += size;
        s->show();
    }
}

void TOVSwitch::Duplicate() {
    TOVSwitch* copy = ElemCreate();
    if (!copy) return;
    // The copy takes the saved values, then goes to the sheet's top left.
    if (section) section->ValueCopy(copy, this);
    copy->move(0, 0);
    ElementChanged(copy);
}

void TOVSwitch::SwitchClick(int i) {
    // Indexes outside the shown switches are ignored.
    if (i < 0 || i >= count) return;
    double value = 0;
    switch (mode) {
    case Xor:
        // Xor: a click on the pressed switch sends nothing; any other switch takes over and its
        // index is sent.
        if (i == pressedIndex) return;
        switches[std::size_t(pressedIndex)]->SetDown(false);
        pressedIndex = i;
        switches[std::size_t(i)]->SetDown(true);
        value = i;
        break;
    case SwitchBar: {
        TSwitch* s = switches[std::size_t(i)];
        s->SetDown(!s->Down());
        // Switch 3 going down sends 31; going up it sends 30.
        value = i * 10 + (s->Down() ? 1 : 0);
        break;
    }
    default: {
        TSwitch* s = switches[std::size_t(i)];
        s->SetDown(!s->Down());
        // Dip switch: the sum of 2^j over each shown switch that is down, so switches 0 and 2 down
        // send 5.
        for (int j = 0; j < count; ++j)
            if (switches[std::size_t(j)]->Down()) value += double(1 << j);
        break;
    }
    }
    NotifyWebVisu(this);
    SendValue(value);
}

void TOVSwitch::ControlValue(double v) {
    // NaN and infinities are dropped before any conversion. The slack lets 2.9999995 count as 3.
    // Values above the int32 maximum are dropped, so the int64 cast cannot overflow. The value is
    // applied directly on the widget's own thread and queued to it from any other thread.
    if (!std::isfinite(v)) return;
    const double whole = std::trunc(v + WholeNumberSlack);
    if (whole < 0 || whole > double(std::numeric_limits<std::int32_t>::max())) return;
    const auto n = std::int64_t(whole);
    if (QThread::currentThread() == thread())
        ApplyControlValue(n);
    else
        QueueCall(this, [this, n] { ApplyControlValue(n); });
}

void TOVSwitch::ApplyControlValue(std::int64_t n) {
    // Comparing the mask before and after means that repeating a state already shown triggers no
    // NotifyWebVisu call.
    const std::uint32_t before = DownMask();
    switch (mode) {
    case Xor:
        // Xor: an index beyond the shown switches, or the one already pressed, changes nothing.
        if (n >= count || n == pressedIndex) return;
        switches[std::size_t(pressedIndex)]->SetDown(false);
        pressedIndex = int(n);
        switches[std::size_t(n)]->SetDown(true);
        break;
    case SwitchBar:
        // Switch bar: the tens pick the switch and a nonzero units digit puts it down. 31 puts
        // switch 3 down, 30 puts it up, and 120 with 10 switches is ignored.
        if (n / 10 >= count) return;
        switches[std::size_t(n / 10)]->SetDown(n % 10 != 0);
        break;
    default:
        // Dip switch: bit j sets switch j, and bits at or above count are dropped. 5 with 2
        // switches puts switch 0 down and switch 1 up.
        for (int j = 0; j < count; ++j) {
            switches[std::size_t(j)]->SetDown(n % 2 == 1);
            n /= 2;
        }
        break;
    }
    if (DownMask() != before) NotifyWebVisu(this);
}

std::uint32_t TOVSwitch::DownMask() const {
    std::uint32_t mask = 0;
    for (int j = 0; j < MaxSwitches; ++j)
        if (switches[std::size_t(j)]->Down()) mask |= 1u << j;
    return mask;
}

void TOVSwitch::ApplyInitVal() {
    const std::uint32_t before = DownMask();
    // The slack and cut work as in ControlValue. A negative or non-finite initVal falls back to 1,
    // which puts switch 0 down, and values above the int32 maximum are capped.
    const double whole = std::trunc(DefaultValue + WholeNumberSlack);
    std::int64_t b = std::isfinite(whole) && whole >= 0
                         ? std::int64_t(std::min(whole, double(std::numeric_limits<std::int32_t>::max())))
                         : 1;
    // Each shown switch takes its bit, and pressedIndex ends on the highest switch that is down:
    // initVal 6 with 3 switches puts switches 1 and 2 down, with pressedIndex 2.
    pressedIndex = 0;
    for (int j = 0; j < count; ++j) {
        const bool down = b % 2 == 1;
        switches[std::size_t(j)]->SetDown(down);
        if (down) pressedIndex = j;
        b /= 2;
    }
    if (mode == Xor) {
        // One switch only: the highest bit set wins, or the first switch without any.
        if (switches[std::size_t(pressedIndex)]->Down()) {
            // With initVal 6, switch 1 goes up and only switch 2 stays down.
            for (int j = 0; j < count; ++j)
                if (j != pressedIndex) switches[std::size_t(j)]->SetDown(false);
        } else {
            // initVal 0, or a pattern with bits only at or above count, leaves every switch up and
            // pressedIndex 0, so switch 0 is put down.
            switches[std::size_t(pressedIndex)]->SetDown(true);
        }
    }
    if (DownMask() != before) NotifyWebVisu(this);
}

void TOVSwitch::SetShowDenom(bool on) {
    showDenom = on;
    UpdateTitle();
    ElementChanged(this);
}

void TOVSwitch::SetShowSource(bool on) {
    showSource = on;
    UpdateTitle();
    ElementChanged(this);
}

void TOVSwitch::SetIsVert(std::int32_t vert) {
    const bool v = vert != 0;
    // Turning the bar keeps the size of switch 0 for every switch: two 60x50 switches in a row,
    // with no frame and no title, become a 60x100 column.
    if (v != isVert) {
        isVert = v;
        const int f = LayoutFrameWidth();
        const int w = switches[0]->width();
        const int h = switches[0]->height();
        if (v)
            resize(2 * f + w, count * h + 2 * f + titleHeight);
        else
            resize(count * w + 2 * f, 2 * f + h + titleHeight);
    }
    PanelResize();
    ElementChanged(this);
}

void TOVSwitch::SetMode(std::int32_t m) {
    // Out-of-range modes are pulled in, so 5 becomes dipSwitch; the switch states stay as they
    // are.
    mode = std::clamp(m, std::int32_t(Xor), std::int32_t(DipSwitch));
    ElementChanged(this);
}

std::int32_t TOVSwitch::GetSwitchQty() const {
    // Reading the count also sets which caption keys will be written.
    SelectCaptionKeys();
    return count;
}

void TOVSwitch::SetSwitchQty(std::int32_t n) {
    // 0 becomes 1 and 12 becomes 10; the states and captions of switches dropped from view are
    // kept.
    n = std::clamp(n, 1, MaxSwitches);
    if (n != count) {
        count = n;
        PanelResize();
    }
    SelectCaptionKeys();
    ElementChanged(this);
}

void TOVSwitch::SelectCaptionKeys() const {
    // Caption0 is always written; the key of switch n is written only while n is below count.
    for (int n = 1; n < MaxSwitches; ++n)
        if (TFLEintrag* key = captionKeys[std::size_t(n)]) key->Write = n < count;
}

std::string TOVSwitch::GetCaption() const {
    const int i = TFileLoad::CurrentItemIndex;
    if (i < 0 || i >= MaxSwitches) return {};
    return switches[std::size_t(i)]->Caption();
}

void TOVSwitch::SetCaption(const std::string& s) {
    const int i = TFileLoad::CurrentItemIndex;
    // An unchanged caption returns early, so ElementChanged is not called.
    if (i < 0 || i >= count || switches[std::size_t(i)]->Caption() == s) return;
    switches[std::size_t(i)]->SetCaption(s);
    ElementChanged(this);
}

TFontData TOVSwitch::GetFont() const {
    return switches[0]->Font();
}

void TOVSwitch::SetFont(const TFontData& f) {
    // All ten switches take the font, so switches shown later by a larger count match; GetFont
    // reads switch 0.
    for (TSwitch* s : switches)
        s->SetFont(f);
    ElementChanged(this);
}

const std::string& TOVSwitch::GetControlSource() const {
    return controlElement->GetSource();
}

void TOVSwitch::SetControlSource(const std::string& s) {
    controlElement->SetSource(s);
    ElementChanged(this);
}

void TOVSwitch::resizeEvent(QResizeEvent*) {
    // Every resize lays out the switches and the title again.
    PanelResize();
}
