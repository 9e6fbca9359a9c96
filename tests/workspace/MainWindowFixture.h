#pragma once

#include "app/uInit.h"
#include "channels/uNotifyFlags.h"
#include "channels/uTerminal.h"
#include "channels/uTerminalHooks.h"
#include "instruments/uOVElementBasis.h"
#include "interfaces/uOVPorts.h"
#include "persistence/uSettingLoader.h"
#include "platform/uProgramClose.h"
#include "tests/support/TestWait.h"
#include "tests/workspace/WidgetTestTools.h"
#include "workspace/uIconButton.h"
#include "workspace/uMain.h"
#include "workspace/uProjectCommands.h"
#include "workspace/uRibbonButton.h"
#include "workspace/uRunSheet.h"
#include "workspace/uSheet.h"
#include "workspace/uSheetSelect.h"
#include "workspace/uSheetTabs.h"
#include "workspace/uTabBar.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace mwtest {

// A display that draws its last shown number as a blue bar of that many pixels, 10 high at y 15.
class TestDisplay : public TOVElement {
public:
    TestDisplay(QWidget* owner, std::string_view source) : TOVElement(owner) {
        SourceKind = skNumber;
        RefreshFlag = true;
        InternalName = "OVTestDisplay";
        SetSource(std::string(source));
        setGeometry(20, 20, 200, 40);
        MakeEditImage();
        show();
    }
    ~TestDisplay() override { Unregister(); }

    void UpdateDisplay() override {
        TOVElement::UpdateDisplay();
        shown = Value();
        update();
    }

    double shown = 0;

protected:
    void paintEvent(QPaintEvent* event) override {
        TOVElement::paintEvent(event);
        QPainter p(this);
        p.fillRect(QRect(0, 15, int(std::clamp(shown, 0.0, 200.0)), 10), ToQColor(clBlue));
    }
};

// Counts the paints instruments receive, as the event filter of the instruments or of the
// application.
class PaintCounter : public QObject {
public:
    bool eventFilter(QObject* receiver, QEvent* event) override {
        if (event->type() == QEvent::Paint && dynamic_cast<TOVElement*>(receiver)) ++paints;
        return false;
    }
    int paints = 0;
};

// The window as the program starts it: once per process, like the program; every test leaves it
// disconnected in edit mode with no instruments and no interfaces.
class MainWindowTest : public testing::Test {
public:
    static void TearDownProcess() {
        if (!MainForm) return;
        delete MainForm;
        MainForm = nullptr;
        TOVPort::FreeAllPorts();
        delete Terminal;
        Terminal = nullptr;
    }

protected:
    static void SetUpTestSuite() {
        if (MainForm) return;
        static QTemporaryDir dir;
        TSettingLoad::SetFileName(dir.filePath("orvelan.settings").toStdString());
        MainForm = new TMainForm();
        GlobalInit();
        startKeyHook = RunSheet->KeyHook;
        MainForm->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(MainForm));
        ASSERT_TRUE(testsupport::WaitFor([] { return TGlobal::SecondInitRuns() > 0; }));
        // The start-up's serial port would fail every connect here.
        TOVPort::FreeAllPorts();
        startBounds = MainForm->geometry();
    }

    // Other tests of the process open windows of their own: the main window is the active one
    // again, where its keys go. What is still on its way comes first: the offscreen platform
    // activates every popup shown, and a menu a test closed at once is made active only then. The
    // main window's handle counts as active already while its menu is, so the wait is for the
    // window that takes the keys.
    void SetUp() override {
        QCoreApplication::processEvents();
        MainForm->activateWindow();
        ASSERT_TRUE(testsupport::WaitFor([] { return QApplication::activeWindow() == MainForm; }));
    }

    // Ends a close the window went through and shows it again, for what the test does next.
    static bool ShowAgain() {
        EndProgramClose();
        MainForm->show();
        return QTest::qWaitForWindowExposed(MainForm);
    }

    void TearDown() override {
        Terminal->Disconnect();
        for (QPointer<TestDisplay>& d : displays)
            delete d.data();
        SheetTabs->SelectTab(0);
        while (SheetList.Count() > 1)
            delete SheetList[SheetList.Count() - 1];
        SheetTabs->Reset();
        TOVPort::FreeAllPorts();
        InitPorts();
        InstallProjectCommandHooks(nullptr);
        RunSheet->KeyHook = startKeyHook;
        MainForm->CheckBoxCompileState->setChecked(true);
        MainForm->TabBar->SelectTab(miEdit);
        MainForm->EditSimulateRecv->setText("#1F10;");
        MainForm->EditSimulateSend->setText("#25STest;");
        MainForm->setGeometry(startBounds);
        Terminal->ClearValues();
        {
            // Texts too: a later test looks at a channel's text as start-up leaves it.
            std::lock_guard guard(Terminal->ValuesLock);
            for (TKanal& channel : Terminal->Kanal)
                channel.Text.clear();
        }
        ResetNotifications();
        // The next window opens under the pointer: it is left on an empty spot of the sheet.
        testsupport::MouseMove(MainForm, {MainForm->width() - 10, MainForm->height() - 10});
    }

    TestDisplay* AddDisplay(std::string_view source) {
        auto* d = new TestDisplay(CurrentSheet->Client(), source);
        displays.emplace_back(d);
        return d;
    }

    static void Click(QWidget* w) {
        QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(w->width() / 2, w->height() / 2));
    }
    // The mode tab strip selects on the button going down. The button comes up again, or the
    // tab would keep the mouse for whatever the next test clicks.
    static void PressModeTab(int n) {
        QTest::mousePress(MainForm->TabBar->Tab(n), Qt::LeftButton, {}, {20, 10});
        QTest::mouseRelease(MainForm->TabBar->Tab(n), Qt::LeftButton, {}, {20, 10});
    }
    static void Type(QLineEdit* edit, const QString& text) {
        edit->clear();
        QTest::keyClicks(edit, text);
    }
    static TColor Pixel(QWidget* w, int x, int y) {
        return testsupport::PixelAt(testsupport::Shot(*w), x, y);
    }

    std::vector<QPointer<TestDisplay>> displays;
    // The edit-mode key hook that start-up installs.
    static inline TKeyHook startKeyHook = nullptr;

private:
    static inline QRect startBounds;
};

// Frees the main window at the end of the process, after every test; registered once per test
// program.
class MainWindowEnvironment : public testing::Environment {
public:
    void TearDown() override { MainWindowTest::TearDownProcess(); }
};
inline const testing::Environment* const mainWindowEnvironment =
    testing::AddGlobalTestEnvironment(new MainWindowEnvironment);

} // namespace mwtest
