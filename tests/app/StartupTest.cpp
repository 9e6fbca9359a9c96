#include "app/uInit.h"
#include "channels/uTerminal.h"
#include "channels/uTerminalHooks.h"
#include "expression/uBuiltinFunctions.h"
#include "instruments/uElementHooks.h"
#include "instruments/uOVElementBasis.h"
#include "interfaces/uOVPorts.h"
#include "persistence/uFileLoader.h"
#include "persistence/uMessageSink.h"
#include "persistence/uProjectHooks.h"
#include "persistence/uSettingLoader.h"
#include "platform/uFormatSettings.h"
#include "tests/support/ProgramProcess.h"
#include "tests/support/TestWait.h"
#include "workspace/uMain.h"
#include "workspace/uRunSheet.h"
#include "workspace/uSheet.h"
#include "workspace/uSheetSelect.h"
#include "workspace/uSheetTabs.h"
#include "workspace/uTabBar.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>
#include <string>

namespace {

// The whole start runs once per process, as in the program.
TEST(Startup, StartsRunsSecondInitOnceAndClosesWithDisconnectAndSettings) {
    QTemporaryDir dir;
    const std::string settings = dir.filePath("orvelan.settings").toStdString();
    TSettingLoad::SetFileName(settings);

    MainForm = new TMainForm();
    GlobalInit();
    // Two instruments whose stacking differs from their list order until the first idle pass.
    auto* first = new TOVElement(CurrentSheet->Client());
    auto* second = new TOVElement(CurrentSheet->Client());
    first->raise();
    MainForm->show();
    ASSERT_NE(Terminal, nullptr);
    EXPECT_FALSE(Terminal->Connected());
    ASSERT_TRUE(testsupport::WaitFor([] { return TGlobal::SecondInitRuns() > 0; }));
    testsupport::WaitFor([] { return false; }, 50);
    EXPECT_EQ(TGlobal::SecondInitRuns(), 1);
    const QObjectList stacking = CurrentSheet->Client()->children();
    EXPECT_LT(stacking.indexOf(first), stacking.indexOf(second)) << "the later in the list lies on top";

    // Edit mode with one empty sheet, disconnected.
    EXPECT_EQ(MainForm->TabBar->Selected(), miEdit);
    EXPECT_EQ(MainForm->MenueBar->currentWidget(), MainForm->PageEdit);
    ASSERT_EQ(SheetList.Count(), 1);
    EXPECT_EQ(SheetTabs->GetTabCaption(0), "Blatt 1");
    EXPECT_TRUE(CurrentSheet->isVisible());
    EXPECT_TRUE(CurrentSheet->EditModeActive());
    EXPECT_TRUE(SheetTabs->EditFlag());
    EXPECT_EQ(MainForm->StatusLabel->text(), "Getrennt");
    EXPECT_EQ(CurrentSheet->parentWidget(), RunSheet);
    EXPECT_EQ(CurrentSheet->geometry(), QRect(0, 0, RunSheet->width(), RunSheet->height() - 21));
    EXPECT_EQ(RunSheet->geometry(), MainForm->Panel1->rect());

    // The formats start-up sets: hours:minutes.seconds, day.month.year, apostrophe.
    const QDateTime when(QDate(2024, 12, 31), QTime(14, 5, 9));
    EXPECT_EQ(FormatLongTime(when), "14:05.09");
    EXPECT_EQ(FormatShortDate(when), "31.12.2024");
    EXPECT_EQ(DefaultFormatSettings().ThousandSeparator.load(), '\'');

    // Start-up made one serial port; with it switched off no interface is enabled and
    // connecting succeeds.
    ASSERT_EQ(PortList.Count(), 1);
    PortList[0]->Disabled = true;
    Terminal->Connect();
    ASSERT_TRUE(Terminal->Connected());
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(settings)));

    // The port switched off above is the test's, not a change to ask about.
    TFileLoad::MarkUnchanged();
    MainForm->close();
    EXPECT_FALSE(Terminal->Connected());
    EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(settings)));

    delete MainForm;
    MainForm = nullptr;
    TOVPort::FreeAllPorts();
    delete Terminal;
    Terminal = nullptr;
    TSettingLoad::SetFileName("");
    // What start-up installed for the main window goes with it; the other tests of the process
    // build their own.
    ProjectHooks = {};
    InstallMessageSink(nullptr);
    SetSheetSelectHook(nullptr);
    TSheet::IsAttachedElement = {};
    TSheet::FreeElement = {};
    InstallSheetHooks(nullptr);
    InstallEvaluationHooks(nullptr);
    InstallInstrumentHooks(nullptr);
    InstallPortHooks(nullptr);
    InitFileLoader();
    InitSettingLoader();
}

// The program runs from a folder of its own, where its settings file lies (beside the program),
// so that runs of this test at the same time in one build folder do not meet.
TEST(Startup, ProgramEndsCleanlyOnTerminateAndWritesItsSettings) {
    testsupport::TProgram program("", {.options = {}, .withProject = false});
    const QString settings = QDir(program.home.path()).filePath("orvelan.settings");
    ASSERT_TRUE(program.process.waitForStarted(5000));
    ASSERT_TRUE(testsupport::WaitFor([&] { return program.Catches(SIGTERM); }, testsupport::ScaledMs(10000)));
    EXPECT_FALSE(QFileInfo::exists(settings));

    EXPECT_TRUE(program.EndsOn(SIGTERM, testsupport::ScaledMs(10000)));
    EXPECT_TRUE(QFileInfo::exists(settings));
}

} // namespace
