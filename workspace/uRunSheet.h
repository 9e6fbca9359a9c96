#pragma once

#include <QWidget>

class TElementMessage;

// The host of all sheets. It receives the window messages that other threads post for
// instruments (instruments/uElementMessages.h) and handles them on the main thread.
class TRunSheet : public QWidget {
public:
    // Becomes the target of the instruments' messages.
    explicit TRunSheet(QWidget* parent = nullptr);
    ~TRunSheet() override;

    // MsgStartAnim: a send animation on the element, only when it lies on the shown sheet.
    void AnimMessage(const TElementMessage& message);
    // MsgSetOutput: the element's SetOutput with the posted value.
    void SetOutputMessage(const TElementMessage& message);

protected:
    void customEvent(QEvent* event) override;
};
