#include "platform/uErrorText.h"
#include "tests/support/OwnDataFolder.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    // As the program does: the system's words follow the language under test alone.
    IgnoreLanguageEnvironment();
    const testsupport::OwnDataFolder dataFolder;
    testing::InitGoogleTest(&argc, argv);
    QCoreApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
