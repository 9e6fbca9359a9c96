/*
 * Receives wire frames into the channel store, notifies the receivers of each channel, and keeps
 * track of which elements are registered on which channels. ParseFrame works in two steps:
 * ScanFrame checks and converts the frame without any lock, and StoreFrame stores the value and
 * notifies under ValuesLock, except for channel 0, which only goes to the console hooks.
 * TValuesBatch reuses those two steps while holding the lock across a whole block. It defers the
 * notifications of latest-value channels in its pending array, and Flush sends them out before any
 * other frame is stored and before the lock is released. The receiverChannels and senderChannels
 * maps mirror the per-channel lists, so RemoveElement touches only the channels an element was
 * registered on.
 */
#include "channels/uTerminal.h"

#include "channels/uNumConvert.h"
#include "channels/uTerminalHooks.h"

#include <iterator>

TTerminal* Terminal = nullptr;

namespace {
constexpr int HeartbeatMs = 400;
constexpr int MonitorMs = 100;
constexpr int SendQueueMaximum = 100;
} // namespace

bool TKanal::AddReceiver(TOVElement* element) {
    // The compile driver decides again once every receiver is in.
    LatestValueOnly = false;
    if (Receivers.Contains(element)) return false;
    Receivers.Add(element);
    return true;
}

bool TKanal::AddSender(TOVElement* element) {
    if (Senders.Contains(element)) return false;
    Senders.Add(element);
    return true;
}

TTerminal::TTerminal() {
    SendQueue.SetMaxCount(SendQueueMaximum);
    // A frame dropped by the full queue is reported through OnSendLoss rather than to the sender.
    SendQueue.SetOverflowCallback(OnSendLoss, &NotifyFlags);
    heartbeat.setInterval(HeartbeatMs);
    monitor.setInterval(MonitorMs);
    QObject::connect(&heartbeat, &QTimer::timeout, [this] { HeartbeatTimer(); });
    QObject::connect(&monitor, &QTimer::timeout, [this] { MonitorTimer(); });
    ResetChannels();
}

TTerminal::~TTerminal() {
    // Stop returns at once when no transmit thread was ever created.
    TTransmitThread::Stop(transmitThread);
}

void TTerminal::ParseFrame(std::string_view frame, const TChannelFilter* filter, bool notify, bool& ok) {
    ok = false;
    TScannedFrame scanned;
    // A rejected frame leaves ok false and nothing stored.
    if (!ScanFrame(frame, filter, scanned)) return;
    if (scanned.Channel == 0) {
        StoreFrame(scanned, notify, ok);
        return;
    }
    std::lock_guard guard(ValuesLock);
    StoreFrame(scanned, notify, ok);
}

bool TTerminal::ScanFrame(std::string_view frame, const TChannelFilter* filter,
                          TScannedFrame& scanned) const {
    const std::size_t length = frame.size();
    // Example "#12F3.5;": the length is 8, the letter is found at index 3, the digits are "12" and
    // the value is "3.5".
    if (length < 2 || frame.front() != '#' || frame.back() != ';') return false;

    // The type letter stands at index 2, 3 or 4, before the final ";".
    std::size_t letter = 0;
    // The search starts at index 2, so the channel always has at least one character, and i + 1 <
    // length keeps the letter before ";". For example, "#F;" never enters the loop and is
    // rejected.
    for (std::size_t i = 2; i <= 4 && i + 1 < length; ++i) {
        if (frame[i] == 'F' || frame[i] == 'S') {
            letter = i;
            break;
        }
    }
    if (letter == 0) return false;

    // 1 to 3 characters: plain digits are read here, anything else as TryStrToIntDigits reads it.
    const std::string_view digits = frame.substr(1, letter - 1);
    int channel = 0;
    bool converted = true;
    for (const char c : digits) {
        if (c < '0' || c > '9') {
            converted = false;
            break;
        }
        channel = channel * 10 + (c - '0');
    }
    if (!converted) channel = TryStrToIntDigits(digits, converted);
    if (!converted || !ValidChannel(channel)) return false;
    if (filter && !filter->Admits(channel)) return false;

    scanned.Channel = channel;
    scanned.Letter = frame[letter];
    if (channel == 0) {
        // The console takes the payload with its type letter.
        scanned.Value = frame.substr(letter, length - 1 - letter);
        return true;
    }
    scanned.Value = frame.substr(letter + 1, length - 2 - letter);
    if (scanned.Letter == 'F') {
        scanned.Number = TryStrToFloatAnySep(scanned.Value, converted);
        // A number that does not convert rejects the frame before anything is stored; text frames
        // need no conversion.
        if (!converted) return false;
    }
    return true;
}

void TTerminal::StoreFrame(const TScannedFrame& scanned, bool notify, bool& ok) {
    const int channel = scanned.Channel;
    if (channel == 0) {
        // For the console, ok is exactly what AddText reports as taken.
        ConsoleHooks().AddText(scanned.Value, ok);
        return;
    }
    // ok stays true for a frame parsed with notify false. With notify true, it becomes whether any
    // receiver was reached.
    ok = true;
    if (scanned.Letter == 'F') {
        Kanal[channel].Value = scanned.Number;
        if (notify) NotifyFloat(channel, ok);
    } else {
        Kanal[channel].Text.assign(scanned.Value);
        if (notify) NotifyString(channel, ok);
    }
}

