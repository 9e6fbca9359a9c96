/*
 * Checks when the program counts the project as changed and what the save question does on Close,
 * New and Open. A scripted file chooser answers the save and open dialogs, Answer runs a command
 * while a watch records the embedded message box and clicks the button of a given caption, and
 * ProjectChanged is read after each step. The cases cover user edits, a station's frames, a close
 * by signal and the question in three languages.
 */
#include "instruments/uOVLED.h"
#include "instruments/uOVTimeChart.h"
#include "instruments/uOVXYChart.h"
#include "instruments/uPlotWidget.h"
#include "interfaces/uUDPPort.h"
#include "persistence/uFileHandling.h"
#include "persistence/uFileLoader.h"
#include "platform/uProgramClose.h"
#include "tests/support/LoopbackPeer.h"
#include "tests/support/ScriptedChooser.h"
#include "tests/workspace/DialogTestTools.h"
#include "tests/workspace/MainWindowFixture.h"
#include "workspace/uLangUpdate.h"

#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <fstream>
#include <functional>

namespace {

using mwtest::DialogButton;
using mwtest::DuringDialog;
using mwtest::Manager;

// What the question box showed.
struct Question {
    bool shown = false;
    QString text;
    QString buttons;
};

// SetUp installs the scripted chooser and starts a new project; TearDown removes the chooser,
// starts a new project so no change is left to ask about, and shows the window again if a test
// closed it.
class SaveChangesTest : public mwtest::MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        InstallFileChooser(&chooser);
        TFileHandling::New();
    }
    void TearDown() override {
        InstallFileChooser(nullptr);
        TFileHandling::New();
        if (!MainForm->isVisible()) {
            ASSERT_TRUE(ShowAgain());
        }
        MainWindowTest::TearDown();
    }

    std::string Path(const char* name) const { return dir.filePath(name).toStdString(); }
    static std::string Read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    // Runs the command; the question, when it comes, is answered with the button of that caption.
    static Question Answer(const std::function<void()>& command, const QString& button) {
        // The watch sets shown only when the current item is the message box, and joins the
        // visible captions in OK, Other, Cancel order with "|", as in
        // "Speichern|Verwerfen|Abbrechen".
        Question q;
        DuringDialog during([&] {
            q.shown = Manager().CurrentItem() == Manager().MessageItem();
            q.text = Manager().MessageMemo->toPlainText();
            for (QPushButton* b : {Manager().OKButton, Manager().OtherButton, Manager().CancelButton})
                if (b->isVisible()) q.buttons += (q.buttons.isEmpty() ? "" : "|") + b->text();
            if (QPushButton* b = DialogButton(button)) Click(b);
        });
        command();
        // A command that asked nothing leaves the watch running; it ends with the scope.
        QTest::qWait(20);
        return q;
    }
    static void CloseWindow() { MainForm->close(); }

    QTemporaryDir dir;
    ScriptedChooser chooser;
};

// Every kind of change the user makes to the project counts, and undoing it does not.
TEST_F(SaveChangesTest, EveryChangeToTheProjectCountsAsUnsaved) {
    TOVLED* led = nullptr;
    struct Case {
        const char* change;
        std::function<void()> before;
        std::function<void()> make;
    } cases[] = {
        {"an instrument added", [] {}, [] { TOVLED::ElemCreate(); }},
        {"a property stored", [&] { led = TOVLED::ElemCreate(); }, [&] { led->SetSource("#5"); }},
        {"an instrument deleted", [&] { led = TOVLED::ElemCreate(); }, [&] { delete led; }},
        {"a sheet added", [] {}, [] { SheetTabs->AddTab(); }},
        {"a sheet renamed", [] {}, [] { SheetTabs->SetTabCaption(0, "Halle"); }},
        {"an interface added", [] {}, [] { TUDPPort::PortCreate(); }},
        {"an interface changed", [] { TUDPPort::PortCreate(); }, [] { PortList[0]->SetDisabled(true); }},
        {"a channel comment", [] {}, [] { Terminal->Kanal[7].Comment = "Pumpe"; }},
    };
    // Each case starts a new project, runs its setup, marks that state as the baseline, so only
    // the change itself may make ProjectChanged true.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.change);
        TFileHandling::New();
        c.before();
        TFileLoad::MarkUnchanged();
        c.make();
        EXPECT_TRUE(TFileLoad::ProjectChanged());
    }
    // Saving makes the project unchanged; the same project made again is no change.
    TFileHandling::New();
    led = TOVLED::ElemCreate();
    chooser.Answer(Path("led.visu"));
    TFileHandling::SaveAs();
    EXPECT_FALSE(TFileLoad::ProjectChanged());
    delete led;
    // Deleting an LED and adding one each counted as changes above, but here together they give
    // back the saved project, so ProjectChanged follows the project's content against the saved
    // one, not the number of edits.
    TOVLED::ElemCreate();
    EXPECT_FALSE(TFileLoad::ProjectChanged());
}

