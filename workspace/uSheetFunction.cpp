#include "workspace/uSheetFunction.h"

#include "expression/uBuiltinFunctions.h"
#include "platform/uHandOver.h"
#include "workspace/uSheetTabs.h"

#include <QCoreApplication>
#include <atomic>

namespace {

// The tab the main thread has yet to select; -1 when none is waiting.
std::atomic<int> pendingTab{-1};

void SelectPendingTab() {
    const int index = pendingTab.exchange(-1);
    if (index >= 0 && SheetTabs) SheetTabs->SelectTab(index);
}

// The tab row's rule: the selected tab and indexes outside the tabs are ignored. The result is
// the tab selected once the request is done.
int SelectSheet(int index) {
    if (index < 0 || index >= TSheetTabs::PublishedCount()) {
        const int waiting = pendingTab.load();
        return waiting >= 0 ? waiting : TSheetTabs::PublishedSelected();
    }
    // Even on the main thread the switch waits for the event loop: the evaluation that asks for it
    // may run inside a refresh or a compile that walks the sheets.
    if (pendingTab.exchange(index) < 0 && QCoreApplication::instance())
        QueueCall(QCoreApplication::instance(), &SelectPendingTab);
    return index;
}

} // namespace

void InstallSheetFunction() {
    SetSheetSelectHook(&SelectSheet);
}
