#include "platform/uAnchors.h"

#include <QEvent>
#include <algorithm>

namespace {

// Lives as a child of the control and watches the control's parent.
class TAnchorFollower : public QObject {
public:
    TAnchorFollower(QWidget* control, TAnchors anchors)
        : QObject(control), control(control), anchors(anchors), parentSize(control->parentWidget()->size()) {
        control->parentWidget()->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Resize && watched == control->parentWidget()) Follow();
        return false;
    }

private:
    void Follow() {
        // The parent's size is read rather than taken from the event: events of a hidden
        // parent are held back and arrive without the old size.
        const QSize now = control->parentWidget()->size();
        const int dx = now.width() - parentSize.width();
        const int dy = now.height() - parentSize.height();
        parentSize = now;
        QRect r = control->geometry();
        if (anchors.Right) {
            if (anchors.Left)
                r.setWidth(std::max(0, r.width() + dx));
            else
                r.moveLeft(r.left() + dx);
        }
        if (anchors.Bottom) {
            if (anchors.Top)
                r.setHeight(std::max(0, r.height() + dy));
            else
                r.moveTop(r.top() + dy);
        }
        control->setGeometry(r);
    }

    QWidget* control;
    TAnchors anchors;
    QSize parentSize;
};

} // namespace

void SetAnchors(QWidget* control, TAnchors anchors) {
    if (control && control->parentWidget()) new TAnchorFollower(control, anchors);
}