// Closing the window with unsaved changes asks first: saving writes the file and closes,
// discarding closes without writing, cancelling keeps the window, and so does a save whose
// dialog the user cancelled.
TEST_F(SaveChangesTest, ClosingAChangedProjectAsksWhetherToSave) {
    struct Case {
        const char* button;
        const char* saveAs;
        bool closes;
        bool written;
    } cases[] = {
        {"Abbrechen", "x.visu", false, false},
        {"Speichern", "", false, false},
        {"Verwerfen", "x.visu", true, false},
        {"Speichern", "x.visu", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.button) + " " + c.saveAs);
        // Removing the file first makes the written check tell only about this case's save.
        QFile::remove(dir.filePath("x.visu"));
        TFileHandling::New();
        TOVLED::ElemCreate()->SetSource("#5");
        chooser.Answer(*c.saveAs ? Path(c.saveAs) : std::string());
        const Question q = Answer(CloseWindow, c.button);
        EXPECT_TRUE(q.shown);
        EXPECT_EQ(q.text, "Das Projekt wurde geändert. Sollen die Änderungen gespeichert werden?");
        EXPECT_EQ(q.buttons, "Speichern|Verwerfen|Abbrechen");
        // A close that goes through also sets ProgramClosing; ShowAgain brings the window back for
        // the next case.
        EXPECT_EQ(MainForm->isVisible(), !c.closes);
        EXPECT_EQ(ProgramClosing(), c.closes);
        EXPECT_EQ(QFile::exists(dir.filePath("x.visu")), c.written);
        if (c.written) {
            EXPECT_NE(Read(Path("x.visu")).find("source \"#5\""), std::string::npos);
        }
        if (c.closes) {
            ASSERT_TRUE(ShowAgain());
        }
    }
}

// New and Open ask the same; cancelling keeps the project, Open then asks for no file.
TEST_F(SaveChangesTest, NewAndOpenAskBeforeTheProjectGoes) {
    const std::string other = Path("other.visu");
    // The file holds one sheet named "Andere" and no instruments, so an Open that goes ahead
    // leaves the sheet empty, and the caption checked at the end comes from the last case.
    std::ofstream(other, std::ios::binary) << "OVSHEET\r\nname \"Andere\"\r\n";
    chooser.Answer(other);
    struct Case {
        const char* command;
        std::function<void()> run;
        const char* button;
        bool replaced;
    } cases[] = {
        {"New", [] { Click(MainForm->IconButtonNeu); }, "Abbrechen", false},
        {"New", [] { Click(MainForm->IconButtonNeu); }, "Verwerfen", true},
        {"Open", [] { Click(MainForm->IconButtonOeffnen); }, "Abbrechen", false},
        {"Open", [] { Click(MainForm->IconButtonOeffnen); }, "Verwerfen", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.command) + " " + c.button);
        TFileHandling::New();
        TOVLED::ElemCreate();
        // The counts are reset so Asked reports only this case: the chooser is asked only by an
        // Open that went ahead, never after Abbrechen and never for New.
        chooser.opens = chooser.saves = 0;
        EXPECT_TRUE(Answer(c.run, c.button).shown);
        EXPECT_EQ(CurrentSheet->Elements().Count() == 0, c.replaced);
        EXPECT_EQ(chooser.Asked(), std::string(c.command) == "Open" && c.replaced ? 1 : 0);
        // ProjectChanged is false exactly when the project was replaced, so a cancelled question
        // keeps the unsaved LED.
        EXPECT_NE(TFileLoad::ProjectChanged(), c.replaced);
    }
    EXPECT_EQ(SheetTabs->GetTabCaption(0), "Andere");
}

