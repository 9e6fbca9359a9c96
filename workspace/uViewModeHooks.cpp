/*
 * Connects the mode-switching hooks to the views: each step forwards to the existing console,
 * terminal, channel table or interface sheet, and does nothing when that view does not exist.
 */
#include "workspace/uViewModeHooks.h"

#include "interfaces/uInterfaceSheet.h"
#include "persistence/uProjectHooks.h"
#include "workspace/uChannelTable.h"
#include "workspace/uConsoleSheet.h"
#include "workspace/uSheetSelect.h"
#include "workspace/uTermSheet.h"

#include <QPlainTextEdit>
#include <QScrollBar>

namespace {

class TViewModeHooks : public TModeHooks {
public:
    // The property panel hides the same way for the project commands.
    void HidePropertyPanel() override { CallHook(ProjectHooks.HidePropertyPanel); }
    void ScrollConsoleToEnd() override {
        if (!Cons) return;
        QScrollBar* bar = Cons->Sheet().MemoCons->verticalScrollBar();
        // Setting the scroll bar to its maximum brings the console's last line into view.
        bar->setValue(bar->maximum());
    }
    void FillPortChoice() override {
        if (Term) Term->FillPortChoice();
    }
    void HideChannelTable() override {
        if (ChannelTable) ChannelTable->Hide();
    }
    void UpdateAllPortBoxes() override { ::UpdateAllPortBoxes(); }
    void UpdateAdresses() override {
        if (InterfaceSheet) InterfaceSheet->UpdateAdresses();
    }
};

} // namespace

void InstallViewModeHooks() {
    // Static, so the installed hooks stay valid for the whole run of the program.
    static TViewModeHooks hooks;
    InstallModeHooks(&hooks);
}
