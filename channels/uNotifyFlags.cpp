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
    if (NotifyFlags.SendLoss.exchange(false)) window.SetNoticeEnabled(TNotice::SendLoss, true);
    if (NotifyFlags.RecvLoss.exchange(false)) window.SetNoticeEnabled(TNotice::RecvLoss, true);
    if (NotifyFlags.ConnLost.exchange(false)) window.SetNoticeEnabled(TNotice::ConnLost, true);
}

void OnSendLoss(void* flags) {
    static_cast<TNotifyFlags*>(flags)->SendLoss = true;
}

void OnReceiveLoss(void* flags) {
    static_cast<TNotifyFlags*>(flags)->RecvLoss = true;
}
