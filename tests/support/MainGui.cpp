#include "platform/uErrorText.h"
#include "tests/support/OwnDataFolder.h"

#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    // As the program does: the system's words follow the language under test alone.
    IgnoreLanguageEnvironment();
    const testsupport::OwnDataFolder dataFolder;
    // Widget tests never need a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
