#pragma once

#include <QObject>
#include <QPointer>
#include <QTimer>

class QWidget;
class TOVElement;

// The send animation: a short coloured bar that slides along the top edge of a control and
// then goes away. Kinds: 1 green (sent), 2 yellow (not sent), 3 red (does not compile). The
// control owns it, so a control destroyed meanwhile takes the running animation with it.
// A control has at most one running animation: a new one restarts it in the new colour, so a
// burst of sends costs one bar, not one per send. The web visualisation is told when the bar
// comes and when it goes, not at each step. Main thread only.
class TAnim : public QObject {
public:
    static constexpr int BarHeight = 6; // what every caller passes
    static constexpr int BarWidth = 40;
    static constexpr int BarOffset = 80; // the bar starts this far left of the right edge
    static constexpr int TickMs = 25;
    static constexpr int Ticks = 6;

    // Starts the control's animation at once, or restarts the one running; width is the
    // control's current width.
    static TAnim* Start(QWidget* owner, int width, int height, int kind);
    ~TAnim() override;

    void TimerTick();

private:
    TAnim(QWidget* owner, int width, int height, int kind);
    void Restart(int width, int height, int kind);

    QPointer<QWidget> bar;
    QTimer timer;
    int ticks = 0;
    int step = BarWidth / 3;
    bool finished = false;
};

// Asks the run sheet for an animation on the element; any thread. Nothing happens unless the
// element still exists and lies on the sheet that is shown. While one request is on its way to
// the main thread, further ones only change its kind: the last one counts.
void QueueSendAnim(const TOVElement* element, int kind);
// The run sheet's side: the kind the element's requests left (posted, if none is left), and
// clears them, so the next request posts again.
int TakeQueuedAnim(const TOVElement& element, int posted);
