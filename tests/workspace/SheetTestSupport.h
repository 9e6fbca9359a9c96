#pragma once

#include "persistence/uFileLoader.h"
#include "tests/support/TestWait.h"
#include "tests/workspace/WidgetTestTools.h"
#include "workspace/uSheet.h"
#include "workspace/uSheetTabs.h"

#include <QMenu>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

// A plain widget stands in for the run sheet: the start sheet and the tab row on it, and
// the sheet section declared, as start-up leaves them.
class SheetFixture : public ::testing::Test {
protected:
    void SetUpRunSheet(int width, int height) {
        InitFileLoader();
        TSheet::DefineSection();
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
        TSheet::EditHooks = {};
        TSheet::IsAttachedElement = {};
        TSheet::FreeElement = {};
        TFileLoad::ProjectPath.clear();
        TFileLoad::ProjectFile.clear();
        InitFileLoader();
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
};
