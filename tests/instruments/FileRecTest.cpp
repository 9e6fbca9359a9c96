/*
 * Covers the file recorder instrument. Each test builds recorders with Recorder, connects the
 * terminal so their files open, feeds frames with Parse and disconnects so buffered rows are
 * written and the file closes. It then matches every line of the file against a regex. SetUp fixes
 * the time, date and decimal formats so that StartLine and the numbers keep one shape. A fault
 * shows as FileOpen false, a non-empty Fault text repeated in the file label, and ErrorFrameColor
 * at pixel (1, 30).
 */
#include "tests/instruments/SheetFixture.h"

#include "channels/uNumConvert.h"
#include "channels/uVirtualTickCount64.h"
#include "instruments/uOVFileRec.h"
#include "instruments/uPaintedLabel.h"
#include "platform/uErrorText.h"
#include "platform/uFormatSettings.h"
#include "tests/support/ScriptedConsent.h"

#include <QDir>
#include <QTemporaryDir>
#include <cerrno>
#include <fstream>
#include <regex>
#include <sys/stat.h>

namespace {

using insttest::Lines;
using insttest::PixelAt;
using insttest::RecordingWebVisu;
using insttest::SheetTest;

// The start line with the program's start-up formats: "--- DD.MM.YYYY hh:nn.ss ---".
const std::string StartLine = R"(--- \d\d\.\d\d\.\d{4} \d\d:\d\d\.\d\d ---)";

using testsupport::ScriptedConsent;

class FileRecTest : public SheetTest {
protected:
    // The current formats are saved before they are overwritten so that TearDown can put them
    // back; "hh:nn.ss" and "DD.MM.YYYY" are the shapes StartLine and the time patterns below
    // expect.
    void SetUp() override {
        SheetTest::SetUp();
        TFormatSettings& formats = DefaultFormatSettings();
        longTime = formats.LongTimeFormat();
        shortDate = formats.ShortDateFormat();
        formats.SetLongTimeFormat("hh:nn.ss");
        formats.SetShortDateFormat("DD.MM.YYYY");
        SetUserDecimalMark('.');
    }
    // The base fixture is torn down first, then the formats saved in SetUp are restored for the
    // tests that follow.
    void TearDown() override {
        SheetTest::TearDown();
        DefaultFormatSettings().SetLongTimeFormat(longTime);
        DefaultFormatSettings().SetShortDateFormat(shortDate);
    }

    // A recorder of the sources (channel 1 first) writing to file in the test's folder.
    TOVFileRec* Recorder(std::vector<const char*> sources, const std::string& file = "rec.txt") {
        // The channel count is set before the sources so that the further channels exist when
        // their sources are set.
        TOVFileRec* r = TOVFileRec::ElemCreate();
        r->SetChannelQty(int(sources.size()));
        r->SetSource(sources[0]);
        // SetChannelSource takes its channel from TFileLoad::CurrentItemIndex, so the index is set
        // to n before each call: for {"#1", "#2", "#3"} the loop sets index 2 to "#2", then index
        // 3 to "#3".
        for (std::size_t n = 2; n <= sources.size(); ++n) {
            TFileLoad::CurrentItemIndex = int(n);
            r->SetChannelSource(sources[n - 1]);
        }
        // The file name is set last, after all sources.
        r->SetFile(file);
        return r;
    }
    std::string Path(const std::string& name) {
        return dir.filePath(QString::fromStdString(name)).toStdString();
    }
    // The file's lines, each matched against a pattern of the same index.
    void ExpectLines(const std::string& path, const std::vector<std::string>& patterns) {
        std::vector<std::string> lines;
        std::stringstream text(ReadFile(path));
        for (std::string line; std::getline(text, line);)
            lines.push_back(line);
        // ASSERT rather than EXPECT, so a count mismatch stops before patterns[i] is read past its
        // end; regex_match requires each pattern to match the whole line.
        ASSERT_EQ(lines.size(), patterns.size()) << ReadFile(path);
        for (std::size_t i = 0; i < lines.size(); ++i)
            EXPECT_TRUE(std::regex_match(lines[i], std::regex(patterns[i])))
                << "line " << i + 1 << ": " << lines[i] << " !~ " << patterns[i];
    }
    // RefreshAll is the tick on which unbuffered rows are written out, as
    // UnbufferedRowsReachTheFileAtEveryHeartbeat shows.
    void Heartbeat() { TOVElement::RefreshAll(); }

