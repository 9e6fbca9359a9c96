#include "channels/uNumConvert.h"
#include "channels/uTerminal.h"
#include "channels/uTerminalHooks.h"

#include <cmath>

namespace {

std::string BuildFrame(int channel, char letter, std::string_view value) {
    std::string frame;
    frame.reserve(value.size() + 7);
    frame += '#';
    frame += std::to_string(channel);
    frame += letter;
    frame += value;
    frame += ';';
    return frame;
}

bool FitsFrame(std::string_view frame) {
    return frame.size() <= std::size_t(MaxFrameLength);
}

} // namespace

void TTerminal::SendRaw(int channel, std::string_view frame, bool& ok) {
    ok = false;
    if (!ValidChannel(channel) || !FitsFrame(frame)) return;
    std::lock_guard guard(SendLock);
    // Checked under SendLock: once Disconnect has cleared the flag nothing more is queued.
    if (!Connected()) return;
    // A frame dropped by the full queue has raised the send-loss notice through the queue.
    if (!SendQueue.Add(frame, channel)) return;
    // Connected under SendLock: the transmit thread exists until Disconnect has cleared the flag.
    transmitThread->Wake();
    ok = PortHooks().HasPortForChannel(channel);
}

void TTerminal::SendFloat(int channel, double value, bool& ok) {
    ok = false;
    // "Nan" and "+Inf" are no number to any receiver: refused like a text that does not convert.
    if (!Connected() || !ValidChannel(channel) || !std::isfinite(value)) return;
    // A forwarding element sends for every value received; while the queue is full its frames
    // are dropped before they are built.
    if (SendQueue.Full())
        SendQueue.Refuse();
    else
        SendRaw(channel, BuildFrame(channel, 'F', FloatToStrUser(value)), ok);
    std::lock_guard guard(ValuesLock);
    Kanal[channel].Value = value;
    bool reached = false;
    NotifyFloat(channel, reached);
}

void TTerminal::SendFloatText(int channel, std::string_view text, bool& ok) {
    ok = false;
    if (!Connected() || !ValidChannel(channel)) return;
    bool converted = false;
    const double value = TryStrToFloatAnySep(text, converted);
    const std::string frame = BuildFrame(channel, 'F', text);
    // A refused send changes nothing, not even the local channel.
    if (!converted || !FitsFrame(frame)) return;
    SendRaw(channel, frame, ok);
    std::lock_guard guard(ValuesLock);
    Kanal[channel].Value = value;
    bool reached = false;
    NotifyFloat(channel, reached);
}

bool TTerminal::CanCarryText(int channel, std::string_view text) {
    // "#", the channel, "S", the text and ";".
    return ValidChannel(channel) && text.find_first_of(";#") == std::string_view::npos &&
           text.size() + std::to_string(channel).size() + 3 <= std::size_t(MaxFrameLength);
}

void TTerminal::SendString(int channel, std::string_view text, bool& ok) {
    ok = false;
    if (!Connected() || !CanCarryText(channel, text)) return;
    if (SendQueue.Full())
        SendQueue.Refuse();
    else
        SendRaw(channel, BuildFrame(channel, 'S', text), ok);
    std::lock_guard guard(ValuesLock);
    Kanal[channel].Text.assign(text);
    bool reached = false;
    NotifyString(channel, reached);
}
