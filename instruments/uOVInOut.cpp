#include "instruments/uOVInOut.h"

#include "channels/uTerminal.h"
#include "instruments/uElementHooks.h"
#include "instruments/uFunctionPictures.h"
#include "instruments/uPaintedLabel.h"
#include "instruments/uSendAnim.h"
#include "platform/uResourceStrings.h"

#include <QPainter>
#include <algorithm>
#include <cmath>
#include <vector>

namespace {

const TResourceString siodenom{"uovinout.siodenom", "E/A-Kanal"};

constexpr int StartWidth = 160;
constexpr int StartHeight = 60;
constexpr int StartFrameWidth = 4;
constexpr int LabelHeight = 20;

// The channels whose notification led to the forward in progress, outermost first. A forward
// whose output channel is already on this path would come back round, so it stops there. Only
// the path counts, not every channel notified before: two forwards of one value along separate
// paths to the same channel are both legitimate. Guarded by Terminal->ValuesLock, under which
// every forward runs.
std::vector<int>& ForwardPath() {
    static std::vector<int> path;
    return path;
}

class TPathStep {
public:
    explicit TPathStep(int channel) { ForwardPath().push_back(channel); }
    ~TPathStep() { ForwardPath().pop_back(); }
    TPathStep(const TPathStep&) = delete;
    TPathStep& operator=(const TPathStep&) = delete;
};

bool OnForwardPath(int channel) {
    const std::vector<int>& path = ForwardPath();
    return std::find(path.begin(), path.end(), channel) != path.end();
}

} // namespace

TOVInOut::TOVInOut(QWidget* owner) : TOVElement(owner) {
    ElementType = etNone;
    InternalName = "OVInOut";
    SourceKind = skNumberOrText;
    Section = section;
    outputElement = new TOVElement(this);
    outputElement->MakeAttached("OVInOutLineOut");
    outputElement->SourceKind = skOutput;
    resize(StartWidth, StartHeight);
    nameLabel = new TPaintedLabel(this, Qt::AlignLeft | Qt::AlignVCenter);
    inLabel = new TPaintedLabel(this, Qt::AlignLeft | Qt::AlignVCenter);
    outLabel = new TPaintedLabel(this, Qt::AlignLeft | Qt::AlignVCenter);
    SetFrameWidth(StartFrameWidth);
    SetName(RSUtf8(siodenom));
    LayOut();
    MakeEditImage();
}

TOVInOut::~TOVInOut() {
    // No receive thread may reach the forward once the output element starts to go.
    Unregister();
}

TOVInOut* TOVInOut::ElemCreate() {
    return CreateOnCurrentSheet<TOVInOut>();
}

void TOVInOut::DefineRecord() {
    section = &TFLSet::Create("OVINOUT", &TOVInOut::ElemCreate);
    DeclareDisabled();
    DeclareName();
    TFLEString::Create("inSource", &TOVInOut::GetInSource, &TOVInOut::SetInSource);
    TFLEString::Create("outSource", &TOVInOut::GetOutSource, &TOVInOut::SetOutSource);
    TFLEBool::Create("showDenom", &TOVInOut::GetShowDenom, &TOVInOut::SetShowDenom);
    DeclarePosition();
    DeclareSize();
    TFLEBool::Create("hideInRun", &TOVElement::HideInRun);
    TFLEBool::Create("showAnim", &TOVInOut::GetShowAnim, &TOVInOut::SetShowAnim);
}

void TOVInOut::SetValue(double x) {
    // The channel store refuses NaN and the infinities; the forward shows it red.
    ForwardValue([&] { TOVElement::SetValue(x); },
                 [&](int channel, bool& ok) { Terminal->SendFloat(channel, x, ok); }, std::isfinite(x));
}

void TOVInOut::SetValue(const std::string& s) {
    ForwardValue([&] { TOVElement::SetValue(s); },
                 [&](int channel, bool& ok) { Terminal->SendString(channel, s, ok); }, true);
}

