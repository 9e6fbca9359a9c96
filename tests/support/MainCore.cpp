#include "platform/uErrorText.h"
#include "platform/uLargeBlocks.h"
#include "tests/support/OwnDataFolder.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    // As the program does: large blocks given back, and the system's words following the language
    // under test alone.
    GiveLargeBlocksBack();
    IgnoreLanguageEnvironment();
    const testsupport::OwnDataFolder dataFolder;
    testing::InitGoogleTest(&argc, argv);
    QCoreApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
