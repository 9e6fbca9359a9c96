#include "instruments/uEditNotice.h"

#include "instruments/uOVElementBasis.h"

#include <QEvent>
#include <QLineEdit>

namespace {

// Sees the edit field's focus come and go; a child of the field, so it goes with it.
class TFocusNotice : public QObject {
public:
    explicit TFocusNotice(QLineEdit& edit) : QObject(&edit), edit(edit) { edit.installEventFilter(this); }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)
            TOVElement::NotifyWebVisuOwner(edit);
        return false;
    }

private:
    QLineEdit& edit;
};

} // namespace

void NotifyWebVisuOnEdit(QLineEdit& edit) {
    const auto notify = [&edit] { TOVElement::NotifyWebVisuOwner(edit); };
    QObject::connect(&edit, &QLineEdit::textChanged, &edit, notify);
    QObject::connect(&edit, &QLineEdit::cursorPositionChanged, &edit, notify);
    QObject::connect(&edit, &QLineEdit::selectionChanged, &edit, notify);
    new TFocusNotice(edit);
}
