#include "persistence/uFileLoader.h"
#include "persistence/uProjectsettings.h"
#include "persistence/uSettingLoader.h"
#include "platform/uErrorText.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/LoopbackPeer.h"
#include "tests/support/LoopbackServer.h"
#include "tests/workspace/MainWindowFixture.h"
#include "tests/workspace/MessageCatcher.h"
#include "workspace/uConsoleDialogs.h"
#include "workspace/uConsoleSheet.h"
#include "workspace/uShape.h"

#include <QApplication>
#include <QFile>
#include <QFontDialog>
#include <QFontInfo>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QTimer>
#include <cerrno>
#include <functional>
#include <optional>
#include <regex>
#include <sstream>
#include <sys/stat.h>

namespace {

using testsupport::WaitFor;

// The dialogs answer as the test tells them to.
class FakeDialogs : public TConsoleDialogs {
public:
    bool ChooseColor(TColor& c) override {
        c = color;
        return true;
    }
    bool ChooseFont(TFontData& f) override {
        f.Name = "DejaVu Serif";
        f.Size = 20;
        return true;
    }
    std::string ChooseSaveFile(const std::string&, const std::string&, const std::string& name) override {
        startName = name;
        return file;
    }

    TColor color = clRed;
    std::string file;
    std::string startName;
};

// Closes each message box as soon as it shows and keeps its text.
void WriteFile(const std::string& path, const std::string& content) {
    QFile file(QString::fromStdString(path));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content.data(), qint64(content.size()));
}

std::string ReadFile(const std::string& path) {
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::ReadOnly)) return "<missing>";
    return file.readAll().toStdString();
}

class ConsoleViewTest : public mwtest::MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        // A saved project, whose folder holds its own files.
        TFileLoad::ProjectPath = dir.path().toStdString() + "/";
        TFileLoad::ProjectFile = TFileLoad::ProjectPath + "project.visu";
        InstallConsoleDialogs(&dialogs);
    }
    void TearDown() override {
        MainWindowTest::TearDown();
        Click(MainForm->ButtonClear1);
        ConsoleSettings().SetActive(false);
        ConsoleSettings().SetRecording(false);
        ConsoleSettings().SetRecordFile("ConsoleLog.txt");
        const TConsoleSettings defaults;
        ConsoleSettings().SetFont(defaults.GetFont());
        ConsoleSettings().SetBackColor(defaults.GetBackColor());
        InstallConsoleDialogs(nullptr);
        TFileLoad::ProjectFile.clear();
        TFileLoad::ProjectPath.clear();
    }

    static QPlainTextEdit* Memo() {
        return static_cast<TConsoleSheet*>(MainForm->View(TView::Console))->MemoCons;
    }
    // The memo's lines joined by "\n"; a break inside a line stays U+2028.
    static QString Shown() {
        QStringList lines;
        for (QTextBlock b = Memo()->document()->begin(); b.isValid(); b = b.next())
            lines << b.text();
        return lines.join('\n');
    }
    // A frame as if received; shown on the next pass of the event loop while disconnected.
    static void Receive(const std::string& frame) {
        bool ok = false;
        Terminal->ParseFrame(frame, nullptr, true, ok);
    }
    std::string Path(const char* name) const { return TFileLoad::ProjectPath + name; }
    // Recording into the file is asked for and connecting refuses it with the reason shown; the
    // catcher takes this message and the ones that follow while it lives.
    void ExpectRecordFileRefused(MessageCatcher& catcher, const std::string& file, const char* reason) {
        dialogs.file = file;
        Click(MainForm->ButtonConsFile);
        ConsoleSettings().SetRecording(true);
        Click(MainForm->ButtonConnect2);
        EXPECT_TRUE(Terminal->Connected());
        EXPECT_FALSE(Cons->FileOpen());
        ASSERT_TRUE(WaitFor([&] { return !catcher.texts.empty(); }));
        EXPECT_TRUE(catcher.texts[0].contains(QString::fromUtf8(reason))) << catcher.texts[0].toStdString();
    }

    QTemporaryDir dir;
    FakeDialogs dialogs;
};

