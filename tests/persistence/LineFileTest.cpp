/*
 * Tests for reading and writing line files through TFileLoad and TLineWriter. The loader keeps its
 * file name, lines and read position in static state, so the fixture resets it around each test.
 * Read sets that file name and loads it, and RemainingLines drains the lines from wherever the
 * read position stands. The tests then check how line ends, the byte order mark, over-long lines,
 * refused paths, push-back and the writer's trimming and replacing behave.
 */
#include "FileTestSupport.h"
#include "persistence/uFileLoader.h"
#include "persistence/uLineFile.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace std::string_literals;

class LineFileTest : public ::testing::Test {
protected:
    // Resetting after each test as well keeps a test that fails midway from leaving lines or a
    // file name for the next one.
    void SetUp() override { InitFileLoader(); }
    void TearDown() override { InitFileLoader(); }

    bool Read(const std::string& path) {
        // ReadFile takes no path, so ProjectFile must be set before it is called.
        TFileLoad::ProjectFile = path;
        bool ok = false;
        TFileLoad::ReadFile(ok);
        return ok;
    }
    // Starts at the current line index, so the result depends on earlier ReadLine and PushBackLine
    // calls.
    static std::vector<std::string> RemainingLines() {
        std::vector<std::string> lines;
        std::string line;
        bool got = false;
        // The loop ends on the first call that sets got to false.
        for (TFileLoad::ReadLine(line, got); got; TFileLoad::ReadLine(line, got))
            lines.push_back(line);
        return lines;
    }

    TTempFiles files;
};

using Lines = std::vector<std::string>;

TEST_F(LineFileTest, ReadsWindowsAndUnixLineEndsAndAByteOrderMark) {
    // Only the final carriage return before a line feed is dropped, so "a\r\r\n" keeps one. A byte
    // order mark counts only at the very start. Empty content gives no lines, and a lone "\n"
    // gives one empty line.
    const std::pair<std::string, Lines> cases[] = {
        {"a\r\nb\r\n", {"a", "b"}},
        {"a\nb", {"a", "b"}},
        {"\xEF\xBB\xBF"
         "a\r\nb\n",
         {"a", "b"}},
        {"a\r\n\r\n\nb", {"a", "", "", "b"}},
        {"", {}},
        {"\n", {""}},
        {"a\r\r\n", {"a\r"}},
        {"x\xEF\xBB\xBF\n", {"x\xEF\xBB\xBF"}},
    };
    for (const auto& [content, lines] : cases) {
        SCOPED_TRACE(testing::PrintToString(content));
        ASSERT_TRUE(Read(files.Write("lines.txt", content)));
        EXPECT_EQ(TFileLoad::LineCount(), int(lines.size()));
        EXPECT_EQ(RemainingLines(), lines);
        // Once drained, the index stands at the line count.
        EXPECT_EQ(TFileLoad::LineIndex(), int(lines.size()));
    }
}

TEST_F(LineFileTest, PushBackLineRepeatsTheLastLineButNotBeforeTheFirst) {
    // With or without a final line break, both contents yield the same three lines.
    for (const std::string content : {"\xEF\xBB\xBFone\r\ntwo\r\nthree", "\xEF\xBB\xBFone\ntwo\nthree\n"}) {
        SCOPED_TRACE(testing::PrintToString(content));
        ASSERT_TRUE(Read(files.Write("lines.txt", content)));
        // At index 0, nothing has been read yet, so this push-back changes nothing.
        TFileLoad::PushBackLine();
        EXPECT_EQ(RemainingLines(), (Lines{"one", "two", "three"}));
        TFileLoad::PushBackLine();
        EXPECT_EQ(RemainingLines(), (Lines{"three"}));
        // From index 3, three push-backs reach 0 and the fourth stays there.
        TFileLoad::PushBackLine();
        TFileLoad::PushBackLine();
        TFileLoad::PushBackLine();
        TFileLoad::PushBackLine();
        EXPECT_EQ(TFileLoad::LineIndex(), 0);
        EXPECT_EQ(RemainingLines(), (Lines{"one", "two", "three"}));
    }
}

TEST_F(LineFileTest, CutsOverLongLinesAndGoesOnWithTheNext) {
    // Three times the limit: the line comes back cut to MaxLineLength, and the remainder is
    // skipped rather than returned as extra lines.
    const std::string longLine(3 * MaxLineLength, 'a');
    ASSERT_TRUE(Read(files.Write("long.txt", longLine + "\r\nnext\r\n")));
    std::string line;
    bool got = false;
    TFileLoad::ReadLine(line, got);
    EXPECT_EQ(line, std::string(MaxLineLength, 'a'));
    TFileLoad::ReadLine(line, got);
    EXPECT_EQ(line, "next");
    // Two push-backs from index 2 reach 0, and the line read again is still the cut one.
    TFileLoad::PushBackLine();
    TFileLoad::PushBackLine();
    EXPECT_EQ(TFileLoad::LineIndex(), 0);
    TFileLoad::ReadLine(line, got);
    EXPECT_EQ(line.size(), MaxLineLength);
}