    std::string longTime, shortDate;
};

// The Part's row: channel 1 triggers, the others give their latest values, a text as received.
TEST_F(FileRecTest, WritesOneLinePerValueOfTheFirstChannel) {
    // csv puts a "sep=;" line first and separates cells with ';', ordinal adds the row number as
    // the first cell, and lines holds one pattern per expected file line.
    const struct {
        bool csv;
        bool ordinal;
        std::vector<std::string> lines;
    } cases[] = {
        {false, true, {StartLine, "1 5 7 abc", "2 6 7 x y"}},
        {true, true, {"sep=;", StartLine, "1;5;7;abc", "2;6;7;x y"}},
        {false, false, {StartLine, "5 7 abc", "6 7 x y"}},
    };
    // Each case makes a new recorder on rec.txt; the first connect after creation rewrites the
    // file, so each case's file holds only its own rows.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.csv ? "csv" : c.ordinal ? "ordinal" : "plain");
        TOVFileRec* r = Recorder({"#1", "#2", "#3"});
        r->SetCsvFile(c.csv);
        r->SetOrdinal(c.ordinal);
        Connect();
        EXPECT_TRUE(r->FileOpen());
        // Channels 2 and 3 get their values before channel 1, so the row triggered by "#1F5;"
        // reads 5, 7 and abc.
        Parse("#2F7;");
        Parse("#3Sabc;");
        Parse("#1F5;");
        // Between the two channel 1 values, RefreshAll runs once.
        Heartbeat();
        // A line break inside a text would start a row of its own.
        Parse("#3Sx\ny;");
        // Channel 2 has had no new value, so the second row repeats its 7.
        Parse("#1F6;");
        // Disconnecting writes the buffered rows and closes the file.
        terminal->Disconnect();
        EXPECT_FALSE(r->FileOpen());
        ExpectLines(Path("rec.txt"), c.lines);
        // Deleted before the next case so only one recorder uses rec.txt at a time.
        delete r;
    }
}

TEST_F(FileRecTest, EmptySourcesGiveEmptyCellsAndTextsOnChannelOneCount) {
    // The second channel has no source, so its cell stays empty and its neighbours are separated
    // by two spaces, as in "1 Hallo Welt  8".
    TOVFileRec* r = Recorder({"#1", "", "#3 * 2"});
    Connect();
    // The third channel computes 4 * 2 = 8; the later text on channel 3 leaves 8 in every row.
    Parse("#3F4;");
    // A text on channel 1 still makes a row and is written as received.
    Parse("#1SHallo Welt;");
    Parse("#1F-1.5;");
    Parse("#3SText;");
    // 1e21 is written as "1E21".
    Parse("#1F1e21;");
    terminal->Disconnect();
    ExpectLines(Path("rec.txt"), {StartLine, "1 Hallo Welt  8", "2 -1.5  8", "3 1E21  8"});
    // An empty further source does not stop the recorder from compiling.
    EXPECT_TRUE(r->Compiled);
}

