#include "workspace/uRunSheet.h"

#include "instruments/uElementHooks.h"
#include "instruments/uElementMessages.h"
#include "instruments/uOVElementBasis.h"
#include "instruments/uSendAnim.h"
#include "platform/uColors.h"
#include "platform/uHandOver.h"
#include "platform/uWidgetUpdates.h"
#include "workspace/uProjectCommands.h"

#include <QApplication>
#include <QKeyEvent>

TRunSheet* RunSheet = nullptr;

namespace {
constexpr TColor RunSheetColor = 0xD2EAEC;
} // namespace

TRunSheet::TRunSheet(QWidget* parent) : QWidget(parent) {
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, ToQColor(RunSheetColor));
    setPalette(palette);
    setAutoFillBackground(true);
    SetMessageTarget(this);
    // Keys go to the focused child first; only the application sees them before it does.
    qApp->installEventFilter(this);
}

TRunSheet::~TRunSheet() {
    if (MessageTarget() == this) SetMessageTarget(nullptr);
}

bool TRunSheet::FormKeyDown(int& key, Qt::KeyboardModifiers shift) {
    if (KeyHook) KeyHook(key, shift);
    if (key == 0) return true;
    if (!(shift & Qt::ControlModifier) || (key != Qt::Key_S && key != Qt::Key_O)) return false;
    // Handled keys are consumed: the dialog's own key events reset what tells a key passed up
    // to the parents from a new one, so the same Ctrl+O would open the dialog again.
    const int handled = key;
    key = 0;
    if (handled == Qt::Key_S)
        ProjectCommands().Save();
    else
        ProjectCommands().Open();
    return true;
}

bool TRunSheet::eventFilter(QObject* watched, QEvent* event) {
    // Any event may be a message another thread posted.
    TakeOver(event);
    if (event->type() == QEvent::KeyRelease) previewed = {};
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType()) return false;
    auto* target = static_cast<QWidget*>(watched);
    if (target != this && !isAncestorOf(target)) return false;
    auto* keyEvent = static_cast<QKeyEvent*>(event);
    // A key its receiver ignored comes again for each parent, as the same event.
    const bool passedUp = event == previewed.event && keyEvent->timestamp() == previewed.timestamp &&
                          keyEvent->key() == previewed.key && previewed.at && target != previewed.at &&
                          target->isAncestorOf(previewed.at);
    previewed = {event, keyEvent->timestamp(), keyEvent->key(), target};
    if (passedUp) return false;
    int key = keyEvent->key();
    return FormKeyDown(key, keyEvent->modifiers());
}

void TRunSheet::BeginUpdate() {
    if (updateCount++ == 0) setUpdatesEnabled(false);
}

void TRunSheet::EndUpdate() {
    if (updateCount == 0) return;
    if (--updateCount == 0) ResumeUpdates(this);
}

void TRunSheet::AnimMessage(const TElementMessage& message) {
    TOVElement* element = TOVElement::FindElement(message.ElementId);
    if (!element) return;
    const int kind = TakeQueuedAnim(*element, message.Value);
    if (!SheetHooks().OnCurrentSheet(element)) return;
    TAnim::Start(element, element->width(), TAnim::BarHeight, kind);
}

void TRunSheet::SetOutputMessage(const TElementMessage& message) {
    if (TOVElement* element = TOVElement::FindElement(message.ElementId))
        element->SetOutput(message.Value != 0);
}

void TRunSheet::customEvent(QEvent* event) {
    TakeOver(event);
    if (event->type() == TElementMessage::EventType(MsgStartAnim))
        AnimMessage(static_cast<const TElementMessage&>(*event));
    else if (event->type() == TElementMessage::EventType(MsgSetOutput))
        SetOutputMessage(static_cast<const TElementMessage&>(*event));
}
