#include "persistence/uFileLoader.h"
#include "persistence/uRecordFile.h"
#include "tests/persistence/FileTestSupport.h"
#include "tests/support/ScriptedConsent.h"

#include <QDir>
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

using testsupport::ScriptedConsent;

class RecordFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        QDir().mkpath(QString::fromStdString(project.Path("logs")));
        // A saved project, whose folder holds its own files.
        TFileLoad::ProjectPath = project.Path("");
        TFileLoad::ProjectFile = project.Path("project.visu");
    }
    void TearDown() override {
        TFileLoad::ProjectFile.clear();
        TFileLoad::ProjectPath.clear();
    }

    // Opens by the rule, writes "new" and closes.
    TRecordOpen Record(const std::string& path, bool rewrite, TLangText& error) {
        TRecordFile file;
        const TRecordOpen opened = OpenRecordFile(file, path, rewrite, error);
        if (opened == TRecordOpen::Opened) file.Write("new");
        return opened;
    }

    TTempFiles project;
    TTempFiles elsewhere;
    ScriptedConsent consent;
};

// Emptying an existing file outside the project folder asks first, once a yes was given not again;
// the project's own files (below its folder too), new files and appending ask nothing.
TEST_F(RecordFileTest, EmptyingAFileOutsideTheProjectFolderAsksFirst) {
    const struct {
        const char* what;
        std::string path;
        bool rewrite;
        bool answer;
        bool asked;
        TRecordOpen result;
        std::string content; // afterwards
    } cases[] = {
        {"in the project folder", project.Path("rec.txt"), true, false, false, TRecordOpen::Opened, "new"},
        {"below the project folder", project.Path("logs/rec.txt"), true, false, false, TRecordOpen::Opened,
         "new"},
        {"elsewhere, appended", elsewhere.Path("log.txt"), false, false, false, TRecordOpen::Opened,
         "oldnew"},
        {"elsewhere, declined", elsewhere.Path("keep.txt"), true, false, true, TRecordOpen::Refused, "old"},
        {"elsewhere, agreed", elsewhere.Path("agree.txt"), true, true, true, TRecordOpen::Opened, "new"},
        {"agreed before", elsewhere.Path("agree.txt"), true, false, false, TRecordOpen::Opened, "new"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::FILE* f = std::fopen(c.path.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fputs("old", f);
        std::fclose(f);
        consent.asked.clear();
        consent.answer = c.answer;
        TLangText error = TLangText::Plain("stale");
        EXPECT_EQ(Record(c.path, c.rewrite, error), c.result);
        EXPECT_EQ(error.Utf8(), "");
        EXPECT_EQ(consent.asked.size(), c.asked ? 1u : 0u);
        EXPECT_EQ(TTempFiles::ReadAll(c.path), c.content);
    }
    TLangText error;
    EXPECT_EQ(Record(elsewhere.Path("new.txt"), true, error), TRecordOpen::Opened) << "a new file";
    EXPECT_TRUE(consent.asked.empty());
}

// A FIFO, a folder or a missing folder fails at once with the reason; nothing waits for a reader,
// and nobody is asked about what is no regular file.
TEST_F(RecordFileTest, OnlyRegularFilesAreOpened) {
    const std::string fifo = elsewhere.Path("pipe");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string notRegular = "keine reguläre Datei";
    const struct {
        std::string path;
        bool rewrite;
        std::string error; // empty: the system's words
    } cases[] = {
        {fifo, true, notRegular},
        {fifo, false, notRegular},
        {elsewhere.Path(""), true, notRegular},
        {elsewhere.Path("no/such/folder/rec.txt"), true, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        const auto start = std::chrono::steady_clock::now();
        TLangText error;
        EXPECT_EQ(Record(c.path, c.rewrite, error), TRecordOpen::Failed);
        if (c.error.empty())
            EXPECT_FALSE(error.IsEmpty());
        else
            EXPECT_EQ(error.Utf8(), c.error);
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    }
    EXPECT_TRUE(consent.asked.empty());
}

} // namespace
