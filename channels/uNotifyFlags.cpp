/*
 * Holds the program's single set of loss flags and carries them to the main window. The overflow
 * callbacks raise a flag from any thread through the context pointer they get. ShowNotifications
 * turns each raised flag into a red label. ResetNotifications clears the flags and greys the
 * labels together.
 */
#include "channels/uNotifyFlags.h"

#include "channels/uTerminalHooks.h"

TNotifyFlags NotifyFlags;

void ResetNotifications() {
    NotifyFlags.SendLoss = false;
    NotifyFlags.RecvLoss = false;
    NotifyFlags.ConnLost = false;
    TMainWindowHooks& window = MainWindowHooks();
    window.SetNoticeEnabled(TNotice::SendLoss, false);
    window.SetNoticeEnabled(TNotice::RecvLoss, false);
    window.SetNoticeEnabled(TNotice::ConnLost, false);
}

void ShowNotifications() {
    TMainWindowHooks& window = MainWindowHooks();
    // exchange reads and clears the flag in one atomic step, so a flag raised after this point
    // stays up until the next heartbeat.
    if (NotifyFlags.SendLoss.exchange(false)) window.SetNoticeEnabled(TNotice::SendLoss, true);
    if (NotifyFlags.RecvLoss.exchange(false)) window.SetNoticeEnabled(TNotice::RecvLoss, true);
    if (NotifyFlags.ConnLost.exchange(false)) window.SetNoticeEnabled(TNotice::ConnLost, true);
}

// A burst drops many items in a row: the flag is written only when it changes.
void OnSendLoss(void* flags) {
    std::atomic<bool>& raised = static_cast<TNotifyFlags*>(flags)->SendLoss;
    if (!raised.load(std::memory_order_relaxed)) raised = true;
}

void OnReceiveLoss(void* flags) {
    std::atomic<bool>& raised = static_cast<TNotifyFlags*>(flags)->RecvLoss;
    if (!raised.load(std::memory_order_relaxed)) raised = true;
}