// No question for a project as it was opened, nor for a close by signal, which ends as it is.
TEST_F(SaveChangesTest, NothingIsAskedWithoutChangesOrOnASignal) {
    chooser.Answer(ORVELAN_SOURCE_DIR "/examples/demo.visu");
    // The new project from SetUp is unchanged, so Open asks nothing and loads the example.
    ASSERT_FALSE(Answer([] { Click(MainForm->IconButtonOeffnen); }, "").shown);
    ASSERT_GT(CurrentSheet->Elements().Count(), 0);
    // Whatever settles once the opened project is on the screen is no change of the user's.
    MainForm->TabBar->SelectTab(miRun);
    QTest::qWait(300);
    MainForm->TabBar->SelectTab(miEdit);
    EXPECT_FALSE(TFileLoad::ProjectChanged());
    EXPECT_FALSE(Answer(CloseWindow, "").shown);
    EXPECT_FALSE(MainForm->isVisible());
    ASSERT_TRUE(ShowAgain());

    TOVLED::ElemCreate();
    // After a change, BeginProgramClose makes the close one by signal, so the window goes without
    // the question.
    BeginProgramClose();
    EXPECT_FALSE(Answer(CloseWindow, "").shown);
    EXPECT_FALSE(MainForm->isVisible());
}