TEST_F(ConsoleViewTest, ChannelZeroTextShowsAsLinesBrokenWhereTheStationSays) {
    // Neither shown nor recorded: not taken, and the receive test flashes red.
    Type(MainForm->EditSimulateRecv, "#0F12,3;");
    Click(MainForm->ButtonValReset1);
    EXPECT_EQ(Pixel(MainForm->PanelRecvSimu, MainForm->PanelRecvSimu->width() - 70, 1), clRed);

    PressModeTab(miConsole);
    Click(MainForm->CheckBoxConsActive);
    ASSERT_TRUE(Cons->Active());
    EXPECT_EQ(MainForm->StatusFrame1->Pen(), clYellow);
    EXPECT_EQ(Shown(), "") << "the design text is gone";
    Type(MainForm->EditSimulateRecv, "#0SHello;");
    Click(MainForm->ButtonValReset1);
    EXPECT_EQ(Pixel(MainForm->PanelRecvSimu, MainForm->PanelRecvSimu->width() - 70, 1), clGreen);
    ASSERT_TRUE(WaitFor([] { return Shown() == "Hello"; }));

    const struct {
        const char* frame;
        const char* shown; // the whole memo afterwards
    } cases[] = {
        {"#0SEins\\n;", "HelloEins\n"},
        {"#0F12,3;", "HelloEins\n12,3"},
        {"#0S\\n;", "HelloEins\n12,3\n"},
        // A line break before a later backslash-n stays inside its piece.
        {"#0Sx\ry\\nz;", "HelloEins\n12,3\nx\u2028y\nz"},
        {"#0Sp\nq\r;", "HelloEins\n12,3\nx\u2028y\nzp\nq\n"},
        {"#0S<b>tag</b>;", "HelloEins\n12,3\nx\u2028y\nzp\nq\n<b>tag</b>"},
    };
    for (const auto& c : cases) {
        Receive(c.frame);
        EXPECT_TRUE(WaitFor([&] { return Shown() == QString::fromUtf8(c.shown); }))
            << c.frame << " shows " << Shown().toStdString();
    }
}

TEST_F(ConsoleViewTest, TheMemoKeepsTheLast201LinesAndConsoleModeScrollsToTheEnd) {
    Cons->SetActive(true);
    for (int i = 0; i < 250; ++i) {
        Receive("#0SLine " + std::to_string(i) + "\\n;");
        // Within what one pass takes.
        if (i % 50 == 49) {
            ASSERT_TRUE(WaitFor([&] { return Shown().contains(QString("Line %1").arg(i)); }));
        }
    }
    EXPECT_EQ(Memo()->document()->blockCount(), 201);
    EXPECT_TRUE(Shown().startsWith("Line 50\nLine 51\n"));
    EXPECT_TRUE(Shown().endsWith("Line 249\n"));

    // Text without line breaks goes on in the next line after the longest line the memo keeps.
    Click(MainForm->ButtonClear1);
    const std::string hundred(100, 'x');
    for (int i = 1; i <= 70; ++i) {
        Receive("#0S" + hundred + ";");
        if (i % 35 == 0) {
            ASSERT_TRUE(WaitFor([&] { return Shown().count('x') == 100 * i; }));
        }
    }
    const QString line(TCons::MaxLineLength, 'x');
    EXPECT_EQ(Shown(),
              line + '\n' + line + '\n' + line + '\n' + QString(7000 - 3 * TCons::MaxLineLength, 'x'));

    Memo()->verticalScrollBar()->setValue(0);
    PressModeTab(miConsole);
    EXPECT_GT(Memo()->verticalScrollBar()->value(), 0);
    EXPECT_EQ(Memo()->verticalScrollBar()->value(), Memo()->verticalScrollBar()->maximum());
}