TEST_F(FileRecTest, TimeStampsInEveryModeAndRelativeTimeContinuesAcrossReconnects) {
    TOVFileRec* r = Recorder({"#1"});
    r->SetTimestamp(true);
    // The waits run on the virtual tick count, the clock the relative time stamps are measured on.
    const auto waitMs = [](std::uint64_t ms) {
        const std::uint64_t from = VirtualTickCount().GetTickCount64();
        ASSERT_TRUE(testsupport::WaitFor([&] { return VirtualTickCount().GetTickCount64() - from >= ms; }));
    };
    Connect();
    Parse("#1F1;");
    waitMs(300);
    Parse("#1F2;");
    // Each connect writes a start line; the row numbers keep counting 1 to 5 because reconnects
    // append.
    terminal->Disconnect();
    waitMs(500);
    terminal->Connect();
    Parse("#1F3;");
    terminal->Disconnect();
    // The time mode is changed only while disconnected, so each mode is used from its next start
    // line on.
    r->SetTimeMode(tmDateTime);
    terminal->Connect();
    Parse("#1F4;");
    terminal->Disconnect();
    r->SetTimeMode(tmTime);
    terminal->Connect();
    Parse("#1F5;");
    terminal->Disconnect();
    // Relative time is seconds with two decimals; the group captures the number so it can be read
    // back below.
    const std::string seconds = R"((\d+\.\d\d))";
    ExpectLines(Path("rec.txt"),
                {StartLine, "1 " + seconds + " 1", "2 " + seconds + " 2", StartLine, "3 " + seconds + " 3",
                 StartLine, R"(4 \d\d\.\d\d\.\d{4}/\d\d:\d\d\.\d\d 4)", StartLine, R"(5 \d\d:\d\d\.\d\d 5)"});
    std::vector<double> t;
    std::stringstream text(ReadFile(Path("rec.txt")));
    // Only rows 1 to 3 are in relative mode; their times are collected in file order.
    for (std::string line; std::getline(text, line);)
        if (std::smatch m; std::regex_match(line, m, std::regex("[123] " + seconds + " [123]")))
            t.push_back(std::stod(m[1]));
    ASSERT_EQ(t.size(), 3u);
    // Row 1 comes within 0.3 s of the first start, and row 2 comes at least 0.29 s after row 1
    // because of the 300 ms wait.
    EXPECT_LT(t[0], 0.3);
    EXPECT_GE(t[1] - t[0], 0.29);
    // Row 3 follows the 500 ms spent disconnected, yet it is less than 0.5 s after row 2, so time
    // stops while the terminal is disconnected.
    EXPECT_GE(t[2], t[1]);
    EXPECT_LT(t[2] - t[1], 0.5) << "the 500 ms disconnected do not count";

    // The user's decimal mark reaches numbers and times alike.
    SetUserDecimalMark(',');
    // Back in relative mode, row 6 shows ',' in both the time and the value 0.25.
    r->SetTimeMode(tmRelative);
    terminal->Connect();
    Parse("#1F0.25;");
    terminal->Disconnect();
    const std::string all = ReadFile(Path("rec.txt"));
    EXPECT_TRUE(std::regex_search(all, std::regex(R"(\n6 \d+,\d\d 0,25\n$)"))) << all;
}

// The first connect after creation or a value reset rewrites the file; later ones append and
// keep counting.
TEST_F(FileRecTest, ReconnectsAppendAndTheValueResetRewrites) {
    // This old content goes at the first connect, leaving only the lines written by this recorder.
    WriteFile("rec.txt", "old contents\n");
    TOVFileRec* r = Recorder({"#1"});
    r->SetCsvFile(true);
    Connect();
    Parse("#1F1;");
    terminal->Disconnect();
    terminal->Connect();
    Parse("#1F2;");
    terminal->Disconnect();
    // Two start lines and rows 1 and 2: the second connect appended and kept counting.
    ExpectLines(Path("rec.txt"), {"sep=;", StartLine, "1;1", StartLine, "2;2"});

    // After ResetValue the next connect rewrites the file and the numbering starts again at 1.
    r->ResetValue();
    terminal->Connect();
    Parse("#1F3;");
    terminal->Disconnect();
    ExpectLines(Path("rec.txt"), {"sep=;", StartLine, "1;3"});
}

TEST_F(FileRecTest, UnbufferedRowsReachTheFileAtEveryHeartbeat) {
    TOVFileRec* r = Recorder({"#1"});
    Connect();
    Parse("#1F1;");
    Heartbeat();
    // The default recorder is buffered, so a heartbeat writes nothing yet.
    EXPECT_EQ(ReadFile(Path("rec.txt")), "") << "buffered: written when the file closes";
    // Turning buffering off takes effect at once: the next heartbeat writes both the row already
    // held and the new one.
    r->SetWriteBuffered(false);
    Parse("#1F2;");
    Heartbeat();
    ExpectLines(Path("rec.txt"), {StartLine, "1 1", "2 2"});
    terminal->Disconnect();
}

