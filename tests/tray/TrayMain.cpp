#include "tests/support/TestWait.h"
#include "tests/support/XSession.h"

#include <QApplication>
#include <QSystemTrayIcon>
#include <gtest/gtest.h>

#include <cstdio>

// The tray tests run on a real X server with, unless ORVELAN_TRAY_HOST is "none", a real
// system tray, both started here for this run alone.
int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    if (GTEST_FLAG_GET(list_tests)) return RUN_ALL_TESTS();

    testsupport::TXSession session;
    std::string error;
    const bool withTray = testsupport::TrayHostWanted();
    if (!session.StartServer(error) || (withTray && !session.StartTrayHost(error))) {
        std::fprintf(stderr, "no X session for the tray tests: %s\n", error.c_str());
        return 1;
    }
    qputenv("QT_QPA_PLATFORM", "xcb");
    // A desktop's notification service would take the icon instead of the X tray started here.
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    QApplication app(argc, argv);
    if (withTray && !testsupport::WaitFor([] { return QSystemTrayIcon::isSystemTrayAvailable(); }, 10000)) {
        std::fprintf(stderr, "the tray host did not take the system tray (is trayer installed?)\n");
        return 1;
    }
    return RUN_ALL_TESTS();
}
