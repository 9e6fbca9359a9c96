#pragma once

#include "persistence/uFileLoader.h"
#include "tests/support/TestWait.h"
#include "tests/workspace/WidgetTestTools.h"
#include "workspace/uSheet.h"
#include "workspace/uSheetTabs.h"

#include <QMenu>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

// A plain widget stands in for the run sheet: the start sheet and the tab row on it, and
// the sheet section declared, as start-up leaves them. Where the program's main window lives in
// the same process, its sheets, tab row and sections are put aside for the test and come back
// after it.
class SheetFixture : public ::testing::Test {
protected:
    void SetUpRunSheet(int width, int height) {
        program = {SheetList.Items,       CurrentSheet,      SheetTabs,
                   FirstLoadSheetPending, TSheet::EditHooks, TSheet::IsAttachedElement,
                   TSheet::FreeElement};
        SheetList.Items.clear();
        CurrentSheet = nullptr;
        SheetTabs = nullptr;
        TSheet::EditHooks = {};
        TSheet::IsAttachedElement = {};
        TSheet::FreeElement = {};
        ownSections = TFileLoad::Sections().empty();
        if (ownSections) {
            InitFileLoader();
            TSheet::DefineSection();
        }
        runSheet = std::make_unique<QWidget>();
        runSheet->resize(width, height);
        TSheet::CreateStartSheet(runSheet.get());
        CreateSheetTabs(runSheet.get());
        runSheet->show();
        runSheet->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(runSheet.get()));
    }

    void SetUp() override { SetUpRunSheet(600, 321); }

    void TearDown() override {
        if (SheetTabs) SheetTabs->Menu()->hide();
        if (runSheet) testsupport::MouseMove(runSheet.get(), {runSheet->width() - 1, 1});
        runSheet.reset();
        TFileLoad::ProjectPath.clear();
        TFileLoad::ProjectFile.clear();
        if (ownSections) InitFileLoader();
        SheetList.Items = program.Sheets;
        CurrentSheet = program.Current;
        SheetTabs = program.Tabs;
        FirstLoadSheetPending = program.FirstLoadSheetPending;
        TSheet::EditHooks = program.EditHooks;
        TSheet::IsAttachedElement = program.IsAttachedElement;
        TSheet::FreeElement = program.FreeElement;
        if (SheetTabs) SheetTabs->Publish();
    }

    TTab* Tab(int i) const { return SheetTabs->Tab(i); }

    static QPoint Middle(const QWidget* w) { return {w->width() / 2, w->height() / 2}; }

    // A click as the user makes it: press and release at the same spot.
    static void Click(QWidget* w, Qt::MouseButton button = Qt::LeftButton, QPoint at = {-1, -1}) {
        const QPoint p = at.x() < 0 ? Middle(w) : at;
        testsupport::MousePress(w, p, button);
        testsupport::MouseRelease(w, p, button);
    }

    // Opens the tab's menu with a right click and chooses item n from it.
    void ChooseFromMenu(int tab, int item) {
        Click(Tab(tab), Qt::RightButton);
        QMenu* menu = SheetTabs->Menu();
        ASSERT_TRUE(testsupport::WaitFor([&] { return menu->isVisible(); }));
        QAction* action = menu->actions().at(item);
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
        ASSERT_TRUE(testsupport::WaitFor([&] { return !menu->isVisible(); }));
    }

    std::unique_ptr<QWidget> runSheet;

private:
    struct TProgramSheets {
        std::vector<TSheet*> Sheets;
        TSheet* Current = nullptr;
        TSheetTabs* Tabs = nullptr;
        bool FirstLoadSheetPending = false;
        TSheet::TEditHooks EditHooks;
        std::function<bool(TOVElement*)> IsAttachedElement;
        std::function<void(TOVElement*)> FreeElement;
    };
    TProgramSheets program;
    bool ownSections = false;
};