TEST_F(FileRecTest, AnEmptyFileNameRecordsToRecordDatInTheProjectFolder) {
    // An empty name resolves to record.dat in the project folder, the same name a new recorder
    // gets as its default file.
    TOVFileRec* r = Recorder({"#1"}, "");
    Connect();
    Parse("#1F9;");
    terminal->Disconnect();
    EXPECT_EQ(r->FullFileName(), Path("record.dat"));
    ExpectLines(Path("record.dat"), {StartLine, "1 9"});
    EXPECT_EQ(TOVFileRec::ElemCreate()->GetFile(), "record.dat");
}

TEST_F(FileRecTest, ChannelCountIsKeptWithinOneToTenAndOnlyItsSourcesAreSaved) {
    TOVFileRec* r = TOVFileRec::ElemCreate();
    // The saved defaults of a new recorder: one channel, so only "source" is written.
    EXPECT_EQ(Save({r}),
              Lines({"OVFILEREC", "disabled false", "denom \"Rekorder\"", "channelQty 1", "source \"\"",
                     "showDenom true", "showSource true", "position x=0 y=0", "size x=160 y=40",
                     "file \"record.dat\"", "ordinal true", "timestamp false", "timeMode relative",
                     "writeBuffered true", "csvfile false", "hideInRun false"}));
    // The count is clamped to 1..10: 12 gives 10, 0 and -3 give 1, and 3 is taken as it is.
    for (const auto& [set, kept] : {std::pair{12, 10}, {0, 1}, {-3, 1}, {3, 3}}) {
        r->SetChannelQty(set);
        EXPECT_EQ(r->GetChannelQty(), kept) << set;
    }
    TFileLoad::CurrentItemIndex = 3;
    r->SetChannelSource("#3");
    TFileLoad::CurrentItemIndex = 4;
    r->SetChannelSource("#4");
    const std::string saved = Save({r});
    // The source set at index 4 lies beyond the count of 3, so it is not saved; source2 stays
    // empty.
    EXPECT_NE(saved.find("channelQty 3\r\nsource \"\"\r\nsource2 \"\"\r\nsource3 \"#3\"\r\nshowDenom"),
              std::string::npos)
        << saved;

    // Channels beyond the count are not told of their values.
    r->SetSource("#1");
    TFileLoad::CurrentItemIndex = 2;
    r->SetChannelSource("#2");
    // With three channels compiled, channel 3 has the recorder as its one receiver and channel 4
    // has none.
    CompileAndInit();
    EXPECT_EQ(terminal->Kanal[3].Receivers.Count(), 1);
    EXPECT_EQ(terminal->Kanal[4].Receivers.Count(), 0);

    delete r;
    // Loading what was saved and saving it again gives the same text.
    const std::vector<TOVElement*> loaded = Load();
    ASSERT_EQ(loaded.size(), 1u);
    EXPECT_EQ(Save(loaded), saved);
}

// Recording needs the own source and every further channel (compiled or empty), whatever the
// compile-state display shows.
TEST_F(FileRecTest, RecordsOnlyWhenAllChannelsCompile) {
    // Each case gives the own source, the source of channel 2, a flag, and the frame colour
    // ExpectCompileStates checks for.
    const insttest::StateCase cases[] = {
        {"#1", "#2", false, CompiledFrameColor}, {"#1", "", false, CompiledFrameColor},
        {"", "", false, InactiveFrameColor},     {"#1", "#2", true, InactiveFrameColor},
        {"#1", "#2 +", false, ErrorFrameColor},  {"#1 +", "#2", false, ErrorFrameColor},
        {"", "#2", false, ErrorFrameColor},
    };
    ExpectCompileStates(cases, [&](const char* in, const char* out) {
        // The file names differ by sheet count so no two recorders share a file, which would fault
        // one of them.
        return Recorder({in, out}, std::string("rec") + std::to_string(sheets.list.size()) + ".txt");
    });
    // With the compile-state display turned off, a channel that fails to compile still stops
    // recording.
    TOVElement::HideCompileStateAll();
    TOVElement::ShowCompileStateOption = false;
    TOVFileRec* failing = Recorder({"#1", "#2 +"}, "failing.txt");
    Connect();
    Parse("#1F1;");
    terminal->Disconnect();
    TOVElement::ShowCompileStateOption = true;
    // Only the start line: the value on channel 1 made no row.
    ExpectLines(Path("failing.txt"), {StartLine});
    EXPECT_FALSE(failing->Compiled);
}

