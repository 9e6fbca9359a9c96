#pragma once

#include "tests/workspace/MainWindowFixture.h"
#include "workspace/uWindowModes.h"

#include <QGuiApplication>
#include <QScreen>

namespace mwtest {

// The main window fixture that also leaves the window normal, bordered and at its design size.
class WindowModeTest : public MainWindowTest {
protected:
    static constexpr QRect NormalBounds{100, 80, 954, 524};

    void SetUp() override {
        MainWindowTest::SetUp();
        ShowNormalAt(NormalBounds);
    }
    void TearDown() override {
        WindowModeState.Tray = false;
        FullWindowOff();
        FullScreenOff();
        ShowNormalAt(NormalBounds);
        MainWindowTest::TearDown();
    }

    static void ShowNormalAt(const QRect& bounds) {
        MainForm->showNormal();
        MainForm->setGeometry(bounds);
        ASSERT_TRUE(testsupport::WaitFor([&] {
            return MainForm->geometry() == bounds && MainForm->centralWidget()->size() == bounds.size();
        }));
    }
    static QRect ScreenBounds() { return QGuiApplication::primaryScreen()->geometry(); }
    // The client panel's place in the window.
    static QRect ClientArea() { return MainForm->centralWidget()->rect(); }
};

} // namespace mwtest