TEST_F(ConsoleViewTest, RecordingWritesAHeaderPerConnectAndTheTextWithItsLineBreaks) {
    ConsoleSettings().SetRecordFile("rec.txt");
    Click(MainForm->CheckBoxConsRec);
    EXPECT_TRUE(Cons->Recording());
    EXPECT_FALSE(Cons->FileOpen()) << "only while connected";
    PressModeTab(miConsole);

    for (const char* session : {"#0SEins\\n;|#0F12,3\\n;", "#0SZwei\\n;"}) {
        Click(MainForm->ButtonConnect2);
        ASSERT_TRUE(Terminal->Connected());
        EXPECT_TRUE(Cons->FileOpen());
        EXPECT_EQ(MainForm->StatusFrameConsRec->Pen(), clLime);
        std::string frames = session;
        for (std::size_t bar; (bar = frames.find('|')) != std::string::npos; frames.erase(0, bar + 1))
            Receive(frames.substr(0, bar));
        Receive(frames);
        Click(MainForm->ButtonDisconnect2);
        EXPECT_FALSE(Cons->FileOpen());
        EXPECT_EQ(MainForm->StatusFrameConsRec->Pen(), clYellow);
    }
    const std::string header = R"(--- \d\d\.\d\d\.\d{4} \d\d:\d\d\.\d\d ---)";
    const std::string written = ReadFile(Path("rec.txt"));
    EXPECT_TRUE(std::regex_match(written, std::regex(header + "\nEins\n12,3\n\n" + header + "\nZwei\n")))
        << written;
    EXPECT_EQ(Shown(), "") << "recording alone shows nothing";

    // A newly chosen file is created anew, and kept relative to the project folder.
    dialogs.file = Path("rec.txt");
    Click(MainForm->ButtonConsFile);
    EXPECT_EQ(dialogs.startName, "rec.txt");
    EXPECT_EQ(Cons->RecordFileName, "rec.txt");
    Click(MainForm->ButtonConnect2);
    Receive("#0SDrei;");
    Click(MainForm->ButtonDisconnect2);
    EXPECT_TRUE(std::regex_match(ReadFile(Path("rec.txt")), std::regex(header + "\nDrei")));

    // No name: "record.dat" in the project folder; a later start of the run appends.
    ConsoleSettings().SetRecordFile("");
    Click(MainForm->ButtonConnect2);
    Click(MainForm->ButtonDisconnect2);
    EXPECT_TRUE(std::regex_match(ReadFile(Path("record.dat")), std::regex("\n" + header + "\n")));
}

TEST_F(ConsoleViewTest, ARecordFileThatCannotBeOpenedIsShownAndTheConnectionGoesOn) {
    const std::string missing = Path("no-such-folder/rec.txt");
    ConsoleSettings().SetRecordFile(missing);
    Click(MainForm->CheckBoxConsRec);
    MessageCatcher catcher;
    Click(MainForm->ButtonConnect2);
    EXPECT_TRUE(Terminal->Connected());
    EXPECT_FALSE(Cons->FileOpen());
    ASSERT_TRUE(WaitFor([&] { return !catcher.texts.empty(); }));
    EXPECT_TRUE(catcher.texts[0].contains(QString::fromStdString(missing))) << catcher.texts[0].toStdString();

    // Ticking the box while connected tries again, and shows it again.
    Click(MainForm->CheckBoxConsRec);
    Click(MainForm->CheckBoxConsRec);
    ASSERT_TRUE(WaitFor([&] { return catcher.texts.size() == 2; }));
}