// Owed notifications go out before the lock is released, so no channel is left with NotifyPending
// set.
TValuesBatch::~TValuesBatch() {
    if (!held) return;
    Flush();
    terminal.ValuesLock.unlock();
}

void TValuesBatch::Hold() {
    TValuesLock& lock = terminal.ValuesLock;
    if (held && lock.Contended()) {
        // Let the waiting threads in before going on: they have taken the lock once they no
        // longer count as waiting. The wait is bounded, in case one of them is slow to wake.
        Flush();
        lock.unlock();
        held = false;
        for (int i = 0; i < 1000 && lock.Contended(); ++i)
            std::this_thread::yield();
    }
    if (!held) {
        lock.lock();
        held = true;
    }
}

void TValuesBatch::Flush() {
    for (int i = 0; i < pendingCount; ++i) {
        const int channel = pending[i];
        // Clearing the flag first lets the channel's next number queue a fresh notification. The
        // reached result is ignored because ok was already reported when the value was stored.
        terminal.Kanal[channel].NotifyPending = false;
        bool reached = false;
        terminal.NotifyFloat(channel, reached);
    }
    pendingCount = 0;
}

void TValuesBatch::ParseFrame(std::string_view frame, const TChannelFilter* filter, bool notify, bool& ok) {
    ok = false;
    TTerminal::TScannedFrame scanned;
    // The frame is scanned before Hold, so a rejected frame neither takes the lock nor lets a
    // waiting thread in.
    if (!terminal.ScanFrame(frame, filter, scanned)) return;
    Hold();
    // A receiver owed a notification must not see what this frame changes.
    Flush();
    terminal.StoreFrame(scanned, notify, ok);
}

void TValuesBatch::StoreNumberHeld(TKanal& k, int channel, double value, bool notify, bool& ok) {
    Hold();
    // Without deferral, the owed notifications go out first so that receivers see the values in
    // arrival order.
    if (!notify || !k.LatestValueOnly) {
        Flush();
        TTerminal::TScannedFrame scanned;
        scanned.Channel = channel;
        scanned.Letter = 'F';
        scanned.Number = value;
        terminal.StoreFrame(scanned, notify, ok);
        return;
    }
    k.Value = value;
    // The value is stored now and its notification comes later, so ok can only tell whether the
    // channel has any receiver.
    ok = k.Receivers.Count() > 0;
    if (k.NotifyPending) return;
    // pending holds 16 channels; a 17th distinct channel first sends the owed 16, and the array
    // restarts.
    if (pendingCount == int(std::size(pending))) Flush();
    k.NotifyPending = true;
    pending[pendingCount++] = channel;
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
    // Checking Count again also stops the walk when the list shrank during a notification.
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
    // The channel is recorded only when the element is new on it, so RemoveElement removes it once
    // per channel.
    if (ValidChannel(channel) && Kanal[channel].AddReceiver(element))
        receiverChannels[element].push_back(channel);
}

void TTerminal::AddSender(int channel, TOVElement* element) {
    if (ValidChannel(channel) && Kanal[channel].AddSender(element))
        senderChannels[element].push_back(channel);
}

void TTerminal::ClearReceivers() {
    for (TKanal& k : Kanal) {
        k.Receivers.Clear();
        k.LatestValueOnly = false;
    }
    receiverChannels.clear();
}

void TTerminal::ClearSenders() {
    for (TKanal& k : Kanal)
        k.Senders.Clear();
    senderChannels.clear();
}

void TTerminal::RemoveElement(TOVElement* element) {
    std::lock_guard guard(ValuesLock);
    // extract takes the map entry out along with its channel list; an element never registered
    // finds nothing and changes nothing.
    if (const auto node = receiverChannels.extract(element))
        for (const int channel : node.mapped())
            Kanal[channel].Receivers.Remove(element);
    if (const auto node = senderChannels.extract(element))
        for (const int channel : node.mapped())
            Kanal[channel].Senders.Remove(element);
}

// Unlike ClearReceivers, this zeroes every value and takes ValuesLock; Senders, Text and Comment
// are left as they are.
void TTerminal::ResetChannels() {
    std::lock_guard guard(ValuesLock);
    for (TKanal& k : Kanal) {
        k.Value = 0;
        k.Receivers.Clear();
        k.LatestValueOnly = false;
    }
    receiverChannels.clear();
}

// Only numbers are zeroed; texts, comments and registrations stay.
void TTerminal::ClearValues() {
    std::lock_guard guard(ValuesLock);
    for (TKanal& k : Kanal)
        k.Value = 0;
}

void TTerminal::ClearComments() {
    for (TKanal& k : Kanal)
        k.Comment.clear();
}
