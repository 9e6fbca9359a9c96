#include "tests/instruments/WireFixture.h"

#include "instruments/uOVFileRec.h"
#include "instruments/uPaintedLabel.h"
#include "persistence/uSettingLoader.h"
#include "platform/uErrorText.h"
#include "tests/support/FileSizeLimit.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <optional>
#include <regex>
#include <unistd.h>

// Record files that must not or cannot be written, with the values coming from a station over TCP.

namespace {

using insttest::PixelAt;
using insttest::WireTest;

class FileRecFaultTest : public WireTest {
protected:
    void TearDown() override {
        WireTest::TearDown();
        TSettingLoad::SetFileName("");
    }

    TOVFileRec* Recorder(const std::string& file) {
        TOVFileRec* r = TOVFileRec::ElemCreate();
        r->SetSource("#1");
        r->SetFile(file);
        return r;
    }
    std::string Path(const std::string& name) const {
        return dir.filePath(QString::fromStdString(name)).toStdString();
    }
    // The station sends the values first..last on channel 1; each recorder writes them.
    void Feed(int first, int last, const std::vector<TOVFileRec*>& recorders) {
        std::string frames;
        for (int v = first; v <= last; ++v)
            frames += "#1F" + std::to_string(v) + ";";
        ASSERT_TRUE(station.Send(frames));
        ASSERT_TRUE(testsupport::WaitFor([&] {
            return std::all_of(recorders.begin(), recorders.end(),
                               [&](TOVFileRec* r) { return r->Value() == last; });
        }));
        TOVElement::RefreshAll();
    }
    // The rows of a recorder's file: whole lines "n v", numbered from 1 on, after the start line.
    int WholeRows(const std::string& path) {
        const std::string text = ReadFile(path);
        EXPECT_TRUE(text.empty() || text.back() == '\n') << "a cut line at the end";
        std::stringstream lines(text);
        std::string line;
        std::getline(lines, line);
        EXPECT_TRUE(line.starts_with("--- ")) << line;
        int rows = 0;
        for (; std::getline(lines, line); ++rows)
            EXPECT_EQ(line, std::to_string(rows + 1) + " " + std::to_string(rows + 1));
        return rows;
    }
    static void ExpectFault(TOVFileRec& r, const std::string& reason) {
        EXPECT_FALSE(r.FileOpen());
        EXPECT_NE(r.Fault().Utf8().find(reason), std::string::npos) << r.Fault().Utf8();
        EXPECT_EQ(r.FileLabel().Caption(), r.Fault().Utf8());
        EXPECT_EQ(PixelAt(r, 1, 30), ErrorFrameColor);
    }
};

// The project file or the settings file as record file, under any of their names, is refused like
// a file that is no regular file: red, with the reason, the file untouched, rewriting or appending.
TEST_F(FileRecFaultTest, TheOpenProjectFileAndTheSettingsFileAreNeverRecordedInto) {
    const std::string projectText = "OVGENERAL\r\nversion \"V1.8\"\r\n";
    const std::string settingsText = "OVGLOBALGENERAL\r\nlanguage \"de\"\r\n";
    ASSERT_EQ(WriteFile("project.visu", projectText), TFileLoad::ProjectFile);
    const std::string settings = WriteFile("orvelan.settings", settingsText);
    TSettingLoad::SetFileName(settings);
    ASSERT_TRUE(QDir(dir.path()).mkdir("sub"));
    ASSERT_TRUE(QFile::link(QString::fromStdString(TFileLoad::ProjectFile),
                            QString::fromStdString(Path("link.dat"))));
    ASSERT_EQ(::link(settings.c_str(), Path("hard.dat").c_str()), 0);
    const std::string project = "die offene Projektdatei";
    const std::string settingsFile = "die Einstellungsdatei";
    const std::pair<std::string, std::string> cases[] = {
        {"project.visu", project}, {"sub/../project.visu", project}, {"link.dat", project},
        {settings, settingsFile},  {"hard.dat", settingsFile},
    };
    std::vector<TOVFileRec*> recorders;
    for (const auto& c : cases)
        recorders.push_back(Recorder(c.first));
    TOVFileRec* fine = Recorder("rec.txt");
    recorders.push_back(fine);
    const auto expectRefused = [&] {
        for (std::size_t i = 0; i < std::size(cases); ++i) {
            SCOPED_TRACE(cases[i].first);
            ExpectFault(*recorders[i], cases[i].second);
        }
        EXPECT_TRUE(fine->FileOpen());
    };
    ConnectStation();
    expectRefused();
    Feed(1, 1, recorders);
    terminal->Disconnect();
    // The next start would append.
    terminal->Connect();
    expectRefused();
    terminal->Disconnect();
    EXPECT_EQ(ReadFile(TFileLoad::ProjectFile), projectText);
    EXPECT_EQ(ReadFile(settings), settingsText);
    EXPECT_TRUE(std::regex_match(ReadFile(Path("rec.txt")), std::regex("--- .* ---\n1 1\n--- .* ---\n")))
        << ReadFile(Path("rec.txt"));
}

// A full disk (here a file-size limit): the write error shows like an open error, the file keeps
// only whole rows, and the recorder writes nothing more, buffered or not.
TEST_F(FileRecFaultTest, AFailedWriteShowsItsFaultAndStopsTheRecorder) {
    constexpr int Limit = 2000;
    TOVFileRec* direct = Recorder("direct.txt");
    direct->SetWriteBuffered(false);
    TOVFileRec* buffered = Recorder("buffered.txt");
    const std::vector<TOVFileRec*> both{direct, buffered};
    std::optional<testsupport::FileSizeLimit> limit(std::in_place, Limit);
    ConnectStation();
    int sent = 0;
    for (; sent < 600 && direct->Fault().IsEmpty(); sent += 50)
        Feed(sent + 1, sent + 50, both);
    ExpectFault(*direct, SystemErrorText(EFBIG));
    const int directRows = WholeRows(Path("direct.txt"));
    EXPECT_GT(directRows, 100);
    EXPECT_LE(QFileInfo(QString::fromStdString(Path("direct.txt"))).size(), Limit);
    EXPECT_TRUE(buffered->FileOpen());

    // Stopped: with room again, nothing more is written.
    limit.reset();
    Feed(sent + 1, sent + 50, both);
    EXPECT_EQ(WholeRows(Path("direct.txt")), directRows);
    EXPECT_FALSE(direct->FileOpen());

    // The buffered recorder finds out when it writes out at the stop.
    limit.emplace(Limit);
    terminal->Disconnect();
    limit.reset();
    ExpectFault(*buffered, SystemErrorText(EFBIG));
    EXPECT_GT(WholeRows(Path("buffered.txt")), 100);
    EXPECT_LE(QFileInfo(QString::fromStdString(Path("buffered.txt"))).size(), Limit);
}

} // namespace