// Answers every embedded question with its first or second button and keeps the texts; onQuestion
// runs while the question waits.
struct QuestionAnswerer {
    explicit QuestionAnswerer(bool yes) {
        QObject::connect(&timer, &QTimer::timeout, [this, yes] {
            TEmbeddedModalFormManager* manager = EmbeddedModalFormManager;
            if (!manager || manager->CurrentItem() != manager->MessageItem()) return;
            texts.push_back(manager->MessageMemo->toPlainText());
            if (onQuestion) onQuestion();
            (yes || !manager->CancelButton->isVisible() ? manager->OKButton : manager->CancelButton)->click();
        });
        timer.start(10);
    }
    std::vector<QString> texts;
    std::function<void()> onQuestion;
    QTimer timer;
};

// A project's record file elsewhere is rewritten on connect only when the user says yes, asked
// before the connect opens its first port (a station cannot connect yet); a no leaves the file and
// switches the recording off. A FIFO named as record file does not block the window.
TEST_F(ConsoleViewTest, ARecordFileOutsideTheProjectIsRewrittenOnlyAfterAYes) {
    QTemporaryDir elsewhere;
    const std::string other = elsewhere.filePath("station.log").toStdString();
    const int port = loopback::FreePort();
    testsupport::LoopbackServer(port);
    for (bool yes : {false, true}) {
        SCOPED_TRACE(yes);
        WriteFile(other, "keep me");
        // Chosen anew, so that the first start rewrites it.
        dialogs.file = other;
        Click(MainForm->ButtonConsFile);
        ConsoleSettings().SetRecording(true);
        QuestionAnswerer answer(yes);
        bool portOpen = true;
        answer.onQuestion = [&] { portOpen = loopback::TPeer().Connect(port); };
        Click(MainForm->ButtonConnect2);
        EXPECT_TRUE(Terminal->Connected());
        ASSERT_EQ(answer.texts.size(), 1u);
        EXPECT_FALSE(portOpen) << "asked while a port was open";
        EXPECT_TRUE(answer.texts[0].contains(QString::fromStdString(other)));
        EXPECT_EQ(Cons->FileOpen(), yes);
        EXPECT_EQ(Cons->Recording(), yes);
        EXPECT_EQ(MainForm->CheckBoxConsRec->isChecked(), yes);
        Click(MainForm->ButtonDisconnect2);
        EXPECT_EQ(ReadFile(other).starts_with("keep me"), !yes);
    }

    const std::string fifo = elsewhere.filePath("pipe").toStdString();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    MessageCatcher catcher;
    ExpectRecordFileRefused(catcher, fifo, "keine reguläre Datei");
}

// The open project file and the settings file, under any of their names, are no record files:
// refused with the reason, like a file that is no regular file, and left as they were.
TEST_F(ConsoleViewTest, TheProjectFileAndTheSettingsFileAreNoRecordFiles) {
    const std::string projectText = "OVGENERAL\r\n";
    TFileLoad::ProjectFile = Path("x.visu");
    WriteFile(TFileLoad::ProjectFile, projectText);
    const std::string settings = TSettingLoad::FileName();
    if (!QFile::exists(QString::fromStdString(settings))) WriteFile(settings, "OVGLOBALGENERAL\r\n");
    const std::string settingsText = ReadFile(settings);
    ASSERT_TRUE(QFile::link(QString::fromStdString(settings), QString::fromStdString(Path("settings.log"))));
    const std::pair<std::string, const char*> cases[] = {
        {Path("x.visu"), "die offene Projektdatei"},
        {Path("settings.log"), "die Einstellungsdatei"},
    };
    for (const auto& [file, reason] : cases) {
        SCOPED_TRACE(file);
        MessageCatcher catcher;
        ExpectRecordFileRefused(catcher, file, reason);
        Receive("#0SText\\n;");
        Click(MainForm->ButtonDisconnect2);
    }
    EXPECT_EQ(ReadFile(TFileLoad::ProjectFile), projectText);
    EXPECT_EQ(ReadFile(settings), settingsText);
    TFileLoad::ProjectFile.clear();
}

