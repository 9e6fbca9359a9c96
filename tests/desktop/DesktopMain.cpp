#include "tests/support/XSession.h"

#include <QApplication>
#include <gtest/gtest.h>

#include <cstdio>

// The desktop tests run on a real X server with a real window manager (openbox), both started
// here for this run alone.
int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    if (GTEST_FLAG_GET(list_tests)) return RUN_ALL_TESTS();

    testsupport::TXSession session;
    std::string error;
    if (!session.StartServer(error) || !session.StartWindowManager(error)) {
        std::fprintf(stderr, "no X session for the desktop tests: %s\n", error.c_str());
        return 1;
    }
    qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
