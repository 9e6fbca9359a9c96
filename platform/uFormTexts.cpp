/*
 * Keeps one process-wide list of bindings, each holding a control, a resource string and the
 * setter that shows it. Binding applies the text at once, and TranslateForms replays the living
 * bindings in the current language.
 */
#include "platform/uFormTexts.h"

#include <QAbstractButton>
#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <algorithm>
#include <vector>

namespace {

struct TBinding {
    QPointer<QObject> Owner;
    const TResourceString* Text;
    std::function<void(const QString&)> Apply;
};

std::vector<TBinding>& Bindings() {
    static std::vector<TBinding> bindings;
    return bindings;
}

// Controls come and go with sheets and pages; the dead ones leave whenever the list has doubled.
void DropDeadBindings() {
    // The list's size right after the last sweep. The next sweep waits until the list reaches
    // twice this plus 16: with 10 live bindings it comes at 36 entries, and the very first one
    // comes at 16.
    static std::size_t liveAfterLastSweep = 0;
    std::vector<TBinding>& bindings = Bindings();
    if (bindings.size() < 2 * liveAfterLastSweep + 16) return;
    std::erase_if(bindings, [](const TBinding& b) { return b.Owner.isNull(); });
    liveAfterLastSweep = bindings.size();
}

} // namespace

void BindText(QObject* owner, const TResourceString& text, std::function<void(const QString&)> apply) {
    if (!owner || !apply) return;
    apply(RS(text));
    DropDeadBindings();
    Bindings().push_back({owner, &text, std::move(apply)});
}

void BindCaption(QLabel* label, const TResourceString& text) {
    BindText(label, text, [label](const QString& s) { label->setText(s); });
}

void BindCaption(QAbstractButton* button, const TResourceString& text) {
    BindText(button, text, [button](const QString& s) { button->setText(s); });
}

void BindCaption(QAction* action, const TResourceString& text) {
    BindText(action, text, [action](const QString& s) { action->setText(s); });
}

void BindTitle(QMenu* menu, const TResourceString& text) {
    BindText(menu, text, [menu](const QString& s) { menu->setTitle(s); });
}

void BindHint(QWidget* widget, const TResourceString& text) {
    BindText(widget, text, [widget](const QString& s) { widget->setToolTip(s); });
}

void BindWindowTitle(QWidget* widget, const TResourceString& text) {
    BindText(widget, text, [widget](const QString& s) { widget->setWindowTitle(s); });
}

void TranslateForms() {
    std::vector<TBinding>& bindings = Bindings();
    std::erase_if(bindings, [](const TBinding& b) { return b.Owner.isNull(); });
    // A setter may bind further texts; those take the current language already.
    const std::size_t count = bindings.size();
    // A setter that binds again may run the lazy sweep, which can shrink and shift the list, so
    // the second bound keeps i inside it.
    for (std::size_t i = 0; i < count && i < bindings.size(); ++i) {
        // An earlier setter may have destroyed this control.
        if (bindings[i].Owner.isNull()) continue;
        // The setter is copied rather than referenced, because a push_back by the setter can
        // reallocate the list and destroy the stored function while it runs.
        const std::function<void(const QString&)> apply = bindings[i].Apply;
        apply(RS(*bindings[i].Text));
    }
}