// An existing file outside the project folder is emptied only when the user agrees; the
// question shows where the file really is.
TEST_F(FileRecTest, AskedBeforeEmptyingAFileOutsideTheProjectFolder) {
    // Until answer is set, the user refuses, so the outside file is left as it is.
    ScriptedConsent consent;
    QTemporaryDir elsewhere;
    const std::string outside = elsewhere.filePath("important.txt").toStdString();
    std::ofstream(outside) << "keep me\n";
    QDir(dir.path()).mkdir("sub");
    const QString relative = QDir(dir.path()).relativeFilePath(QString::fromStdString(outside));
    // The name goes through "sub/.." and a relative path, yet the question names the file's real
    // identity.
    TOVFileRec* r = Recorder({"#1"}, "sub/../" + relative.toStdString());
    Connect();
    ASSERT_EQ(consent.asked.size(), 1u);
    EXPECT_EQ(consent.asked[0], RecordFileIdentity(outside));
    EXPECT_FALSE(r->FileOpen());
    EXPECT_FALSE(r->Fault().IsEmpty());
    EXPECT_EQ(PixelAt(*r, 1, 30), ErrorFrameColor);
    EXPECT_EQ(r->FileLabel().Caption(), r->Fault().Utf8());
    terminal->Disconnect();
    EXPECT_EQ(ReadFile(outside), "keep me\n");

    // After the user agrees, the connect asks a second time, empties the file and records into it.
    consent.answer = true;
    terminal->Connect();
    EXPECT_TRUE(r->FileOpen());
    EXPECT_TRUE(r->Fault().IsEmpty());
    Parse("#1F1;");
    terminal->Disconnect();
    ExpectLines(outside, {StartLine, "1 1"});
    // Agreed once, not asked again; appending needs no question.
    r->ResetValue();
    terminal->Connect();
    terminal->Disconnect();
    EXPECT_EQ(consent.asked.size(), 2u);

    // Files in the project folder, and new files anywhere, are written without a question.
    WriteFile("inside.txt", "old\n");
    // Both further recorders open at the next connect with no question: one file is inside the
    // project folder, the other is new.
    Recorder({"#1"}, "inside.txt");
    Recorder({"#1"}, elsewhere.filePath("new.txt").toStdString());
    terminal->Connect();
    EXPECT_EQ(consent.asked.size(), 2u);
}

// An untitled project has no project folder: its relative names resolve against the folder the
// settings file kept from the last project (or, without one, the current folder), which holds
// that project's files. Every existing file is asked about before it is emptied; new files are not.
TEST_F(FileRecTest, AnUntitledProjectAsksBeforeEmptyingAnyExistingFile) {
    QTemporaryDir current;
    const QString oldCurrent = QDir::currentPath();
    // The current folder is moved to a temporary one so that the case without any folder resolves
    // inside it; it is restored after the loop.
    QDir::setCurrent(current.path());
    const struct {
        const char* folder;
        std::string projectPath;
        const char* name;
        std::string recordDat;
    } cases[] = {
        {"the settings' folder", TFileLoad::ProjectPath, "record.dat", Path("record.dat")},
        {"no folder at all", "", "", current.filePath("record.dat").toStdString()},
    };
    // Clearing ProjectFile makes the project untitled; each case then sets the folder kept from
    // the last project, or none at all.
    TFileLoad::ProjectFile.clear();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.folder);
        TFileLoad::ProjectPath = c.projectPath;
        // An existing record.dat with earlier data is the file that must be asked about.
        std::ofstream(c.recordDat) << "last project's data\n";
        ScriptedConsent consent;
        TOVFileRec* r = Recorder({"#1"}, c.name);
        TOVFileRec* fresh = Recorder({"#1"}, "fresh.txt");
        Connect();
        EXPECT_EQ(RecordFileIdentity(r->FullFileName()), RecordFileIdentity(c.recordDat));
        // Exactly one question, for record.dat; fresh.txt does not exist yet and opens without
        // one.
        EXPECT_EQ(consent.asked, std::vector<std::string>{RecordFileIdentity(c.recordDat)});
        EXPECT_FALSE(r->FileOpen());
        EXPECT_FALSE(r->Fault().IsEmpty());
        EXPECT_TRUE(fresh->FileOpen());
        terminal->Disconnect();
        // The refusal leaves the earlier data untouched.
        EXPECT_EQ(ReadFile(c.recordDat), "last project's data\n");
        // Both recorders are deleted before the next case so that their files and recorders do not
        // carry over.
        delete r;
        delete fresh;
    }
    QDir::setCurrent(oldCurrent);
}

