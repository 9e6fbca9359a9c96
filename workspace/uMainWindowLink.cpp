#include "workspace/uMainWindowLink.h"

#include "workspace/uMain.h"
#include "workspace/uShape.h"
#include "workspace/uSheetSelect.h"
#include "workspace/uTabBar.h"

#include <QCoreApplication>
#include <QLabel>

void TMainWindowLink::SetStatusColor(TColor color) {
    form.ConnectStatus3->SetBrush(color);
}

void TMainWindowLink::SetStatusCaption(const QString& caption) {
    form.StatusLabel->setText(caption);
}

void TMainWindowLink::SetAliveVisible(bool visible) {
    form.Alive->setVisible(visible);
}

void TMainWindowLink::SetAliveColor(TColor color) {
    form.Alive->SetBrush(color);
}

void TMainWindowLink::SetNoticeEnabled(TNotice notice, bool enabled) {
    QLabel* label = notice == TNotice::SendLoss   ? form.LabelNotifySendLoss
                    : notice == TNotice::RecvLoss ? form.LabelNotifyRecvLoss
                                                  : form.LabelNotifyConnLost;
    label->setEnabled(enabled);
}

void TMainWindowLink::SetEditTabEnabled(bool enabled) {
    if (form.TabBar) form.TabBar->Tab(miEdit)->setEnabled(enabled);
}

void TMainWindowLink::SelectModeTab(int index) {
    if (form.TabBar) form.TabBar->SelectTab(index);
}

void TMainWindowLink::ProcessPendingEvents() {
    // Repaints and timers only: a click or key waiting now would act on a half-made state (a
    // click on the edit tab during a connect would end connected in edit mode).
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}