// A full disk (here a file-size limit) while recording: the error is shown with its reason, the file
// keeps whole lines only, and the recording ends: its box and indicator go off, nothing more is
// written.
TEST_F(ConsoleViewTest, AFailedWriteOfTheRecordFileIsShownAndEndsTheRecording) {
    constexpr int Limit = 2000;
    dialogs.file = Path("rec.txt");
    Click(MainForm->ButtonConsFile);
    ConsoleSettings().SetRecording(true);
    Cons->SetActive(true);
    const int port = loopback::FreePort();
    TTCPServer* server = testsupport::LoopbackServer(port);
    std::optional<testsupport::FileSizeLimit> limit(std::in_place, Limit);
    MessageCatcher catcher;
    Click(MainForm->ButtonConnect2);
    ASSERT_TRUE(Terminal->Connected());
    ASSERT_TRUE(Cons->FileOpen());
    loopback::TPeer peer;
    ASSERT_TRUE(peer.Connect(port));
    ASSERT_TRUE(WaitFor([&] { return server->ClientCount() == 1; }));

    const auto line = [](int n) { return "Zeile " + std::to_string(n) + " " + std::string(30, 'x'); };
    int sent = 0;
    const auto send = [&](int count) {
        std::string frames;
        for (int i = 0; i < count; ++i)
            frames += "#0S" + line(++sent) + "\\n;";
        ASSERT_TRUE(peer.Send(frames));
        const QString last = QString::fromStdString(line(sent));
        ASSERT_TRUE(WaitFor([&] { return Shown().contains(last); }));
    };
    while (sent < 200 && catcher.texts.empty())
        send(20);
    ASSERT_TRUE(WaitFor([&] { return !catcher.texts.empty(); }));
    const std::string shown = catcher.texts[0].toStdString();
    EXPECT_NE(shown.find("Fehler beim Schreiben der Aufzeichnungsdatei"), std::string::npos) << shown;
    // The system's reason, in the program's language.
    EXPECT_NE(shown.find(SystemErrorText(EFBIG)), std::string::npos) << shown;
    EXPECT_NE(shown.find(Path("rec.txt")), std::string::npos) << shown;
    EXPECT_FALSE(Cons->FileOpen());
    EXPECT_FALSE(Cons->Recording());
    EXPECT_FALSE(MainForm->CheckBoxConsRec->isChecked());
    EXPECT_EQ(MainForm->StatusFrameConsRec->Pen(), TColor(0xB4B4B4));

    const auto expectWholeLines = [&]() -> std::string {
        const std::string written = ReadFile(Path("rec.txt"));
        EXPECT_LE(written.size(), std::size_t(Limit));
        EXPECT_TRUE(written.ends_with('\n')) << "a cut line at the end";
        std::stringstream lines(written);
        std::string text;
        std::getline(lines, text);
        EXPECT_TRUE(text.starts_with("--- ")) << text;
        int n = 0;
        while (std::getline(lines, text))
            EXPECT_EQ(text, line(++n));
        EXPECT_GT(n, 20);
        return written;
    };
    const std::string written = expectWholeLines();
    limit.reset();
    send(20);
    EXPECT_EQ(ReadFile(Path("rec.txt")), written) << "the recording has ended";
    EXPECT_EQ(catcher.texts.size(), 1u);
}

TEST_F(ConsoleViewTest, MoreTextsInOneMonitorPeriodThanTheQueueHoldsRaiseTheReceiveLoss) {
    const int port = loopback::FreePort();
    TTCPServer* server = testsupport::LoopbackServer(port);
    Cons->SetActive(true);
    PressModeTab(miConsole);
    Click(MainForm->ButtonConnect2);
    ASSERT_TRUE(Terminal->Connected());
    loopback::TPeer peer;
    ASSERT_TRUE(peer.Connect(port));
    ASSERT_TRUE(WaitFor([&] { return server->ClientCount() == 1; }));
    EXPECT_FALSE(MainForm->LabelNotifyRecvLoss->isEnabled());

    std::string burst;
    for (int i = 0; i < 200; ++i)
        burst += "#0Sx;";
    ASSERT_TRUE(peer.Send(burst));
    ASSERT_TRUE(WaitFor([] { return MainForm->LabelNotifyRecvLoss->isEnabled(); }));
    ASSERT_TRUE(WaitFor([] { return Shown().size() >= TCons::QueueMaximum + 1; }));
    EXPECT_LT(Shown().size(), 200);
    EXPECT_EQ(Shown(), QString(Shown().size(), 'x'));
}

