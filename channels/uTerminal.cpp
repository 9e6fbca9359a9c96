#include "channels/uTerminal.h"

#include "channels/uNumConvert.h"
#include "channels/uTerminalHooks.h"

TTerminal* Terminal = nullptr;

namespace {
constexpr int HeartbeatMs = 400;
constexpr int MonitorMs = 100;
constexpr int SendQueueMaximum = 100;
} // namespace

void TKanal::AddReceiver(TOVElement* element) {
    if (!Receivers.Contains(element)) Receivers.Add(element);
}

void TKanal::AddSender(TOVElement* element) {
    if (!Senders.Contains(element)) Senders.Add(element);
}

TTerminal::TTerminal() {
    SendQueue.SetMaxCount(SendQueueMaximum);
    SendQueue.SetOverflowCallback(OnSendLoss, &NotifyFlags);
    heartbeat.setInterval(HeartbeatMs);
    monitor.setInterval(MonitorMs);
    QObject::connect(&heartbeat, &QTimer::timeout, [this] { HeartbeatTimer(); });
    QObject::connect(&monitor, &QTimer::timeout, [this] { MonitorTimer(); });
    ResetChannels();
}

TTerminal::~TTerminal() {
    TTransmitThread::Stop(transmitThread);
}

void TTerminal::ParseFrame(std::string_view frame, const TChannelFilter* filter, bool notify, bool& ok) {
    ok = false;
    const std::size_t length = frame.size();
    if (length < 2 || frame.front() != '#' || frame.back() != ';') return;

    // The type letter stands at index 2, 3 or 4, before the final ";".
    std::size_t letter = 0;
    for (std::size_t i = 2; i <= 4 && i + 1 < length; ++i) {
        if (frame[i] == 'F' || frame[i] == 'S') {
            letter = i;
            break;
        }
    }
    if (letter == 0) return;

    bool converted = false;
    const int channel = TryStrToIntDigits(frame.substr(1, letter - 1), converted);
    if (!converted || !ValidChannel(channel)) return;
    if (filter && !filter->Admits(channel)) return;

    if (channel == 0) {
        ConsoleHooks().AddText(frame.substr(letter, length - 1 - letter), ok);
        return;
    }

    const std::string_view value = frame.substr(letter + 1, length - 2 - letter);
    if (frame[letter] == 'F') {
        const double number = TryStrToFloatAnySep(value, converted);
        if (!converted) return;
        ok = true;
        std::lock_guard guard(ValuesLock);
        Kanal[channel].Value = number;
        if (notify) NotifyFloat(channel, ok);
    } else {
        ok = true;
        std::lock_guard guard(ValuesLock);
        Kanal[channel].Text.assign(value);
        if (notify) NotifyString(channel, ok);
    }
}

// The walk stops at the list's length when it began, so receivers registered meanwhile are
// not reached; no copy of the list is made on this hot path.
template <void (TEvaluationHooks::*Evaluate)(TOVElement*)>
void TTerminal::NotifyReceivers(int channel, bool& reached) {
    reached = false;
    if (!ValidChannel(channel)) return;
    CurrentChannel = channel;
    const TPtrList<TOVElement>& receivers = Kanal[channel].Receivers;
    const int n = receivers.Count();
    TEvaluationHooks& evaluation = EvaluationHooks();
    for (int i = 0; i < n && i < receivers.Count(); ++i) {
        (evaluation.*Evaluate)(receivers[i]);
        reached = true;
    }
}

void TTerminal::NotifyFloat(int channel, bool& reached) {
    NotifyReceivers<&TEvaluationHooks::Calculate>(channel, reached);
}

void TTerminal::NotifyString(int channel, bool& reached) {
    NotifyReceivers<&TEvaluationHooks::CalculateString>(channel, reached);
}

void TTerminal::CalculateLocked(TOVElement* element) {
    std::lock_guard guard(ValuesLock);
    EvaluationHooks().Calculate(element);
}

void TTerminal::AddReceiver(int channel, TOVElement* element) {
    if (ValidChannel(channel)) Kanal[channel].AddReceiver(element);
}

void TTerminal::AddSender(int channel, TOVElement* element) {
    if (ValidChannel(channel)) Kanal[channel].AddSender(element);
}

void TTerminal::ClearReceivers() {
    for (TKanal& k : Kanal)
        k.Receivers.Clear();
}

void TTerminal::ClearSenders() {
    for (TKanal& k : Kanal)
        k.Senders.Clear();
}

void TTerminal::ResetChannels() {
    std::lock_guard guard(ValuesLock);
    for (TKanal& k : Kanal) {
        k.Value = 0;
        k.Receivers.Clear();
    }
}

void TTerminal::ClearValues() {
    std::lock_guard guard(ValuesLock);
    for (TKanal& k : Kanal)
        k.Value = 0;
}

void TTerminal::ClearComments() {
    for (TKanal& k : Kanal)
        k.Comment.clear();
}