TEST_F(FileRecTest, TwoRecordersOfOneFileAndFilesThatCannotBeOpenedShowRed) {
    QDir(dir.path()).mkdir("folder");
    ASSERT_EQ(::mkfifo(Path("pipe").c_str(), 0600), 0);
    // The second recorder names the same file through "sub/..", and sub is made before Connect so
    // the path resolves.
    TOVFileRec* first = Recorder({"#1"}, "same.txt");
    TOVFileRec* second = Recorder({"#1"}, Path("sub/../same.txt"));
    QDir(dir.path()).mkdir("sub");
    // A folder, a path through folders that do not exist, and a FIFO each fail to open as a record
    // file.
    TOVFileRec* folder = Recorder({"#1"}, "folder");
    TOVFileRec* missing = Recorder({"#1"}, "no/such/folder/rec.txt");
    TOVFileRec* pipe = Recorder({"#1"}, "pipe");
    Connect();
    // The first recorder takes same.txt, so the second one faults on it.
    EXPECT_TRUE(first->FileOpen());
    for (TOVFileRec* r : {second, folder, missing, pipe}) {
        SCOPED_TRACE(r->GetFile());
        EXPECT_FALSE(r->FileOpen());
        EXPECT_FALSE(r->Fault().IsEmpty());
        EXPECT_EQ(PixelAt(*r, 1, 30), ErrorFrameColor);
    }
    // The fault quotes the file name as the recorder was given it.
    EXPECT_NE(second->Fault().Utf8().find(Path("sub/../same.txt")), std::string::npos)
        << second->Fault().Utf8();
    // The system's reason, in the program's language.
    EXPECT_NE(missing->Fault().Utf8().find(SystemErrorText(ENOENT)), std::string::npos)
        << missing->Fault().Utf8();
    Parse("#1F1;");
    terminal->Disconnect();
    ExpectLines(Path("same.txt"), {StartLine, "1 1"});
    // The fault stays in sight after the disconnect and goes with the next good start.
    EXPECT_EQ(PixelAt(*second, 1, 30), ErrorFrameColor);
    // With the first recorder gone, the next start opens the file for the second one, clears its
    // fault and shows the file name again.
    delete first;
    terminal->Connect();
    EXPECT_TRUE(second->FileOpen());
    EXPECT_TRUE(second->Fault().IsEmpty());
    EXPECT_EQ(second->FileLabel().Caption(), second->GetFile());
    terminal->Disconnect();
}

