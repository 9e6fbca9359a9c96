#pragma once

#include "channels/uBuffer.h"
#include "channels/uChannelFilter.h"
#include "channels/uLists.h"
#include "channels/uNotifyFlags.h"
#include "channels/uTransmitThread.h"

#include <QTimer>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <vector>

class TEvaluationHooks;
class TOVElement;

constexpr int ChannelCount = 1000;
// The longest frame, "#" and ";" included, in either direction.
constexpr int MaxFrameLength = 255;

// One channel of the store. Value and Text are written and read under TTerminal::ValuesLock.
// Receivers and Senders change only on the main thread while disconnected, through the
// registration of TTerminal, which keeps track of where each element stands.
class TKanal {
public:
    double Value = 0;    // last number received or sent
    std::string Text;    // last text received or sent
    std::string Comment; // the user's comment
    TPtrList<TOVElement> Receivers;
    TPtrList<TOVElement> Senders;
    // Every receiver shows only the channel's latest number, so the number frames of one received
    // block notify them once, after the last; set by the compile driver while disconnected.
    bool LatestValueOnly = false;
    // Such a notification is still owed; under ValuesLock, by the thread holding it.
    bool NotifyPending = false;

    // Each appends the element unless it is already in the list; true when it did.
    bool AddReceiver(TOVElement* element);
    bool AddSender(TOVElement* element);
};

// The channel store's values lock: re-entrant, and it tells whether another thread waits for it,
// so that a thread holding it across the frames of a received block (TValuesBatch) lets that
// thread in between two frames.
class TValuesLock {
public:
    void lock() {
        if (mutex.try_lock()) return;
        waiting.fetch_add(1, std::memory_order_relaxed);
        mutex.lock();
        waiting.fetch_sub(1, std::memory_order_relaxed);
    }
    bool try_lock() { return mutex.try_lock(); }
    void unlock() { mutex.unlock(); }
    // Takes the lock unless giveUp() turns true while waiting for it: for a thread that another
    // thread may wait for while that one holds the lock.
    template <class GiveUp> bool LockUnless(GiveUp&& giveUp) {
        if (mutex.try_lock()) return true;
        waiting.fetch_add(1, std::memory_order_relaxed);
        bool taken = false;
        // Sleeps in short steps rather than spinning: many samplers may wait here at once.
        do
            taken = mutex.try_lock_for(std::chrono::milliseconds(1));
        while (!taken && !giveUp());
        waiting.fetch_sub(1, std::memory_order_relaxed);
        return taken;
    }
    // Some thread waits to take the lock.
    bool Contended() const { return waiting.load(std::memory_order_relaxed) > 0; }

private:
    std::recursive_timed_mutex mutex;
    std::atomic<int> waiting{0};
};

// The program's single channel store and endpoint of the wire protocol ("#" channel "F" number ";"
// or "#" channel "S" text ";"). Channel 0 carries console text and is never stored.
//
// Lock order: ValuesLock, then SendLock, then a buffer's own lock; nothing waits for ValuesLock
// while holding SendLock. Connecting, disconnecting and the timers run on the main thread.
class TTerminal {
public:
    TTerminal();
    ~TTerminal();
    TTerminal(const TTerminal&) = delete;
    TTerminal& operator=(const TTerminal&) = delete;

    TKanal Kanal[ChannelCount];
    // Guards channel values and texts and the notification of receivers; re-entrant because
    // a receiver may send (and so notify) from inside its own notification.
    TValuesLock ValuesLock;
    // Makes appending to SendQueue and the port query one step.
    std::mutex SendLock;
    // (frame, channel) pairs waiting for the transmit thread; keeps at most 101 between two drains.
    TStringIntExtendBuffer SendQueue{15};
    // The channel whose receivers are being notified; read and restored under ValuesLock.
    int CurrentChannel = 0;

    bool Connected() const { return connected.load(std::memory_order_acquire); }

    // Receiving, on the thread that delivered the frame. filter is the receiving port's channel
    // filter, or none for typed-in frames; notify is false for a frame that came after "/".
    // ok: the frame reached someone (a receiver, the console, or it was a silent frame).
    void ParseFrame(std::string_view frame, const TChannelFilter* filter, bool notify, bool& ok);
    // Hand the channel's new number or text to its receivers; the caller holds ValuesLock.
    void NotifyFloat(int channel, bool& reached);
    void NotifyString(int channel, bool& reached);
    // Evaluates one element's source under ValuesLock, outside any notification.
    void CalculateLocked(TOVElement* element);

