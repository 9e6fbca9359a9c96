#pragma once

#include <atomic>

// The three loss notices of the main window. Any thread raises a flag; the heartbeat shows
// each raised flag as its red label, and only ResetNotifications greys the labels again.
// A notice raised between the heartbeat's read and clear of the same flag may be lost.
enum class TNotice { SendLoss, RecvLoss, ConnLost };

struct TNotifyFlags {
    std::atomic<bool> SendLoss{false};
    std::atomic<bool> RecvLoss{false};
    std::atomic<bool> ConnLost{false};
};

extern TNotifyFlags NotifyFlags;

// Clears all three flags and greys all three labels.
void ResetNotifications();
// Turns the label of every raised flag red and clears the flag.
void ShowNotifications();
// Overflow callbacks of the exchange buffers; the context is the TNotifyFlags to raise.
void OnSendLoss(void* flags);
void OnReceiveLoss(void* flags);
