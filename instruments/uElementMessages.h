#pragma once

#include <QEvent>
#include <cstdint>

class QObject;
class TOVElement;

// The two window messages that other threads post to the run sheet.
constexpr int MsgStartAnim = 1125; // value: the send animation kind
constexpr int MsgSetOutput = 1126; // value: 1 on, 0 off

// A posted message: the element by its id, so that a message for an element destroyed
// meanwhile finds nothing, and a value.
class TElementMessage : public QEvent {
public:
    TElementMessage(int message, std::uint64_t elementId, int value)
        : QEvent(EventType(message)), ElementId(elementId), Value(value) {}

    static QEvent::Type EventType(int message) { return QEvent::Type(QEvent::User + message); }

    std::uint64_t ElementId;
    int Value;
};

// The object that handles the messages (the run sheet); null drops them.
void SetMessageTarget(QObject* target);
QObject* MessageTarget();
// Posts from any thread and returns at once; false when there is no target or no element.
bool PostElementMessage(int message, const TOVElement* element, int value);
