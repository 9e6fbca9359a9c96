#include "instruments/uOVElementBasis.h"
#include "interfaces/uWebVisuPort.h"
#include "persistence/uFileHandling.h"
#include "persistence/uFileLoader.h"
#include "persistence/uMessageSink.h"
#include "persistence/uProjectHooks.h"
#include "tests/support/ScriptedConsent.h"
#include "tests/workspace/WindowModeFixture.h"
#include "workspace/uCmdArgs.h"
#include "workspace/uConsoleDialogs.h"
#include "workspace/uConsoleSheet.h"

#include <QApplication>
#include <QDir>
#include <fstream>
#include <functional>

namespace {

using Args = std::vector<std::string>;

class RecordingMessages : public TMessageSink {
public:
    void ShowMessage(const std::string& text) override { shown.push_back(text); }
    std::vector<std::string> shown;
};

// The window as start-up leaves it, a project file "plant.visu" in a folder of the test's own,
// and the messages and language switches recorded.
class CmdArgsTest : public mwtest::WindowModeTest {
protected:
    void SetUp() override {
        WindowModeTest::SetUp();
        programSink = &MessageSink();
        InstallMessageSink(&messages);
        ProjectHooks.SetLanguage = [this](const std::string& code) { languages.push_back(code); };
        std::ofstream(Path("plant.visu"), std::ios::binary)
            << "OVSHEET\r\nname \"Halle\"\r\nOVNUMERICDISP\r\nsource \"#1\"\r\n";
        savedFolder = QDir::currentPath();
    }
    void TearDown() override {
        QDir::setCurrent(savedFolder);
        TFileHandling::New();
        ProjectHooks.SetLanguage = nullptr;
        // The program's own sink (the embedded boxes) again, not the default.
        InstallMessageSink(programSink);
        // -connect counts as consent to serve the web visualisation; the next test asks again.
        TWebVisuPort::ConsentGiven = false;
        WindowModeTest::TearDown();
    }

    // Back to the start: normal window, edit mode, disconnected, empty project, nothing recorded.
    void Reset() {
        WindowModeTest::TearDown();
        ShowNormalAt(NormalBounds);
        TFileHandling::New();
        messages.shown.clear();
        languages.clear();
    }

    std::string Path(const std::string& name) const {
        return dir.filePath(QString::fromStdString(name)).toStdString();
    }
    static int Instruments() { return CurrentSheet->Elements().Count(); }