// A relative name lies in the project folder only: a file of that name in the folder the program
// was started from is neither written nor taken instead.
TEST_F(FileRecTest, RelativeNamesLieInTheProjectFolderOnly) {
    QTemporaryDir current;
    const QString oldCurrent = QDir::currentPath();
    // here.txt exists only in the temporary current folder, not in the project folder.
    QDir::setCurrent(current.path());
    QDir(current.path()).mkdir("sub");
    std::ofstream(current.filePath("here.txt").toStdString(), std::ios::binary) << "kept\n";
    TOVFileRec* bare = Recorder({"#1"}, "here.txt");
    // The backslash is read as a folder separator: FullFileName ends in "sub/rec.txt".
    TOVFileRec* nested = Recorder({"#1"}, "sub\\rec.txt");
    Connect();
    Parse("#1F4;");
    terminal->Disconnect();
    QDir::setCurrent(oldCurrent);
    EXPECT_EQ(bare->FullFileName(), Path("here.txt"));
    ExpectLines(Path("here.txt"), {StartLine, "1 4"});
    // The file of the same name in the current folder keeps its content.
    EXPECT_EQ(ReadFile(current.filePath("here.txt").toStdString()), "kept\n");
    EXPECT_EQ(nested->FullFileName(), Path("sub/rec.txt"));
    EXPECT_FALSE(nested->Fault().IsEmpty()) << "the project folder has no sub folder";
    EXPECT_FALSE(QFile::exists(current.filePath("sub/rec.txt")));
}

// The web visualisation's picture follows the red frame: turning red and back marks it changed.
TEST_F(FileRecTest, TurningRedAndBackMarksTheWebPictureChanged) {
    RecordingWebVisu web;
    // A folder named rec.txt makes the open fail, so the recorder turns red at Connect.
    QDir(dir.path()).mkdir("rec.txt");
    TOVFileRec* r = Recorder({"#1"});
    // Web index 4 is the number the web visualisation records when the picture changes.
    r->WebIndex = 4;
    Connect();
    ASSERT_FALSE(r->Fault().IsEmpty());
    EXPECT_EQ(web.changed, std::vector<int>{4});
    terminal->Disconnect();
    ASSERT_TRUE(QDir(dir.path()).rmdir("rec.txt"));
    web.changed.clear();
    terminal->Connect();
    EXPECT_TRUE(r->Fault().IsEmpty());
    // Once the folder is removed, the next start opens the file, clears the fault and marks the
    // picture changed again.
    EXPECT_EQ(web.changed, std::vector<int>{4});
    terminal->Disconnect();
}

TEST_F(FileRecTest, AFileThatCannotBeReopenedStopsTheRecording) {
    TOVFileRec* r = Recorder({"#1"});
    // Unbuffered, the recorder writes on each heartbeat, so the swap of the file for a folder is
    // met at the next heartbeat.
    r->SetWriteBuffered(false);
    Connect();
    Parse("#1F1;");
    Heartbeat();
    ASSERT_TRUE(QFile::remove(QString::fromStdString(Path("rec.txt"))));
    ASSERT_TRUE(QDir(dir.path()).mkdir("rec.txt"));
    Parse("#1F2;");
    Heartbeat();
    EXPECT_FALSE(r->FileOpen());
    // The fault names the file that could not be opened again.
    EXPECT_NE(r->Fault().Utf8().find(Path("rec.txt")), std::string::npos) << r->Fault().Utf8();
    EXPECT_EQ(PixelAt(*r, 1, 30), ErrorFrameColor);
    // A further value after the fault leaves the recorder closed.
    Parse("#1F3;");
    Heartbeat();
    terminal->Disconnect();
}

TEST_F(FileRecTest, TitleShowsNameAndSourceAsChosen) {
    TOVFileRec* r = Recorder({"#1"});
    const struct {
        bool denom, source;
        const char* name;
        const char* text;
    } cases[] = {
        {true, true, "Rekorder", "Rekorder=#1"}, {true, false, "Rekorder", "Rekorder"},
        {false, true, "Rekorder", "=#1"},        {true, true, "", "=#1"},
        {false, false, "Rekorder", ""},
    };
    for (const auto& c : cases) {
        r->SetName(c.name);
        r->SetShowDenom(c.denom);
        r->SetShowSource(c.source);
        // The name label joins the name and "=" plus the source; with the name hidden or empty
        // only "=#1" is shown, and with both hidden it is empty.
        EXPECT_EQ(r->NameLabel().Caption(), c.text);
    }
    EXPECT_EQ(r->FileLabel().Caption(), "rec.txt");
    // The file label starts at (3, 20) and is 157 by 20 in the default 160 by 40 recorder.
    EXPECT_EQ(r->FileLabel().geometry(), QRect(3, 20, 157, 20));
}

} // namespace
