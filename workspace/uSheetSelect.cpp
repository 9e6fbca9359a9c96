/*
 * Switches the main window among five modes and leaves panel and view work to hooks that other
 * modules install. ModeChange moves the keyboard onto the window, turns the ribbon page, and runs
 * the mode's Show step. Then, in run and edit mode, it hands the keyboard to the current sheet.
 * Each Show step hides the panels, shows its view, and compiles or clears indicators in its own
 * order.
 */
#include "workspace/uSheetSelect.h"

#include "channels/uTerminal.h"
#include "expression/uCompileDriver.h"
#include "instruments/uOVElementBasis.h"
#include "interfaces/uOVPorts.h"
#include "interfaces/uPortTile.h"
#include "platform/uHookSlot.h"
#include "workspace/uMain.h"
#include "workspace/uSheet.h"
#include "workspace/uSheetTabs.h"

#include <QApplication>
#include <QCoreApplication>
#include <QStackedWidget>

void InstallModeHooks(TModeHooks* hooks) {
    HookSlot<TModeHooks>().Install(hooks);
}

TModeHooks& ModeHooks() {
    return HookSlot<TModeHooks>().Get();
}

namespace {

// While pages and views change, the keyboard stays with the window itself: a focused control that
// is hidden hands the focus on along the tab chain, to the first button of the new page, where
// Enter would press it.
void HoldFocusInWindow() {
    QWidget* window = MainForm->centralWidget();
    QWidget* focus = QApplication::focusWidget();
    // Focus outside the central widget, such as in another window, is left untouched.
    if (focus && window->isAncestorOf(focus)) window->setFocus(Qt::OtherFocusReason);
}

// The sheets take the keyboard in run and edit mode, for their keys (Ctrl+S, edit mode's keys).
void FocusView(int mode) {
    const bool onWindow = QApplication::focusWidget() == MainForm->centralWidget();
    // The sheet gets the keyboard only if it still sits on the window, that is, if the Show step
    // did not move it elsewhere.
    if ((mode == miRun || mode == miEdit) && onWindow && CurrentSheet)
        CurrentSheet->setFocus(Qt::OtherFocusReason);
}

} // namespace

void TSheetSelect::ModeChange(int n) {
    HoldFocusInWindow();
    // An n outside the ribbon's pages leaves the page as it is. A value that matches no mode runs
    // no step.
    if (n >= 0 && n < MainForm->MenueBar->count()) MainForm->MenueBar->setCurrentIndex(n);
    switch (n) {
    case miRun:
        ShowRunMode();
        break;
    case miEdit:
        ShowEditMode();
        break;
    case miConsole:
        ShowConsoleMode();
        break;
    case miTerminal:
        ShowTerminalMode();
        break;
    case miInterface:
        ShowInterfaceMode();
        break;
    default:
        break;
    }
    FocusView(n);
}

void TSheetSelect::ShowRunMode() {
    ModeHooks().HidePropertyPanel();
    ModeHooks().HideChannelTable();
    MainForm->ShowOnly(TView::RunSheet);
    // Run mode leaves edit mode and hides the hidden elements before compiling, then shows each
    // element's compile state.
    TSheet::LeaveEditMode();
    SetHiddenElementsVisible(false);
    CompileAndInit();
    TOVElement::ShowCompileStateAll();
    TOVPort::HideIndicators();
    if (SheetTabs) SheetTabs->SetEditFlag(false);
}

void TSheetSelect::ShowEditMode() {
    // Edit mode disconnects the terminal and hides the compile state before it shows the sheet in
    // edit mode.
    Terminal->Disconnect();
    TOVElement::HideCompileStateAll();
    MainForm->ShowOnly(TView::RunSheet);
    SetHiddenElementsVisible(true);
    TSheet::EnterEditMode();
    TOVPort::HideIndicators();
    if (SheetTabs) SheetTabs->SetEditFlag(true);
}

void TSheetSelect::ShowConsoleMode() {
    ModeHooks().HidePropertyPanel();
    ModeHooks().HideChannelTable();
    MainForm->ShowOnly(TView::Console);
    ModeHooks().ScrollConsoleToEnd();
    CompileAndInit();
    TOVPort::HideIndicators();
}

void TSheetSelect::ShowTerminalMode() {
    ModeHooks().HidePropertyPanel();
    ModeHooks().HideChannelTable();
    MainForm->ShowOnly(TView::Terminal);
    // Pending events run here, so the terminal view is shown before CompileAndInit starts.
    QCoreApplication::processEvents();
    CompileAndInit();
    TOVPort::HideIndicators();
    ModeHooks().FillPortChoice();
}

void TSheetSelect::ShowInterfaceMode() {
    ModeHooks().HidePropertyPanel();
    ModeHooks().HideChannelTable();
    // Interface mode hides the three other views one by one, then shows the interface page only
    // after the tiles are updated.
    for (TView view : {TView::RunSheet, TView::Terminal, TView::Console})
        if (QWidget* shown = MainForm->View(view)) shown->hide();
    PortPageHooks().ClearSelection();
    ModeHooks().UpdateAllPortBoxes();
    if (QWidget* page = MainForm->View(TView::Interface)) page->show();
    // The own addresses are listed after the port boxes, in the order the hook describes.
    ModeHooks().UpdateAdresses();
}
