/*
 * Checks how TFileHandling turns paths into the form stored in a project and back, cuts folders
 * and extensions off names, and finds files on disk. The fixture sets TFileLoad::ProjectPath to
 * "/data/" before each test and clears it after, so MakeRelative and MakeAbsolute are judged
 * against that folder. The FindFile test sets its own project and working folders from temporary
 * folders and restores both at its end.
 */
#include "persistence/uFileHandling.h"
#include "persistence/uFileLoader.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

class FileHandlingTest : public ::testing::Test {
protected:
    void SetUp() override { TFileLoad::ProjectPath = "/data/"; }
    void TearDown() override { TFileLoad::ProjectPath.clear(); }
};

// Each case runs both ways: MakeRelative gives the stored form, and MakeAbsolute of that stored
// form must give the opened path. Of these cases, just "/data/rec.txt" loses its folder and
// becomes "rec.txt"; a deeper file such as "/data/sub/rec.txt" and a name without an extension
// such as "/data/plant" keep theirs.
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
        // A relative name is taken in the project folder, never in the working folder.
        {"sub/pic.png", "sub/pic.png", "/data/sub/pic.png"},
        {"/data/plant", "/data/plant", "/data/plant"},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        const std::string stored = TFileHandling::MakeRelative(c.path);
        EXPECT_EQ(stored, c.stored) << c.path;
        EXPECT_EQ(TFileHandling::MakeAbsolute(stored), c.opened) << c.path;
    }
}

// In these cases the folder comes back with its trailing separator, for either separator. A dot in
// the folder name does not count as an extension, and a name ending in a bare dot, or with no
// folder, gives an empty string.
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

// Only the last extension goes, so "plant.v2.visu" keeps "plant.v2"; a name without a dot, or an
// empty one, comes back unchanged.
TEST_F(FileHandlingTest, StripExtensionCutsAtTheLastDot) {
    EXPECT_EQ(TFileHandling::StripExtension("plant.v2.visu"), "plant.v2");
    EXPECT_EQ(TFileHandling::StripExtension("plant"), "plant");
    EXPECT_EQ(TFileHandling::StripExtension(""), "");
}

// Not a fixture test, so it sets ProjectPath itself. A name missing from both folders still
// resolves into the project folder, an absolute path is returned as given, and an empty name stays
// empty.
TEST(FileHandlingFindFile, LooksInTheProjectFolderThenTheCurrentFolder) {
    QTemporaryDir project, current;
    QDir(project.path()).mkdir("sub");
    // Opening a QFile to write creates the empty file, and the temporary closes it again at once.
    QFile(project.filePath("sub/in-project.png")).open(QIODevice::WriteOnly);
    QFile(current.filePath("in-current.png")).open(QIODevice::WriteOnly);
    // The working folder and ProjectPath belong to the whole process, so both are set back at the
    // end; a failed EXPECT does not return early and skip that.
    const QString oldCurrent = QDir::currentPath();
    QDir::setCurrent(current.path());
    TFileLoad::ProjectPath = project.path().toStdString() + "/";
    const std::string folder = TFileLoad::ProjectPath;

    // The backslash in the stored name is found as "sub/in-project.png" under the project folder.
    EXPECT_EQ(TFileHandling::FindFile("sub\\in-project.png"), folder + "sub/in-project.png");
    // in-current.png is not in the project folder, so the working folder is searched next, and the
    // result is its absolute path there.
    EXPECT_EQ(TFileHandling::FindFile("in-current.png"),
              QDir(current.path()).absoluteFilePath("in-current.png").toStdString());
    EXPECT_EQ(TFileHandling::FindFile("missing.png"), folder + "missing.png");
    EXPECT_EQ(TFileHandling::FindFile("/abs/x.png"), "/abs/x.png");
    EXPECT_EQ(TFileHandling::FindFile(""), "");

    QDir::setCurrent(oldCurrent);
    TFileLoad::ProjectPath.clear();
}

} // namespace