// What a station does to the project by frames alone is no change of the user's: values and texts
// on every kind of instrument, and the charts' control commands that set their ranges. Closing
// asks nothing; after a user's edit it asks, and saving writes the user's ranges, not the station's.
TEST_F(SaveChangesTest, AStationsFramesAreNoChangeOfTheProject) {
    const int port = loopback::FreePort();
    // The project text starts with a TCP server on a free local port and one sheet, then gets one
    // instrument of each kind.
    std::string project = "OVTCPSERVER\r\nip \"127.0.0.1\"\r\nport \"" + std::to_string(port) +
                          "\"\r\nOVSHEET\r\nname \"Halle\"\r\n";
    const char* kinds[] = {"OVNUMERICDISP", "OVREMOTELABEL", "OVANALOGDISP", "OVBarGraph",   "OVLED",
                           "OVBLINKLED",    "OVMultiLED",    "OVPICTURE",    "OVTIMECHART",  "OVXYCHART",
                           "OVCONSOLE",     "OVFILEREC",     "OVINOUT",      "OVCLOCK",      "OVLUT",
                           "OVBEEP",        "OVSWITCH",      "OVBUTTON",     "OVSTRINGSEND", "OVNUMERICOUT",
                           "OVBMPBUTTON",   "OVBmpSwitch",   "OVBmpSlider",  "OVTrayIcon"};
    int at = 0;
    for (const char* kind : kinds) {
        // Every instrument gets all the source keys, so each kind reads channels 1 and 2 and the
        // charts take commands on channel 12; positions form four columns 320 apart and rows 220
        // apart, so the sixth instrument (at = 5) sits at (320, 220).
        project += std::string(kind) + "\r\nsource \"#1\"\r\ninSource \"#1\"\r\nsourceX \"#1\"\r\n" +
                   "sourceY1 \"#2\"\r\noutSource \"#30\"\r\ncontrolSource \"#12\"\r\nfile \"rec.dat\"\r\n" +
                   "position x=" + std::to_string(at % 4 * 320) + " y=" + std::to_string(at / 4 * 220) +
                   "\r\n";
        ++at;
    }
    const std::string file = Path("station.visu");
    std::ofstream(file, std::ios::binary) << project;
    chooser.Answer(file);
    Click(MainForm->IconButtonOeffnen);
    ASSERT_EQ(TFileLoad::ProjectFile, file);
    TOVTimeChart* time = nullptr;
    TOVXYChart* xy = nullptr;
    for (TOVElement* e : CurrentSheet->Elements().Items) {
        if (auto* t = dynamic_cast<TOVTimeChart*>(e)) time = t;
        if (auto* x = dynamic_cast<TOVXYChart*>(e)) xy = x;
    }
    ASSERT_TRUE(time && xy);
    MainForm->TabBar->SelectTab(miRun);
    Click(MainForm->ButtonConnect);
    ASSERT_TRUE(Terminal->Connected());
    loopback::TPeer station;
    ASSERT_TRUE(station.Connect(port));
    // A string frame on channel 12 names the range the number before it sets, so
    // "#12F100;#12Sxmax" makes 100 the time chart's maximum.
    ASSERT_TRUE(station.Send("#1F5;#2F7;#1F0.5;#1STeil;#2SText;#1F-3;#1F1;#12F100;#12Sxmax;#12F30;#12Sxmin;"
                             "#12F20;#12Symin;#12F50;#12Symax;#12F3;#12Sxspacing;#12F2;#12Syspacing;#12F1;"));
    // The wait ends only when both charts took the station's ranges and spacings and the time
    // chart holds at least three points, so the checks after it see every frame applied.
    ASSERT_TRUE(testsupport::WaitFor([&] {
        return time->ScaleT().Min == 30 && time->ScaleT().Max == 100 && xy->ScaleX().Min == 30 &&
               time->YMax(1) == 50 && xy->MarkSource(1).IntervalCount == 2 &&
               time->Plot().Series(0).X.size() >= 3;
    }));
    EXPECT_FALSE(TFileLoad::ProjectChanged());
    EXPECT_FALSE(Answer(CloseWindow, "").shown);
    EXPECT_FALSE(MainForm->isVisible());
    ASSERT_TRUE(ShowAgain());

    // The user's edit makes the project changed; the saved time range is then 0 to 40, not the
    // station's 30 to 100, and the first y axis 0 to 10, not 20 to 50.
    time->SetScaleTMax(40);
    EXPECT_TRUE(Answer(CloseWindow, "Speichern").shown);
    const std::string saved = Read(file);
    for (const char* line :
         {"scaleTMin 0\r\nscaleTMax 40\r\nspacingX 5\r\n", "scaleXMin 0\r\nscaleXMax 20\r\n",
          "axis1YMin 0\r\naxis1YMax 10\r\naxis1YSpacing 5\r\n"})
        EXPECT_NE(saved.find(line), std::string::npos) << line << "\n" << saved;
}

// The question in the other two languages.
TEST_F(SaveChangesTest, TheQuestionSpeaksTheChosenLanguage) {
    struct Case {
        const char* code;
        const char* text;
        const char* buttons;
        const char* cancel;
    } cases[] = {
        {"en", "The project has been changed. Do you want to save the changes?", "Save|Discard|Cancel",
         "Cancel"},
        {"zh", "项目已更改。是否保存更改？", "保存|放弃|取消", "取消"},
    };
    // Each case switches the language, makes a change and cancels with that language's caption,
    // which keeps the window; New clears the change before the next case.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        TLanguage::SetLanguage(c.code);
        TOVLED::ElemCreate();
        const Question q = Answer(CloseWindow, QString::fromUtf8(c.cancel));
        EXPECT_EQ(q.text, QString::fromUtf8(c.text));
        EXPECT_EQ(q.buttons, QString::fromUtf8(c.buttons));
        EXPECT_TRUE(MainForm->isVisible());
        TFileHandling::New();
    }
    // German is set back because the other tests expect its captions.
    TLanguage::SetLanguage("de");
}

} // namespace
