#include "instruments/uSendAnim.h"

#include "instruments/uElementMessages.h"
#include "platform/uColors.h"

#include <QPainter>
#include <QWidget>

namespace {

// The bar: a plain filled rectangle without outline.
class TAnimBar : public QWidget {
public:
    TAnimBar(QWidget* parent, TColor color) : QWidget(parent), color(color) {
        setAttribute(Qt::WA_OpaquePaintEvent);
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), ToQColor(color));
    }

private:
    TColor color;
};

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

TAnim::TAnim(QWidget* owner, int width, int height, int kind) : QObject(owner) {
    bar = new TAnimBar(owner, KindColor(kind));
    bar->setGeometry(width - BarOffset, 0, BarWidth, height);
    bar->show();
    bar->raise();
    timer.setInterval(TickMs);
    connect(&timer, &QTimer::timeout, this, &TAnim::TimerTick);
    timer.start();
}

TAnim::~TAnim() {
    delete bar;
}

void TAnim::TimerTick() {
    if (bar) bar->move(bar->x() + step, bar->y());
    if (++ticks < Ticks) return;
    timer.stop();
    delete bar;
    deleteLater();
}

void QueueSendAnim(const TOVElement* element, int kind) {
    PostElementMessage(MsgStartAnim, element, kind);
}
