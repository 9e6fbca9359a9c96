#include "workspace/uRunSheet.h"

#include "instruments/uElementHooks.h"
#include "instruments/uElementMessages.h"
#include "instruments/uOVElementBasis.h"
#include "instruments/uSendAnim.h"
#include "platform/uColors.h"

namespace {
constexpr TColor RunSheetColor = 0xD2EAEC;
} // namespace

TRunSheet::TRunSheet(QWidget* parent) : QWidget(parent) {
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, ToQColor(RunSheetColor));
    setPalette(palette);
    setAutoFillBackground(true);
    SetMessageTarget(this);
}

TRunSheet::~TRunSheet() {
    if (MessageTarget() == this) SetMessageTarget(nullptr);
}

void TRunSheet::AnimMessage(const TElementMessage& message) {
    TOVElement* element = TOVElement::FindElement(message.ElementId);
    if (!element || !SheetHooks().OnCurrentSheet(element)) return;
    new TAnim(element, element->width(), TAnim::BarHeight, message.Value);
}

void TRunSheet::SetOutputMessage(const TElementMessage& message) {
    if (TOVElement* element = TOVElement::FindElement(message.ElementId))
        element->SetOutput(message.Value != 0);
}

void TRunSheet::customEvent(QEvent* event) {
    if (event->type() == TElementMessage::EventType(MsgStartAnim))
        AnimMessage(static_cast<const TElementMessage&>(*event));
    else if (event->type() == TElementMessage::EventType(MsgSetOutput))
        SetOutputMessage(static_cast<const TElementMessage&>(*event));
}
