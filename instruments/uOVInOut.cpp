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

// The channels notified with a forward in the chain in progress, from the outermost forward on.
// A forward whose output channel is already among them would feed the chain again, so it stops
// there; the list empties when the outermost forward ends. Guarded by Terminal->ValuesLock, under
// which every forward runs (a chain runs nested on one thread through the sends' local echoes).
std::vector<int>& VisitedChannels() {
    static std::vector<int> visited;
    return visited;
}

// One forward's part in the chain: the outermost one empties the list when it ends.
class TChainStep {
public:
    explicit TChainStep(int channel) : outermost(VisitedChannels().empty()) {
        VisitedChannels().push_back(channel);
    }
    ~TChainStep() {
        if (outermost) VisitedChannels().clear();
    }
    TChainStep(const TChainStep&) = delete;
    TChainStep& operator=(const TChainStep&) = delete;

private:
    const bool outermost;
};

bool Visited(int channel) {
    const std::vector<int>& visited = VisitedChannels();
    return std::find(visited.begin(), visited.end(), channel) != visited.end();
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
    const TChainStep step(channel);
    const bool outputCompiled = outputElement->Compiled;
    const int output = outputElement->OutputChannel;
    if (outputCompiled && Visited(output)) return;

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
