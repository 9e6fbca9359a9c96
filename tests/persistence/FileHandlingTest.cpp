#include "persistence/uFileHandling.h"
#include "persistence/uFileLoader.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

class FileHandlingTest : public ::testing::Test {
protected:
    void SetUp() override { TFileLoad::ProjectPath = "/data/"; }
    void TearDown() override { TFileLoad::ProjectPath.clear(); }
};

TEST_F(FileHandlingTest, NamesInTheProjectFolderAreStoredBareAndMadeWholeAgain) {
    struct Case {
        std::string path, stored, opened;
    };
    const std::vector<Case> cases = {
        {"/data/rec.txt", "rec.txt", "/data/rec.txt"},
        {"/other/rec.txt", "/other/rec.txt", "/other/rec.txt"},
        {"/data/sub/rec.txt", "/data/sub/rec.txt", "/data/sub/rec.txt"},
        {"C:\\data\\rec.txt", "C:\\data\\rec.txt", "C:\\data\\rec.txt"},
        // Without an extension a name has no folder of its own.
        {"rec", "rec", "/data/rec"},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        const std::string stored = TFileHandling::MakeRelative(c.path);
        EXPECT_EQ(stored, c.stored) << c.path;
        EXPECT_EQ(TFileHandling::MakeAbsolute(stored), c.opened) << c.path;
    }
}

TEST_F(FileHandlingTest, ExtractPathGivesTheFolderOfANameWithAnExtension) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"C:\\my.projects\\plant.visu", "C:\\my.projects\\"},
        {"/my.projects/plant.visu", "/my.projects/"},
        {"C:\\data\\plant", ""},
        {"/data/plant.", ""},
        {"plant.visu", ""},
        {"", ""},
    };
    for (const auto& [path, folder] : cases)
        EXPECT_EQ(TFileHandling::ExtractPath(path), folder) << path;
}

} // namespace
