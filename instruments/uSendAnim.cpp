/*
 * Runs the send animation. A TAnim is a child of the control and owns a bar widget and a timer.
 * Start reuses an unfinished TAnim among the control's children, so one bar serves a burst of
 * sends. Each tick moves the bar by step; after Ticks ticks the bar is deleted, the TAnim is
 * marked finished and deleted later. Requests from other threads are merged through the element's
 * atomic queued kind.
 */
#include "instruments/uSendAnim.h"

#include "instruments/uElementMessages.h"
#include "instruments/uOVElementBasis.h"
#include "platform/uColors.h"

#include <QPainter>
#include <QWidget>

namespace {

// The bar: a plain filled rectangle without outline.
class TAnimBar : public QWidget {
public:
    TAnimBar(QWidget* parent, TColor color) : QWidget(parent), color(color) {
        // The fill covers every pixel, so Qt need not clear the background first. Clicks pass
        // through to the control.
        setAttribute(Qt::WA_OpaquePaintEvent);
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    void SetColor(TColor c) {
        // An unchanged colour causes no repaint.
        if (c == color) return;
        color = c;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), ToQColor(color));
    }

private:
    TColor color;
};

// The bar is drawn over the instrument, so the web visualisation's picture of it shows the bar as
// it stood when drawn: its coming and its going are told, its steps are not.
void ShowOnWebPage(QObject* owner) {
    if (auto* element = dynamic_cast<TOVElement*>(owner)) TOVElement::NotifyWebVisu(element);
}

TColor KindColor(int kind) {
    switch (kind) {
    case 1:
        return clGreen;
    case 2:
        return clYellow;
    case 3:
        return clRed;
    default:
        return clWhite; // the default brush
    }
}

} // namespace

TAnim* TAnim::Start(QWidget* owner, int width, int height, int kind) {
    for (QObject* child : owner->children()) {
        auto* running = dynamic_cast<TAnim*>(child);
        // A finished TAnim is still a child until deleteLater runs, so it is skipped and a new one
        // is made.
        if (running && !running->finished) {
            running->Restart(width, height, kind);
            return running;
        }
    }
    return new TAnim(owner, width, height, kind);
}

// Parented to the control, so the control's destruction takes the TAnim and its timer with it.
TAnim::TAnim(QWidget* owner, int width, int height, int kind) : QObject(owner) {
    bar = new TAnimBar(owner, KindColor(kind));
    timer.setInterval(TickMs);
    connect(&timer, &QTimer::timeout, this, &TAnim::TimerTick);
    Restart(width, height, kind);
}

TAnim::~TAnim() {
    delete bar;
}

void TAnim::Restart(int width, int height, int kind) {
    ticks = 0;
    if (bar) {
        static_cast<TAnimBar*>(bar.data())->SetColor(KindColor(kind));
        // For a control 300 wide the bar starts at x 220. It moves 13 (40/3) on each of 6 ticks,
        // 78 in all, over about 150 ms.
        bar->setGeometry(width - BarOffset, 0, BarWidth, height);
        bar->show();
        // Raised above the instrument's other children so that it is drawn on top.
        bar->raise();
    }
    timer.start();
    ShowOnWebPage(parent());
}

void TAnim::TimerTick() {
    // bar is a QPointer, so it reads null if the bar was already destroyed with the control.
    if (bar) bar->move(bar->x() + step, bar->y());
    if (++ticks < Ticks) return;
    timer.stop();
    delete bar;
    finished = true;
    ShowOnWebPage(parent());
    deleteLater();
}

void QueueSendAnim(const TOVElement* element, int kind) {
    if (!element || !MessageTarget()) return;
    // exchange returns the previous kind. Only a request that finds 0 posts a message; later ones
    // just overwrite the kind.
    if (element->QueuedAnim().exchange(kind, std::memory_order_acq_rel) == 0)
        PostElementMessage(MsgStartAnim, element, kind);
}

int TakeQueuedAnim(const TOVElement& element, int posted) {
    // Reset to 0, so the next QueueSendAnim posts again.
    const int queued = element.QueuedAnim().exchange(0, std::memory_order_acq_rel);
    return queued != 0 ? queued : posted;
}