    QTemporaryDir dir;
    QString savedFolder;
    RecordingMessages messages;
    TMessageSink* programSink = nullptr;
    std::vector<std::string> languages;
};

struct Case {
    Args args;
    std::function<void()> check;
};

// What the command line wrote to standard error.
std::string ProceedNamingErrors(const Args& args) {
    testing::internal::CaptureStderr();
    TCmdArgs::Proceed(args);
    return testing::internal::GetCapturedStderr();
}

// Every option matches by prefix whatever its letter case; options act in a fixed order.
TEST_F(CmdArgsTest, OptionsMatchByPrefixInAnyCase) {
    const std::vector<Case> cases = {
        {{"-LANG=EN"}, [this] { EXPECT_EQ(languages, Args{"en"}); }},
        // Applied in the order de, en, zh: the last of that order wins.
        {{"-lang=zh", "-Lang=De"},
         [this] {
             EXPECT_EQ(languages, (Args{"de", "zh"}));
             EXPECT_EQ(TCmdArgs::Language(), "zh");
         }},
        {{"-WindowMaximizedPlease"}, [] { EXPECT_TRUE(MainForm->isMaximized()); }},
        {{"-windowMINIMIZED"},
         [] {
             EXPECT_TRUE(MainForm->isMinimized());
             EXPECT_EQ(MainForm->TabBar->Selected(), miEdit) << "run mode needs a non-option first";
         }},
        {{"-FullScreen"}, [] { EXPECT_EQ(WindowModeState.Mode, wmFullScreen); }},
        {{"-FULLWINDOW"}, [] { EXPECT_EQ(WindowModeState.Mode, wmFullWindow); }},
        {{"-fullscreen", "-fullwindow"},
         [] {
             EXPECT_EQ(WindowModeState.Mode, wmFullScreen);
             EXPECT_FALSE(MainForm->FullWindowMenu->isVisible());
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.front());
        Reset();
        TCmdArgs::Proceed(c.args);
        c.check();
        EXPECT_TRUE(messages.shown.empty());
    }
}

// A project file as first argument opens; run mode and connecting follow only a first argument
// that is no option; anything that does nothing is named on standard error, never in a box that
// would hold up an unattended start.
TEST_F(CmdArgsTest, ProjectFirstThenRunModeAndConnect) {
    const std::string plant = Path("plant.visu");
    const std::string order = "Eine Projektdatei (*.visu) wird nur als erstes Argument geöffnet, und "
                              "\"-runmode\" und \"-connect\" wirken nur, wenn das erste Argument keine "
                              "Option ist.";
    std::string errors;
    const std::vector<Case> cases = {
        {{plant},
         [&] {
             EXPECT_EQ(TFileLoad::ProjectFile, plant);
             EXPECT_EQ(TFileLoad::ProjectPath, dir.path().toStdString() + "/");
             EXPECT_EQ(MainForm->windowTitle(), "plant - Orvelan");
             EXPECT_EQ(SheetTabs->GetTabCaption(0), "Halle");
             EXPECT_EQ(Instruments(), 1);
             EXPECT_EQ(MainForm->TabBar->Selected(), miEdit);
             EXPECT_TRUE(messages.shown.empty());
         }},
        {{plant, "-RunMode"},
         [] {
             EXPECT_EQ(Instruments(), 1);
             EXPECT_EQ(MainForm->TabBar->Selected(), miRun);
             EXPECT_TRUE(CurrentSheet->Elements()[0]->Compiled);
             EXPECT_FALSE(Terminal->Connected());
         }},
        {{plant, "-CONNECT"},
         [] {
             EXPECT_EQ(MainForm->TabBar->Selected(), miRun);
             EXPECT_TRUE(Terminal->Connected());
         }},
        {{plant, "-windowminimized"},
         [] {
             EXPECT_TRUE(MainForm->isMinimized());
             EXPECT_EQ(MainForm->TabBar->Selected(), miRun);
         }},
        {{"-connect"},
         [&] {
             EXPECT_FALSE(Terminal->Connected());
             EXPECT_EQ(MainForm->TabBar->Selected(), miEdit);
             EXPECT_EQ(errors, order + "\n");
         }},
        {{"-runmode", plant},
         [&] {
             EXPECT_EQ(Instruments(), 0);
             EXPECT_EQ(MainForm->TabBar->Selected(), miEdit);
             EXPECT_EQ(errors, "Unbekannte Angaben in der Befehlszeile werden ignoriert: \"" + plant +
                                   "\"\n" + order + "\n");
         }},
        // Neither an option nor a project: named, and the options still act.
        {{"notes.txt", "-connect", "-conect", ""},
         [&] {
             EXPECT_TRUE(Terminal->Connected());
             EXPECT_EQ(TFileLoad::ProjectFile, "");
             EXPECT_EQ(errors, "Unbekannte Angaben in der Befehlszeile werden ignoriert: "
                               "\"notes.txt\", \"-conect\", \"\"\n");
         }},
        {{Path("missing.visu"), "-runmode"},
         [&] {
             EXPECT_EQ(messages.shown, Args{"Fehler beim Öffnen der Datei \"" + Path("missing.visu") + "\""});
             EXPECT_EQ(TFileLoad::ProjectFile, "") << "a later save must not go over the file";
             EXPECT_EQ(MainForm->windowTitle(), "Orvelan");
             EXPECT_EQ(Instruments(), 0);
             EXPECT_EQ(MainForm->TabBar->Selected(), miRun);
         }},
        // Unattended: the box waits until the connect is done.
        {{Path("missing.visu"), "-connect"},
         [&] {
             EXPECT_TRUE(messages.shown.empty());
             EXPECT_TRUE(Terminal->Connected());
             EXPECT_TRUE(testsupport::WaitFor([&] { return !messages.shown.empty(); }));
             EXPECT_EQ(messages.shown, Args{"Fehler beim Öffnen der Datei \"" + Path("missing.visu") + "\""});
         }},
        {{Path("box.visu")},
         [&] {
             EXPECT_EQ(messages.shown, Args{"Fehler beim Öffnen der Datei \"" + Path("box.visu") + "\""});
         }},
    };
    ASSERT_TRUE(QDir(dir.path()).mkdir("box.visu"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.front());
        Reset();
        errors = ProceedNamingErrors(c.args);
        c.check();
        if (messages.shown.empty() || messages.shown[0].starts_with("Fehler beim Öffnen")) continue;
        ADD_FAILURE() << "a box for the command line: " << messages.shown[0];
    }

    // A long argument and a long list are cut in the message.
    Reset();
    Args many = {std::string(300, 'x')};
    std::string listed = "\"" + std::string(100, 'x') + "\"";
    for (int i = 2; i <= 12; ++i) {
        many.push_back(std::to_string(i));
        if (i <= 10) listed += ", \"" + std::to_string(i) + "\"";
    }
    EXPECT_EQ(ProceedNamingErrors(many),
              "Unbekannte Angaben in der Befehlszeile werden ignoriert: " + listed + ", ...\n");
    EXPECT_TRUE(messages.shown.empty());
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Chooses the console's record file as the console page does, so that its next recording starts
// the file anew rather than appending to it (earlier recordings of the run would).
class ChosenRecordFile : public TConsoleDialogs {
public:
    explicit ChosenRecordFile(std::string file) : file(std::move(file)) {
        InstallConsoleDialogs(this);
        Cons->ChooseRecordFile();
    }
    ~ChosenRecordFile() override { InstallConsoleDialogs(nullptr); }
    std::string ChooseSaveFile(const std::string&, const std::string&, const std::string&) override {
        return file;
    }

private:
    std::string file;
};

// Existing files outside the project folder that the project records into: "-connect" on the
// command line counts as consent to empty them, while a connect by hand still asks. A project that
// failed to open is untitled and names no file of its own: what its recording would empty is kept,
// and nobody is asked.
TEST_F(CmdArgsTest, ConnectCountsAsConsentToEmptyTheProjectsRecordFiles) {
    QTemporaryDir outside;
    const auto file = [&](const std::string& name) {
        const std::string path = outside.filePath(QString::fromStdString(name)).toStdString();
        std::ofstream(path) << "old\n";
        return path;
    };
    struct Files {
        std::string project, console, rows;
    };
    const auto project = [&](const std::string& name) {
        const Files f{Path(name + ".visu"), file(name + "-console.txt"), file(name + "-rows.txt")};
        std::ofstream(f.project, std::ios::binary)
            << "OVGENERAL\r\nconsoleRecActive true\r\nconsoleRecFile \"" << f.console
            << "\"\r\nOVSHEET\r\nname \"Halle\"\r\nOVFILEREC\r\nsource \"#1\"\r\nfile \"" << f.rows
            << "\"\r\n";
        return f;
    };
    testsupport::ScriptedConsent consent;

    Reset();
    const Files unattended = project("unattended");
    ChosenRecordFile{unattended.console};
    TCmdArgs::Proceed({unattended.project, "-connect"});
    EXPECT_TRUE(Terminal->Connected());
    EXPECT_TRUE(consent.asked.empty());
    EXPECT_TRUE(Cons->FileOpen());
    Terminal->Disconnect();
    for (const std::string& f : {unattended.console, unattended.rows})
        EXPECT_TRUE(ReadFile(f).starts_with("--- ")) << f << ": " << ReadFile(f);

    Reset();
    const Files byHand = project("byhand");
    ChosenRecordFile{byHand.console};
    TCmdArgs::Proceed({byHand.project, "-runmode"});
    Click(MainForm->ButtonConnect);
    EXPECT_TRUE(Terminal->Connected());
    EXPECT_EQ(consent.asked, (Args{RecordFileIdentity(byHand.console), RecordFileIdentity(byHand.rows)}));
    EXPECT_FALSE(Cons->Recording()) << "refused";
    Terminal->Disconnect();
    for (const std::string& f : {byHand.console, byHand.rows})
        EXPECT_EQ(ReadFile(f), "old\n") << f;

    // Recording left on with a file that a project opened before named, as a project that fails
    // to open partway leaves it.
    Reset();
    consent.asked.clear();
    const std::string leftover = file("leftover.txt");
    ChosenRecordFile{leftover};
    Cons->SetRecording(true);
    TCmdArgs::Proceed({Path("missing.visu"), "-connect"});
    EXPECT_EQ(TFileLoad::ProjectFile, "");
    EXPECT_TRUE(Terminal->Connected());
    EXPECT_TRUE(consent.asked.empty());
    EXPECT_FALSE(Cons->Recording());
    EXPECT_EQ(ReadFile(leftover), "old\n");
    // The open error, once connected.
    EXPECT_TRUE(testsupport::WaitFor([&] { return !messages.shown.empty(); }));
}

// Opened straight into run mode, the project's edit images are never drawn: no instrument paints
// until the window shows it in run mode.
TEST_F(CmdArgsTest, RunModeOpensTheProjectWithoutDrawingEditImages) {
    mwtest::PaintCounter counter;
    Reset();
    qApp->installEventFilter(&counter);
    TCmdArgs::Proceed({Path("plant.visu"), "-runmode"});
    EXPECT_EQ(counter.paints, 0);
    EXPECT_EQ(Instruments(), 1);
    EXPECT_EQ(MainForm->TabBar->Selected(), miRun);
    EXPECT_TRUE(testsupport::WaitFor([&] { return counter.paints > 0; })) << "run mode shows the instrument";
    qApp->removeEventFilter(&counter);
}

// A bare file name, or one in a relative folder, is taken in the current folder.
TEST_F(CmdArgsTest, RelativeProjectNamesLieInTheCurrentFolder) {
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    QDir().mkdir("sub");
    std::ofstream(Path("sub/line.visu"), std::ios::binary) << "OVSHEET\nname \"Linie\"\n";
    const std::string folder = QDir::currentPath().toStdString() + "/";
    for (const auto& [arg, file] : {std::pair<std::string, std::string>{"plant.visu", "plant.visu"},
                                    {"sub/line.visu", "sub/line.visu"},
                                    {"./sub/../plant.visu", "plant.visu"}}) {
        SCOPED_TRACE(arg);
        Reset();
        TCmdArgs::Proceed({arg});
        EXPECT_EQ(TFileLoad::ProjectFile, folder + file);
        EXPECT_EQ(TFileLoad::ProjectPath, TFileHandling::ExtractPath(folder + file));
        EXPECT_TRUE(messages.shown.empty());
    }
    EXPECT_EQ(SheetTabs->GetTabCaption(0), "Halle");
}

} // namespace
