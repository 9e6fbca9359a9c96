/*
 * Implements the terminal hooks' main-window calls on a TMainForm held by reference, so the form
 * must outlive this object. The methods set the status and notice widgets and the tab bar, and
 * pump pending events.
 */
#pragma once

#include "channels/uTerminalHooks.h"

class TMainForm;

// Shows the channel store's connection state on the main window.
class TMainWindowLink : public TMainWindowHooks {
public:
    explicit TMainWindowLink(TMainForm& form) : form(form) {}

    void SetStatusColor(TColor color) override;
    void SetStatusCaption(const QString& caption) override;
    void SetAliveVisible(bool visible) override;
    void SetAliveColor(TColor color) override;
    void SetNoticeEnabled(TNotice notice, bool enabled) override;
    void SetEditTabEnabled(bool enabled) override;
    void SelectModeTab(int index) override;
    void ProcessPendingEvents() override;

private:
    TMainForm& form;
};