    // Registration, by the compile driver while disconnected.
    void AddReceiver(int channel, TOVElement* element);
    void AddSender(int channel, TOVElement* element);
    void ClearReceivers();
    void ClearSenders();
    // Takes a dying element out of the receiver and sender lists of the channels it was
    // registered on, under ValuesLock: no notification reaches it afterwards.
    void RemoveElement(TOVElement* element);
    void ResetChannels();
    void ClearValues();
    void ClearComments();

    // Sending, on the thread that operates the instrument. ok is true when the frame was
    // queued and some connected interface carries the channel; false on every other path.
    void SendRaw(int channel, std::string_view frame, bool& ok);
    // Refuses NaN and the infinities, which no receiver takes for a number.
    void SendFloat(int channel, double value, bool& ok);
    // Sends the text exactly as given when it converts to a number; echoes the number.
    void SendFloatText(int channel, std::string_view text, bool& ok);
    // Refuses a text holding ";" or "#", which would end or restart the frame at the peer.
    void SendString(int channel, std::string_view text, bool& ok);
    // Whether SendString takes the text: no ";" or "#", and its frame within MaxFrameLength.
    static bool CanCarryText(int channel, std::string_view text);

    void Connect();
    void Disconnect();
    void StartRun();
    void StopRun();
    void SetStatus(int status);
    int Status() const { return status; }
    void ToggleAlive();
    void HeartbeatTimer();
    void MonitorTimer();

private:
    friend class TValuesBatch;

    // A frame that passed the checks: its channel, type letter and value (the number converted).
    struct TScannedFrame {
        int Channel = 0;
        char Letter = 0;
        std::string_view Value;
        double Number = 0;
    };
    // The checks and conversions of ParseFrame, which need no lock; false when rejected.
    bool ScanFrame(std::string_view frame, const TChannelFilter* filter, TScannedFrame& scanned) const;
    // Stores and notifies; the caller holds ValuesLock (a console frame needs no lock).
    void StoreFrame(const TScannedFrame& scanned, bool notify, bool& ok);

    static bool ValidChannel(int channel) { return channel >= 0 && channel < ChannelCount; }
    // NotifyFloat and NotifyString: each receiver of the channel goes to the evaluation's step.
    template <void (TEvaluationHooks::*Evaluate)(TOVElement*)>
    void NotifyReceivers(int channel, bool& reached);

    // The channels each element was registered on since the lists were last emptied, so that
    // an element leaves them without a walk of all channels.
    using TRegistrations = std::unordered_map<const TOVElement*, std::vector<int>>;
    TRegistrations receiverChannels;
    TRegistrations senderChannels;

    std::atomic<bool> connected{false};
    int status = 0; // 0 disconnected, 1 connecting, 2 connected; main thread only
    bool alive = false;
    QTimer heartbeat;
    QTimer monitor;
    std::unique_ptr<TTransmitThread> transmitThread;
};

// Parses the frames of one received block holding ValuesLock from the first frame to the end of
// the block, instead of taking it once per frame. Between two frames it lets go as soon as another
// thread waits for the lock, so the main thread waits for one frame's evaluation at most. One per
// block, on the receiving thread.
class TValuesBatch {
public:
    explicit TValuesBatch(TTerminal& terminal) : terminal(terminal) {}
    ~TValuesBatch();
    TValuesBatch(const TValuesBatch&) = delete;
    TValuesBatch& operator=(const TValuesBatch&) = delete;

    // As TTerminal::ParseFrame.
    void ParseFrame(std::string_view frame, const TChannelFilter* filter, bool notify, bool& ok);
    // As ParseFrame, for a number frame already taken apart (channel 1..999).
    void StoreNumber(int channel, double value, const TChannelFilter* filter, bool notify, bool& ok) {
        ok = false;
        if (filter && !filter->Admits(channel)) return;
        TKanal& k = terminal.Kanal[channel];
        // The stream's usual next frame: its receivers already wait for the end of the block.
        if (held && notify && k.NotifyPending && !terminal.ValuesLock.Contended()) {
            k.Value = value;
            ok = true;
            return;
        }
        StoreNumberHeld(k, channel, value, notify, ok);
    }

private:
    void StoreNumberHeld(TKanal& k, int channel, double value, bool notify, bool& ok);
    // Takes the lock, first letting a waiting thread in; owed notifications go out before.
    void Hold();
    // Sends the owed notifications of latest-value channels.
    void Flush();

    TTerminal& terminal;
    bool held = false;
    int pendingCount = 0;
    int pending[16];
};

// The one store, created at start-up and freed after the message loop.
extern TTerminal* Terminal;
