#include "persistence/uFileLoader.h"
#include "persistence/uRecordFile.h"
#include "tests/persistence/FileTestSupport.h"

#include <QDir>
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

class RecordFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        QDir().mkpath(QString::fromStdString(project.Path("logs")));
        TFileLoad::ProjectPath = project.Path("");
    }
    void TearDown() override { TFileLoad::ProjectPath.clear(); }

    // Opens, writes "new" and closes; the questions asked are kept.
    bool Record(const std::string& path, bool append, bool answer, std::string& error) {
        TRecordFile file = OpenRecordFile(
            path, append,
            [&](const std::string& question) {
                questions.push_back(question);
                return answer;
            },
            error);
        if (!file) return false;
        std::fputs("new", file.get());
        return true;
    }

    TTempFiles project;
    TTempFiles elsewhere;
    std::vector<std::string> questions;
};

// Rewriting an existing file outside the project folder asks first; the project's own files,
// new files and appending do not.
TEST_F(RecordFileTest, RewritingAFileOutsideTheProjectFolderAsksFirst) {
    const struct {
        const char* what;
        std::string path;
        bool exists;
        bool append;
        bool answer;
        bool asked;
        std::string content; // afterwards
    } cases[] = {
        {"in the project folder", project.Path("rec.txt"), true, false, false, false, "new"},
        {"below the project folder", project.Path("logs/rec.txt"), true, false, false, false, "new"},
        {"new file elsewhere", elsewhere.Path("new.txt"), false, false, false, false, "new"},
        {"elsewhere, appended", elsewhere.Path("log.txt"), true, true, false, false, "oldnew"},
        {"elsewhere, declined", elsewhere.Path("keep.txt"), true, false, false, true, "old"},
        {"elsewhere, agreed", elsewhere.Path("agree.txt"), true, false, true, true, "new"},
        {"relative to another folder",
         project.Path("../") + QDir(QString::fromStdString(elsewhere.Path(""))).dirName().toStdString() +
             "/rel.txt",
         true, false, false, true, "old"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        questions.clear();
        if (c.exists) {
            std::FILE* f = std::fopen(c.path.c_str(), "wb");
            ASSERT_NE(f, nullptr);
            std::fputs("old", f);
            std::fclose(f);
        }
        std::string error = "stale";
        Record(c.path, c.append, c.answer, error);
        EXPECT_EQ(error, "");
        EXPECT_EQ(questions.size(), c.asked ? 1u : 0u);
        if (c.asked) EXPECT_NE(questions[0].find(c.path), std::string::npos) << questions[0];
        EXPECT_EQ(TTempFiles::ReadAll(c.path), c.content);
    }
}

// A FIFO, a folder or a missing folder is refused at once with the reason; nothing waits for a
// reader and nothing is asked.
TEST_F(RecordFileTest, OnlyRegularFilesAreOpened) {
    const std::string fifo = elsewhere.Path("pipe");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string notRegular = "Das ist keine gewöhnliche Datei.";
    const struct {
        std::string path;
        bool append;
        std::string error;
    } cases[] = {
        {fifo, false, notRegular},
        {fifo, true, notRegular},
        {project.Path("logs"), false, notRegular},
        {elsewhere.Path("no/such/folder/rec.txt"), false, ""}, // the system's words
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        const auto start = std::chrono::steady_clock::now();
        std::string error;
        EXPECT_FALSE(Record(c.path, c.append, true, error));
        if (c.error.empty())
            EXPECT_FALSE(error.empty());
        else
            EXPECT_EQ(error, c.error);
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
        EXPECT_TRUE(questions.empty());
    }
}

} // namespace