TEST_F(ConsoleViewTest, TheProjectsConsoleSettingsAndTheChoicesActOnTheView) {
    ConsoleSettings().SetActive(true);
    EXPECT_TRUE(MainForm->CheckBoxConsActive->isChecked());
    EXPECT_TRUE(Cons->Active());
    ConsoleSettings().SetFont({"DejaVu Sans", 11, 0x00123456, true, false, false, false});
    EXPECT_EQ(QFontInfo(Memo()->font()).family(), "DejaVu Sans");
    EXPECT_TRUE(Memo()->font().bold());
    EXPECT_EQ(MainForm->ConsFontColor->Brush(), 0x00123456u);
    EXPECT_EQ(FromQColor(Memo()->palette().color(QPalette::Text)), 0x00123456u);
    ConsoleSettings().SetBackColor(0x00654321);
    EXPECT_EQ(MainForm->ConsBackColor->Brush(), 0x00654321u);
    EXPECT_EQ(FromQColor(Memo()->palette().color(QPalette::Base)), 0x00654321u);
    EXPECT_EQ(ConsoleSettings().GetFont().Color, 0x00123456u);

    PressModeTab(miConsole);
    dialogs.color = clRed;
    Click(MainForm->ConsFontColor);
    EXPECT_EQ(MainForm->ConsFontColor->Brush(), clRed);
    EXPECT_EQ(ConsoleSettings().GetFont().Color, clRed);
    dialogs.color = clNavy;
    Click(MainForm->ConsBackColor);
    EXPECT_EQ(ConsoleSettings().GetBackColor(), clNavy);
    Click(MainForm->ButtonConsFont);
    EXPECT_EQ(ConsoleSettings().GetFont().Name, "DejaVu Serif");
    EXPECT_EQ(ConsoleSettings().GetFont().Color, clRed) << "the font dialog keeps the colour";

    // What the console view shows: the text in the chosen colours.
    Receive("#0SMMMM;");
    ASSERT_TRUE(WaitFor([] { return Shown() == "MMMM"; }));
    const QImage shot = testsupport::Shot(*Memo()->viewport());
    EXPECT_EQ(testsupport::PixelAt(shot, shot.width() - 2, shot.height() - 2), clNavy);
    bool red = false;
    for (int y = 0; y < 40 && !red; ++y)
        for (int x = 0; x < 80 && !red; ++x)
            red = testsupport::PixelAt(shot, x, y) == clRed;
    EXPECT_TRUE(red);
}

// The platform's font dialog opens on the console's font, though here another family stands in
// for its name; OK without a change keeps the font as it was.
TEST_F(ConsoleViewTest, TheFontDialogOpensOnTheConsolesFont) {
    const TFontData before = Cons->Font();
    QFont seen;
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<QFontDialog*>(QApplication::activeModalWidget());
        if (!dialog) return;
        seen = dialog->currentFont();
        dialog->accept();
    });
    answer.start(10);
    TFontData font = before;
    TConsoleDialogs platform;
    ASSERT_TRUE(platform.ChooseFont(font));
    EXPECT_EQ(seen.family(), QFontInfo(Memo()->font()).family());
    EXPECT_EQ(seen.pointSize(), before.Size);
    EXPECT_EQ(seen.italic(), before.Italic);
    EXPECT_EQ(seen.bold(), before.Bold);
    EXPECT_EQ(font, before);
}

} // namespace