TEST_F(LineFileTest, RefusesFilesItCannotOrShouldNotRead) {
    const std::string fifo = files.Path("fifo");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    QFile big(QString::fromStdString(files.Path("big.visu")));
    ASSERT_TRUE(big.open(QIODevice::WriteOnly));
    ASSERT_TRUE(big.resize(MaxLineFileSize + 1)); // sparse: costs no disk
    big.close();
    // A good file is read first, so each zero count below shows that a failed read also clears
    // lines that were already loaded.
    ASSERT_TRUE(Read(files.Write("some.visu", "a\nb\n")));
    for (const std::string& path : {std::string(), std::string(" \t"), files.Path("missing.visu"),
                                    files.Path(""), fifo, files.Path("big.visu")}) {
        SCOPED_TRACE(path);
        EXPECT_FALSE(Read(path));
        EXPECT_EQ(TFileLoad::LineCount(), 0);
    }
}

// Trailing blanks and control characters are cut, and leading ones are kept. Each carriage return
// or line feed becomes one blank, so "a\r\nOVSHEET\nb" turns into "a  OVSHEET b". A blank-only
// line is written empty, a NUL byte stays, and every line ends in CRLF.
TEST_F(LineFileTest, WriterTrimsLinesAndTurnsLineBreaksIntoBlanks) {
    TFileLoad::ProjectFile = files.Path("out.visu");
    bool ok = false;
    TFileLoad::OpenWrite(ok);
    ASSERT_TRUE(ok);
    TFileLoad::WriteLine("  lead kept, trail cut \t\x01 ");
    TFileLoad::WriteLine("a\r\nOVSHEET\nb");
    TFileLoad::WriteLine(" \t");
    TFileLoad::WriteLine(std::string("nul\0inside", 10));
    EXPECT_TRUE(TFileLoad::CloseWrite());
    EXPECT_EQ(TTempFiles::ReadAll(TFileLoad::ProjectFile),
              "  lead kept, trail cut\r\na  OVSHEET b\r\n\r\nnul\0inside\r\n"s);

    // A missing parent folder makes OpenWrite fail, and CloseWrite after that also reports false.
    TFileLoad::ProjectFile = files.Path("no/such/folder/out.visu");
    TFileLoad::OpenWrite(ok);
    EXPECT_FALSE(ok);
    EXPECT_FALSE(TFileLoad::CloseWrite());
}

// The written file replaces the old one whole: a link stays a link to the new content, the old
// file's permissions stay, and no temporary file is left. Where the target cannot be replaced the
// old file stays and the system's reason is kept.
TEST_F(LineFileTest, WriterReplacesTheTargetKeepingLinksAndPermissions) {
    const std::string real = files.Write("real.visu", "old\r\n");
    ASSERT_EQ(::chmod(real.c_str(), 0640), 0);
    const std::string link = files.Path("link.visu");
    ASSERT_EQ(::symlink("real.visu", link.c_str()), 0);
    TLineWriter writer;
    // Opened through the link: afterwards the link is still a link, and the real file holds the
    // new content with its 0640 mode.
    ASSERT_TRUE(writer.Open(link));
    writer.WriteLine("new");
    ASSERT_TRUE(writer.Close());
    EXPECT_EQ(TTempFiles::ReadAll(real), "new\r\n");
    struct stat info {};
    ASSERT_EQ(::lstat(link.c_str(), &info), 0);
    EXPECT_TRUE(S_ISLNK(info.st_mode));
    ASSERT_EQ(::stat(real.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640u);

    // A writer dropped while open leaves the old file.
    {
        TLineWriter dropped;
        ASSERT_TRUE(dropped.Open(real));
        dropped.WriteLine("lost");
    }
    EXPECT_EQ(TTempFiles::ReadAll(real), "new\r\n");

    const std::string folder = files.Path("folder.visu");
    ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
    // A folder fails with EISDIR and names no folder. A missing parent fails with ENOENT and names
    // the file's whole parent path, not just the first part that is missing.
    EXPECT_FALSE(writer.Open(folder));
    EXPECT_EQ(writer.Error(), EISDIR);
    EXPECT_EQ(writer.ErrorFolder(), "");
    EXPECT_FALSE(writer.Open(files.Path("no/such/folder/out.visu")));
    EXPECT_EQ(writer.Error(), ENOENT);
    EXPECT_EQ(writer.ErrorFolder(), files.Path("no/such/folder"));
    EXPECT_FALSE(writer.Close());
    // No temporary file is left behind by the saves or the failed opens.
    EXPECT_EQ(QDir(QString::fromStdString(files.Path("")))
                  .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot | QDir::System),
              (QStringList{"folder.visu", "link.visu", "real.visu"}));
}

} // namespace
