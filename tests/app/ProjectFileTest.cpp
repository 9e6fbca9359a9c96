/*
 * Tests saving and loading whole project files through TFileLoad and TFileHandling, with the
 * ProjectTest fixture recording progress calls and shown messages and holding the console
 * settings, ports and sheets. Each test resets the workspace with TFileHandling::New. It then
 * writes a file with SaveLines or WriteFile, loads it through the Load helper, and checks the
 * global lists and settings. The tests cover an exact save of an empty project, a save, load and
 * save round trip, damaged input, refused files, and the Loading and Saving guards.
 */
#include "ProjectFixture.h"

#include "interfaces/uOVPorts.h"
#include "interfaces/uTCPConnectionPort.h"
#include "interfaces/uTCPServerPort.h"
#include "persistence/uFileHandling.h"
#include "persistence/uFileLoader.h"
#include "workspace/uSheet.h"
#include "workspace/uSheetTabs.h"

#include <QGuiApplication>
#include <QScreen>

#include <functional>

namespace projtest {
namespace {

using ProjectFileTest = ProjectTest;

// LoadProject reads the file named by the global TFileLoad::ProjectFile, so the name must be set
// first. ok starts false, so the helper reports failure unless LoadProject sets it.
bool Load(const std::string& file) {
    TFileLoad::ProjectFile = file;
    bool ok = false;
    TFileLoad::LoadProject(ok);
    return ok;
}

TEST_F(ProjectFileTest, NewEmptyProjectIsWrittenLineByLine) {
    TFileHandling::New();
    TFileLoad::ProjectFile = Path("empty.visu");
    // The first sheet's default picture size follows the primary screen, so the expected lines are
    // built from it rather than from fixed numbers.
    const QSize screen = QGuiApplication::primaryScreen()->size();
    // The whole file is compared line for line: the general section, an empty channel comment
    // section and one sheet with no elements, with no port or instrument section.
    const std::vector<std::string> expected = {
        "OVGENERAL",
        "version \"V1.8\"",
        "showCompileState true",
        "consoleActive false",
        "consoleRecActive false",
        "consoleRecFile \"ConsoleLog.txt\"",
        "consoleFont name=\"Lucida Console\" size=13 color=$00ECFFFF",
        "consoleBackColor $00474747",
        "OVCHANNELCOMMENT",
        "OVSHEET",
        "name \"Blatt 1\"",
        "picFile \"\"",
        "picMode fixWidth",
        "picWidth " + std::to_string(screen.width()),
        "picHeight " + std::to_string(screen.height()),
        "bckColor $00E9DCD1",
    };
    EXPECT_EQ(SaveLines(), expected);
    // With no ports and no instruments the bar takes one step, and ends full.
    EXPECT_EQ(progress.calls,
              (std::vector<std::string>{"start Speichert Datei 1", "step", "pos 100", "hide"}));
    EXPECT_TRUE(messages.shown.empty());
}

// Every restored value is first set away from what the reset before loading puts back, so each
// check after the load can only pass if the value came from the file.
TEST_F(ProjectFileTest, EverySectionRoundTripsInFileOrder) {
    // The sheet names the 40 by 30 picture only as bg.png, so loading must resolve it against
    // ProjectPath.
    WritePicture(Path("bg.png"), 40, 30);
    TFileLoad::ProjectPath = Folder();

    TOVElement::ShowCompileStateOption = false;
    console.SetActive(true);
    console.SetRecording(true);
    console.SetRecordFile("log.txt");
    const TFontData consoleFont{"DejaVu Sans", 11, 0x000000FF, true, false, false, true};
    console.SetFont(consoleFont);
    console.SetBackColor(0x00102030);
    terminal->Kanal[1].Comment = "first";
    terminal->Kanal[12].Comment = "two words";
    // A comment with leading spaces must come back with them.
    terminal->Kanal[999].Comment = "  lead";

    // Ports are saved in creation order, the server first, as the tag list below shows.
    TTCPServer* server = TTCPServer::PortCreate();
    server->port = "8100";
    server->SetDisabled(true);
    TTCPConnection* client = TTCPConnection::PortCreate();
    client->ip = "10.1.2.3";
    client->clientPort = "9000";
    client->autoReconnect = true;
    client->SetFilterActive(true);
    client->SetFilterLow(100);
    client->SetFilterHigh(200);

    TSheet* first = CurrentSheet;
    SheetTabs->SetTabCaption(0, "Halle");
    first->SetBckColor(0x00336699);
    first->SetPicMode(0);
    first->SetPicWidth(300);
    first->SetPicHeight(200);
    first->SetPicFile("bg.png");
    auto* tank = static_cast<TTestGauge*>(TTestGauge::ElemCreate());
    tank->SetName("Tank");
    tank->SetSource("#1*2");
    tank->SetLeft(20);
    tank->SetTop(35);
    tank->SetWidth(120);
    tank->SetHeight(80);
    tank->SetInit(0.5);
    tank->Unit = "bar";
    tank->PicFile = "gauge.png";
    // This untouched gauge also lands on sheet 0; elements go to the current sheet, which is why
    // tab 2 is selected before the last gauge is created.
    TTestGauge::ElemCreate();
    // The middle sheet gets only a colour and no elements, so an empty sheet must survive the
    // round trip.
    SheetTabs->AddTab();
    SheetList[1]->SetBckColor(0x00E0E0E0);
    SheetTabs->AddTab();
    SheetTabs->SelectTab(2);
    static_cast<TTestGauge*>(TTestGauge::ElemCreate())->Unit = "mm";

    TFileLoad::ProjectFile = Path("plant.visu");
    const std::vector<std::string> saved = SaveLines();
    // The general, comment and port sections come first, then each sheet in tab order followed by
    // its own gauges.
    EXPECT_EQ(Tags(saved), (std::vector<std::string>{"OVGENERAL", "OVCHANNELCOMMENT", "OVTCPSERVER",
                                                     "OVTCPCONNECTION", "OVSHEET", "OVTESTGAUGE",
                                                     "OVTESTGAUGE", "OVSHEET", "OVSHEET", "OVTESTGAUGE"}));
    // One step for the general section, each port and each element (hidden curves too).
    EXPECT_EQ(progress.calls.front(), "start Speichert Datei 9");
    // 9 = 1 for the general section + 2 ports + 3 gauges + 3 curves, one per gauge.
    EXPECT_EQ(progress.Count("step"), 9);
    EXPECT_EQ(progress.calls.back(), "hide");
    EXPECT_TRUE(messages.shown.empty());

    TFileHandling::New();
    console = TConsoleSettings();
    TOVElement::ShowCompileStateOption = true;
    TFileLoad::ProjectPath = Folder();
    // Cleared so the first recorded call is the load's start.
    progress.calls.clear();
    ASSERT_TRUE(Load(Path("plant.visu")));

    // The load's start call carries 0 where the save gave its step count, and the bar then moves
    // to 5 percent.
    EXPECT_EQ(progress.calls.front(), "start Lädt Datei 0");
    EXPECT_EQ(progress.calls[1], "pos 5");
    // The bar must never move backwards and must end at 100.
    int last = 0;
    for (const std::string& call : progress.calls) {
        if (!call.starts_with("pos ")) continue;
        const int percent = std::stoi(call.substr(4));
        EXPECT_GE(percent, last);
        last = percent;
    }
    EXPECT_EQ(last, 100);
    EXPECT_EQ(progress.calls.back(), "hide");

    EXPECT_FALSE(TOVElement::ShowCompileStateOption);
    EXPECT_TRUE(console.GetActive());
    EXPECT_TRUE(console.GetRecording());
    EXPECT_EQ(console.GetRecordFile(), "log.txt");
    EXPECT_EQ(console.GetFont(), consoleFont);
    EXPECT_EQ(console.GetBackColor(), 0x00102030u);
    EXPECT_EQ(terminal->Kanal[12].Comment, "two words");
    EXPECT_EQ(terminal->Kanal[999].Comment, "  lead");
    ASSERT_EQ(PortList.Count(), 2);
    EXPECT_EQ(dynamic_cast<TTCPServer*>(PortList[0])->port, "8100");
    EXPECT_EQ(dynamic_cast<TTCPConnection*>(PortList[1])->GetFilterHigh(), 200);
    ASSERT_EQ(SheetList.Count(), 3);
    // The selected sheet is restored too.
    EXPECT_EQ(CurrentSheet, SheetList[2]);
    EXPECT_EQ(SheetTabs->GetTabCaption(0), "Halle");
    // The picture named relative to the project folder was found there and scaled.
    EXPECT_EQ(SheetList[0]->Background().Picture().size(), QSize(40, 30));
    EXPECT_EQ(SheetList[0]->Background().ScaledPicture().size(), QSize(300, 200));
    ASSERT_EQ(Gauges(0).size(), 2u);
    EXPECT_EQ(Gauges(0)[0]->GetName(), "Tank");
    EXPECT_EQ(Gauges(0)[0]->geometry(), QRect(20, 35, 120, 80));
    EXPECT_EQ(Gauges(0)[0]->GetInit(), 0.5);
    EXPECT_EQ(Gauges(0)[0]->Unit, "bar");
    EXPECT_TRUE(Gauges(1).empty());
    ASSERT_EQ(Gauges(2).size(), 1u);
    EXPECT_EQ(Gauges(2)[0]->Unit, "mm");

    TFileLoad::ProjectFile = Path("again.visu");
    // Saving the loaded project again must give the same lines, so a load loses and reorders
    // nothing.
    EXPECT_EQ(SaveLines(), saved);
}

TEST_F(ProjectFileTest, DamagedFilesLoadWhatTheyCan) {
    // The literal holds embedded NUL bytes, so its case builds the string from sizeof minus the
    // terminator instead of stopping at the first NUL.
    static constexpr char binary[] = "\0\xff\xfeOV\x01\n\x80OVTESTGAUGE\nOVTESTGAUGE\nposition x=\0y=\n\xff";
    struct Case {
        const char* what;
        std::string content;
        std::function<void()> check;
    };
    // Each check names only what must survive; every load must still report success.
    const std::vector<Case> cases = {
        {"text before the first tag, an unknown section",
         "junk line\nversion \"x\"\nOVNOSUCH\nname \"zz\"\nOVSHEET\nname \"Halle\"\n",
         [] {
             EXPECT_EQ(SheetList.Count(), 1);
             EXPECT_EQ(SheetTabs->GetTabCaption(0), "Halle");
         }},
        {"cut inside a key", "OVGENERAL\r\nconsoleActive true\r\nshowCompileState fal",
         [this] {
             EXPECT_TRUE(console.GetActive());
             EXPECT_TRUE(TOVElement::ShowCompileStateOption);
         }},
        {"cut inside the second sheet", "OVSHEET\nname \"A\"\nOVSHEET\nname \"B",
         [] {
             // The second name's quote is never closed, so that sheet keeps its default caption.
             ASSERT_EQ(SheetList.Count(), 2);
             EXPECT_EQ(SheetTabs->GetTabCaption(0), "A");
             EXPECT_EQ(SheetTabs->GetTabCaption(1), "Blatt 2");
         }},
        {"binary bytes", std::string(binary, sizeof(binary) - 1), [] { EXPECT_EQ(Gauges(0).size(), 1u); }},
        {"instrument before any sheet, values out of range, bad comment lines",
         "OVTESTGAUGE\nposition x=99999999999 y=-5\nsize x=-1 y=20\ninit 1e999\nOVCHANNELCOMMENT\n"
         "0 zero\n1000 big\n-5 neg\nabc x\n 7 lead\n12x bad\n12 two words\n",
         [this] {
             ASSERT_EQ(Gauges(0).size(), 1u);
             // The out-of-range position ends at 0,0.
             EXPECT_EQ(Gauges(0)[0]->pos(), QPoint(0, 0));
             // Of the comment lines, only the exact "12 two words" is taken; 0, -5, " 7" and "12x"
             // leave their channels empty.
             EXPECT_EQ(terminal->Kanal[12].Comment, "two words");
             for (int channel : {0, 5, 7, 999})
                 EXPECT_EQ(terminal->Kanal[channel].Comment, "") << channel;
         }},
        {"a tag line alone", "OVTESTGAUGE", [] { EXPECT_EQ(Gauges(0).size(), 1u); }},
    };
    // Each case starts from a fresh workspace and reset settings, so no check can pass on what the
    // previous case loaded.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TFileHandling::New();
        console = TConsoleSettings();
        TOVElement::ShowCompileStateOption = true;
        WriteFile(Path("damaged.visu"), c.content);
        EXPECT_TRUE(Load(Path("damaged.visu")));
        c.check();
    }
    // Damaged input is handled quietly, with no message in any case.
    EXPECT_TRUE(messages.shown.empty());
}

// A file in which no line is a known section tag is no project, and one that holds more interfaces
// or instruments than a project may is refused as soon as the first beyond the limit is read.
TEST_F(ProjectFileTest, FilesWithoutAProjectSectionAndProjectsBeyondTheLimitsAreRefused) {
    // Expected for every file in which no known section tag is read.
    const std::string noProject = "Die Datei enthält keinen Abschnitt eines Orvelan-Projekts.";
    std::string gauges;
    // Exactly MaxInstruments gauge sections, the most a project may hold.
    for (int i = 0; i < TFileLoad::MaxInstruments; ++i)
        gauges += "OVTESTGAUGE\n"; // its curve is an attached element, which does not count
    std::string servers;
    // Each server gets its own port number.
    for (int i = 0; i < TFileLoad::MaxPorts; ++i)
        servers += "OVTCPSERVER\nport \"" + std::to_string(20000 + i) + "\"\n";
    QString text = QStringLiteral("OVSHEET\r\nname \"Halle\"\r\n");
    // The raw 16-bit units of the text, two bytes each; with a byte order mark in front, the
    // loader reads no tag from them.
    std::string utf16(reinterpret_cast<const char*>(text.utf16()), std::size_t(text.size()) * 2);
    // The binary case passes an explicit length of 16 because of its embedded zero bytes. The
    // over-limit cases append more sections after the first one beyond the limit, so it can be
    // seen that reading stopped there.
    const struct {
        const char* what;
        std::string content;
        bool ok;
        std::string problem;
    } cases[] = {
        {"empty", "", false, noProject},
        {"binary garbage", std::string("\x7f\x45\x4c\x46\x02\x01\x00\x00\xff\xfe\n\x01\x02Ov\n", 16), false,
         noProject},
        {"UTF-16", "\xff\xfe" + utf16, false, noProject},
        {"only unknown sections", "OVNOSUCH\nname \"x\"\nOVOTHER\n", false, noProject},
        {"instruments up to the limit", gauges, true, ""},
        {"one instrument more", gauges + "OVTESTGAUGE\nOVTESTGAUGE\n", false,
         "Das Projekt enthält mehr als 2000 Instrumente."},
        {"interfaces up to the limit", servers, true, ""},
        {"one interface more", servers + "OVTCPSERVER\nOVSHEET\nOVTESTGAUGE\n", false,
         "Das Projekt enthält mehr als 32 Schnittstellen."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TFileHandling::New();
        WriteFile(Path("file.visu"), c.content);
        EXPECT_EQ(Load(Path("file.visu")), c.ok);
        EXPECT_EQ(TFileLoad::LoadProblem, c.problem);
        // A refused file may leave at most the first element beyond the limit, never more.
        EXPECT_LE(Gauges(0).size(), std::size_t(TFileLoad::MaxInstruments + 1))
            << "reading stopped at the limit";
        EXPECT_LE(PortList.Count(), TFileLoad::MaxPorts + 1);
        // The Loading flag is cleared even when a file is refused.
        EXPECT_FALSE(TFileLoad::Loading);
    }
    // Gauges(0) here shows the last case, whose sheet and gauge after the extra server must not
    // have been read.
    EXPECT_TRUE(Gauges(0).empty()) << "nothing after the interface beyond the limit was read";
    // Leaves an empty project instead of the last case's 33 ports.
    TFileHandling::New();
}

TEST_F(ProjectFileTest, UnreadableFilesAndBusyFilesAreRefused) {
    // A blank name, a missing file and a folder all fail, and the progress bar is hidden again
    // afterwards.
    for (const std::string& file : {std::string("  "), Path("missing.visu"), Folder()}) {
        progress.calls.clear();
        EXPECT_FALSE(Load(file)) << file;
        EXPECT_EQ(progress.calls.back(), "hide") << file;
    }
    EXPECT_FALSE(TFileLoad::Loading);

    // While a load runs, no save starts (and the other way round).
    TFileLoad::ProjectFile = Path("busy.visu");
    bool ok = true;
    // Setting the flag by hand mimics a running load; SaveProject must then refuse without
    // creating the file.
    TFileLoad::Loading = true;
    TFileLoad::SaveProject(ok);
    TFileLoad::Loading = false;
    EXPECT_FALSE(ok);
    EXPECT_FALSE(QFile::exists(QString::fromStdString(Path("busy.visu"))));
    // The same guard the other way: a load refuses while a save runs.
    TFileLoad::Saving = true;
    TFileLoad::LoadProject(ok);
    TFileLoad::Saving = false;
    EXPECT_FALSE(ok);

    // A file that cannot be created shows no progress at all.
    progress.calls.clear();
    // The folder does not exist, so the file cannot be created and the save fails before any
    // progress starts.
    TFileLoad::ProjectFile = Path("no/such/folder/plant.visu");
    TFileLoad::SaveProject(ok);
    EXPECT_FALSE(ok);
    EXPECT_TRUE(progress.calls.empty());
}

} // namespace
} // namespace projtest