template <class Store, class Send> void TOVInOut::ForwardValue(Store store, Send send, bool sendable) {
    if (!Terminal) return;
    const int channel = Terminal->CurrentChannel;
    const TPathStep step(channel);
    const bool outputCompiled = outputElement->Compiled;
    const int output = outputElement->OutputChannel;
    if (outputCompiled && OnForwardPath(output)) return;

    store();
    const bool anim = GetShowAnim() && onScreen.load(std::memory_order_acquire) && !outputElement->Warning;
    if (!Terminal->Connected()) {
        if (anim) QueueSendAnim(this, AnimNotSent);
        return;
    }
    if (!Compiled || !outputCompiled || !sendable) {
        if (anim) QueueSendAnim(this, AnimNotCompiled);
        return;
    }
    bool ok = false;
    send(output, ok);
    // The local echo of the send notified the output channel; the receivers of this channel
    // that come after this element still read it.
    Terminal->CurrentChannel = channel;
    if (anim) QueueSendAnim(this, ok ? AnimSent : AnimNotSent);
}

void TOVInOut::UpdateTitle() {
    nameLabel->SetCaption(showDenom ? GetName() : " ");
    inLabel->SetCaption(GetSource());
    outLabel->SetCaption(outputElement->GetSource());
}

void TOVInOut::SourceChanged() {
    UpdateTitle();
}

void TOVInOut::PanelResize() {
    const int w = std::max(width() - 3, 0);
    for (TPaintedLabel* label : {nameLabel, inLabel, outLabel})
        label->resize(w, LabelHeight);
}

void TOVInOut::LayOut() {
    const int w = std::max(width() - 3, 0);
    const int top = showDenom ? LabelHeight : 0;
    nameLabel->setGeometry(3, 0, w, LabelHeight);
    nameLabel->setVisible(showDenom);
    inLabel->setGeometry(28, top, w, LabelHeight);
    outLabel->setGeometry(28, top + LabelHeight, w, LabelHeight);
    pictureRect = QRect(6, showDenom ? 27 : 7, 20, 28);
    resize(width(), showDenom ? StartHeight : StartHeight - LabelHeight);
    UpdateTitle();
    update();
}

void TOVInOut::Duplicate() {
    TOVInOut* copy = ElemCreate();
    if (!copy) return;
    if (section) section->ValueCopy(copy, this);
    copy->move(0, 0);
    ElementChanged(copy);
}

void TOVInOut::ShowCompileState() {
    if (Disabled || (Warning && outputElement->Warning))
        SetFramePen(InactiveFrameColor);
    else if (Compiled && (outputElement->Compiled || outputElement->Warning))
        SetFramePen(CompiledFrameColor);
    else
        SetFramePen(ErrorFrameColor);
}

const std::string& TOVInOut::GetOutSource() const {
    return outputElement->GetSource();
}

void TOVInOut::SetOutSource(const std::string& s) {
    outputElement->SetSource(s);
    UpdateTitle();
    ElementChanged(this);
}

void TOVInOut::SetShowDenom(bool on) {
    showDenom = on;
    LayOut();
    ElementChanged(this);
}

void TOVInOut::SetShowAnim(bool on) {
    showAnim.store(on, std::memory_order_relaxed);
    ElementChanged(this);
}

void TOVInOut::paintEvent(QPaintEvent* event) {
    TOVElement::paintEvent(event);
    QPainter p(this);
    p.drawImage(pictureRect, ForwardPicture());
}

void TOVInOut::resizeEvent(QResizeEvent*) {
    PanelResize();
}

void TOVInOut::showEvent(QShowEvent*) {
    onScreen.store(isVisible(), std::memory_order_release);
}

void TOVInOut::hideEvent(QHideEvent*) {
    onScreen.store(false, std::memory_order_release);
}
