#include "editing/uEEDialogRows.h"
#include "editing/uEERows.h"
#include "editing/uEditMode.h"
#include "editing/uPropertyEditor.h"
#include "instruments/uBuiltinPictures.h"
#include "instruments/uOVTrayIcon.h"
#include "persistence/uFileHandling.h"
#include "persistence/uFileLoader.h"
#include "persistence/uMessageSink.h"
#include "platform/uProgramClose.h"
#include "tests/support/LoopbackPeer.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/XSession.h"
#include "tests/workspace/DialogTestTools.h"
#include "tests/workspace/MainWindowFixture.h"
#include "workspace/uCmdArgs.h"
#include "workspace/uWindowModes.h"

#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QTimer>
#include <fstream>

namespace {

using testsupport::RunTool;

class RecordingMessages : public TMessageSink {
public:
    void ShowMessage(const std::string& text) override { shown.push_back(text); }
    std::vector<std::string> shown;
};

// The program's main window on a real X server, with a system tray when the run has a tray
// host; a TCP station for what the tray icon sends.
class TrayTest : public mwtest::MainWindowTest {
protected:
    void SetUp() override {
        ASSERT_EQ(QSystemTrayIcon::isSystemTrayAvailable(), withTray);
        savedSink = &MessageSink();
        InstallMessageSink(&messages);
    }
    void TearDown() override {
        for (QPointer<TOVTrayIcon>& e : icons)
            delete e.data();
        TFileHandling::New();
        EXPECT_FALSE(WindowModeState.Tray) << "the holder gave tray mode back";
        InstallMessageSink(savedSink);
        EndProgramClose();
        MainForm->setWindowState(Qt::WindowNoState);
        MainForm->show();
        MainWindowTest::TearDown();
    }

    TOVTrayIcon* AddTrayIcon(const char* source, const char* outSource) {
        TOVTrayIcon* e = TOVTrayIcon::ElemCreate();
        e->SetSource(source);
        e->SetOutSource(outSource);
        icons.emplace_back(e);
        return e;
    }

    // Run mode, connected, the station let in.
    void ConnectStation() {
        const int port = loopback::FreePort();
        TTCPServer* server = testsupport::LoopbackServer(port);
        PressModeTab(miRun);
        Terminal->Connect();
        ASSERT_TRUE(Terminal->Connected());
        ASSERT_TRUE(station.Connect(port));
        ASSERT_TRUE(testsupport::WaitFor([&] { return server->ClientCount() == 1; }));
    }
    // Whether the frame reaches the station in time.
    bool StationGets(const std::string& frame) {
        return testsupport::WaitFor([&] {
            station.ReadMore(5);
            return station.received.find(frame) != std::string::npos;
        });
    }
    // What reached the station up to a mark sent after it.
    std::string Received() {
        bool ok = false;
        Terminal->SendRaw(49, "#49SEnde;", ok);
        EXPECT_TRUE(ok);
        EXPECT_TRUE(StationGets("#49SEnde;"));
        std::string got = station.received;
        station.received.clear();
        return got.substr(0, got.find("#49SEnde;"));
    }

    // Where the tray embedded the icon, on the screen, as the X server has it; empty while the
    // icon's window is not a viewable child of the tray's.
    static QRect Embedded() {
        QRect place;
        testsupport::WaitFor([&] {
            QWidget* window = nullptr;
            for (QWidget* w : QApplication::topLevelWidgets())
                if (QByteArrayView(w->metaObject()->className()) == "QSystemTrayIconSys") window = w;
            if (!window) return false;
            const QString info = RunTool("xwininfo", {"-children", "-id", QString::number(window->winId())}) +
                                 RunTool("xwininfo", {"-id", QString::number(window->winId())});
            const auto field = [&](const char* name) {
                return info.section(name, 1).section('\n', 0, 0).trimmed();
            };
            const QString parent = field("Parent window id:");
            if (parent.isEmpty() || parent.contains("root window") || field("Map State:") != "IsViewable")
                return false;
            place = QRect(field("Absolute upper-left X:").toInt(), field("Absolute upper-left Y:").toInt(),
                          field("Width:").toInt(), field("Height:").toInt());
            return !place.isEmpty();
        });
        return place;
    }
    static QColor OnScreen(QPoint at) {
        return QGuiApplication::primaryScreen()
            ->grabWindow(0, at.x(), at.y(), 1, 1)
            .toImage()
            .pixelColor(0, 0);
    }
    static bool ScreenShows(QPoint at, QRgb color) {
        return testsupport::WaitFor([&] { return OnScreen(at).rgb() == color; }, testsupport::ScaledMs(5000));
    }
    // A real pointer click of the X server near the point: 1 left, 3 right. Clicks land 8
    // pixels apart in turn, so that two in a row are never taken for a double click.
    static void ClickOnScreen(QPoint at, int button = 1) {
        static int side = 1;
        side = -side;
        at += QPoint(4 * side, 4 * side);
        bool ok = false;
        RunTool(
            "xdotool",
            {"mousemove", QString::number(at.x()), QString::number(at.y()), "click", QString::number(button)},
            &ok);
        ASSERT_TRUE(ok) << "xdotool";
    }
    // The window types of the main window as the desktop reads them.
    static QString WindowType() {
        return RunTool("xprop", {"-id", QString::number(MainForm->winId()), "_NET_WM_WINDOW_TYPE"});
    }
    // The main window active, as after a click into it.
    static bool Activate() {
        if (!QTest::qWaitForWindowExposed(MainForm)) return false;
        MainForm->activateWindow();
        return testsupport::WaitFor([] { return qApp->applicationState() == Qt::ApplicationActive; });
    }
    // The keyboard to the tray host's window, as when the user switches to another program.
    static void FocusAnotherProgram() {
        const QStringList windows = RunTool("xdotool", {"search", "--onlyvisible", "--class", "trayer"})
                                        .split('\n', Qt::SkipEmptyParts);
        for (const QString& window : windows) {
            bool ok = false;
            RunTool("xdotool", {"windowfocus", "--sync", window}, &ok);
            if (ok) return;
        }
        ADD_FAILURE() << "no window of the tray host took the focus";
    }

    const bool withTray = testsupport::TrayHostWanted();
    RecordingMessages messages;
    TMessageSink* savedSink = nullptr;
    std::vector<QPointer<TOVTrayIcon>> icons;
    loopback::TPeer station;
};

// The icon sits in the tray (its window a child of the tray's, not of the screen) and shows
// the black icon until the program connects, the green one while connected.
TEST_F(TrayTest, IconIsEmbeddedAndShowsTheConnectionState) {
    TOVTrayIcon* e = AddTrayIcon("#1", "#7");
    if (!withTray) {
        EXPECT_TRUE(e->TrayIcon().isVisible());
        EXPECT_FALSE(testsupport::WaitFor([&] { return e->TrayIcon().geometry().width() > 0; }, 300))
            << "no tray to embed it";
        return;
    }
    const QRect place = Embedded();
    ASSERT_FALSE(place.isEmpty()) << "the icon's window is not in the tray";
    EXPECT_TRUE(ScreenShows(place.center(), TrayOfflineColor));
    ConnectStation();
    EXPECT_TRUE(ScreenShows(place.center(), TrayConnectedColor));
    Terminal->Disconnect();
    EXPECT_TRUE(ScreenShows(place.center(), TrayOfflineColor));
}

// A click on the icon sends 1 on the click output; in tray mode it brings the window back
// instead, which minimising or switching to another program hid. Without a tray, tray mode
// is refused with a notice and the window stays as it is.
TEST_F(TrayTest, ClickSendsOrBringsTheWindowBackInTrayMode) {
    TOVTrayIcon* e = AddTrayIcon("#1", "#7");
    ConnectStation();
    if (!withTray) {
        e->SetTrayMode(true);
        EXPECT_FALSE(e->GetTrayMode());
        EXPECT_FALSE(WindowModeState.Tray);
        ASSERT_EQ(messages.shown.size(), 1u);
        EXPECT_NE(messages.shown[0].find("Tray-Modus"), std::string::npos);
        EXPECT_FALSE(MainForm->windowFlags().testFlag(Qt::Tool));
        MainForm->showMinimized();
        EXPECT_FALSE(testsupport::WaitFor([] { return MainForm->isHidden(); }, 200));
        EXPECT_TRUE(MainForm->isMinimized());
        return;
    }
    const QPoint icon = Embedded().center();
    ClickOnScreen(icon);
    EXPECT_TRUE(StationGets("#7F1;"));
    EXPECT_EQ(Received(), "#7F1;") << "one click, one frame";

    ASSERT_TRUE(Activate());
    e->SetTrayMode(true);
    ASSERT_TRUE(e->GetTrayMode());
    EXPECT_TRUE(messages.shown.empty());
    // The window loses the focus while it comes back without its task-bar button; that is no
    // switch to another program.
    testsupport::WaitFor([] { return MainForm->isHidden() || !TrayWindowSettling(); });
    EXPECT_FALSE(MainForm->isHidden()) << "switching tray mode on keeps the window";
    EXPECT_TRUE(MainForm->windowFlags().testFlag(Qt::Tool));
    EXPECT_TRUE(WindowType().contains("_NET_WM_WINDOW_TYPE_UTILITY")) << "no task-bar button";

    MainForm->showMinimized();
    EXPECT_TRUE(testsupport::WaitFor([] { return MainForm->isHidden(); }));
    EXPECT_FALSE(MainForm->isMinimized());
    ClickOnScreen(icon);
    EXPECT_TRUE(testsupport::WaitFor([] { return MainForm->isVisible(); }));
    EXPECT_EQ(Received(), "") << "in tray mode a click does not send";

    ASSERT_TRUE(Activate());
    FocusAnotherProgram();
    EXPECT_TRUE(testsupport::WaitFor([] { return MainForm->isHidden(); }));
    ClickOnScreen(icon);
    EXPECT_TRUE(testsupport::WaitFor([] { return MainForm->isVisible(); }));

    // The holder going gives the window its task-bar button back and shows it.
    MainForm->showMinimized();
    ASSERT_TRUE(testsupport::WaitFor([] { return MainForm->isHidden(); }));
    delete e;
    EXPECT_FALSE(WindowModeState.Tray);
    EXPECT_TRUE(MainForm->isVisible());
    EXPECT_FALSE(MainForm->windowFlags().testFlag(Qt::Tool));
    EXPECT_FALSE(WindowType().contains("_NET_WM_WINDOW_TYPE_UTILITY"));
}

// One tray icon holds tray mode; a second one is refused without a word.
TEST_F(TrayTest, TrayModeHasOneHolder) {
    TOVTrayIcon* first = AddTrayIcon("", "");
    TOVTrayIcon* second = AddTrayIcon("", "");
    first->SetTrayMode(true);
    second->SetTrayMode(true);
    EXPECT_EQ(first->GetTrayMode(), withTray);
    EXPECT_FALSE(second->GetTrayMode());
    EXPECT_EQ(messages.shown.size(), withTray ? 0u : 2u) << "only the missing tray is told";
    first->SetTrayMode(false);
    EXPECT_FALSE(WindowModeState.Tray);
    second->SetTrayMode(true);
    EXPECT_EQ(second->GetTrayMode(), withTray);
}

// "Schließen" in the icon's menu closes the window by the normal close path.
TEST_F(TrayTest, MenuClosesTheProgram) {
    TOVTrayIcon* e = AddTrayIcon("", "");
    ConnectStation();
    TFileLoad::MarkUnchanged();
    if (withTray) {
        ClickOnScreen(Embedded().center(), 3);
        ASSERT_TRUE(testsupport::WaitFor([&] { return e->Menu().isVisible(); }));
        QAction* close = e->Menu().actions().front();
        EXPECT_EQ(close->text(), "Schließen");
        QTest::mouseClick(&e->Menu(), Qt::LeftButton, {}, e->Menu().actionGeometry(close).center());
    } else {
        e->Menu().actions().front()->trigger();
    }
    EXPECT_TRUE(testsupport::WaitFor([] { return !MainForm->isVisible(); }));
    EXPECT_FALSE(Terminal->Connected()) << "the close path disconnects";
}

// With unsaved changes and the window in the tray, "Schließen" in the icon's menu brings the
// window back and asks there; a second "Schließen" while it asks keeps the question, and so does
// a switch to another program. Cancelling keeps the program.
TEST_F(TrayTest, TheCloseFromTheTrayAsksInTheWindowBroughtBack) {
    TOVTrayIcon* e = AddTrayIcon("", "");
    ASSERT_TRUE(Activate());
    e->SetTrayMode(true);
    if (withTray) {
        testsupport::WaitFor([] { return !TrayWindowSettling(); });
        MainForm->showMinimized();
        ASSERT_TRUE(testsupport::WaitFor([] { return MainForm->isHidden(); }));
    }
    ASSERT_TRUE(TFileLoad::ProjectChanged()) << "the new icon is a change";
    const auto chooseClose = [&] {
        if (!withTray) {
            e->Menu().actions().front()->trigger();
            return;
        }
        ClickOnScreen(Embedded().center(), 3);
        ASSERT_TRUE(testsupport::WaitFor([&] { return e->Menu().isVisible(); }));
        QAction* close = e->Menu().actions().front();
        QTest::mouseClick(&e->Menu(), Qt::LeftButton, {}, e->Menu().actionGeometry(close).center());
    };
    bool asked = false;
    mwtest::DuringDialog answer([&] {
        // The window shows on the screen, lightened behind the question.
        const QPoint line = MainForm->centralWidget()->mapToGlobal(mwtest::OnTheRibbonLine);
        const QRgb dimmed = mwtest::BehindDialog(mwtest::RibbonLine);
        asked =
            mwtest::Manager().CurrentItem() == mwtest::Manager().MessageItem() && ScreenShows(line, dimmed);
        if (withTray) {
            chooseClose();
            EXPECT_TRUE(ScreenShows(line, dimmed)) << "the second close took the question away";
            FocusAnotherProgram();
            testsupport::WaitFor([] { return qApp->applicationState() != Qt::ApplicationActive; });
            QCoreApplication::processEvents();
            EXPECT_TRUE(MainForm->isVisible() && ScreenShows(line, dimmed))
                << "switching to another program hid the question";
        }
        mwtest::Manager().CancelButton->click();
    });
    chooseClose();
    ASSERT_TRUE(testsupport::WaitFor([&] { return asked; })) << "no question in the window";
    EXPECT_TRUE(MainForm->isVisible());
    EXPECT_FALSE(ProgramClosing());
}

// The row of the shown property page with the caption.
template <class Row> Row* PageRow(const QString& caption) {
    for (TEEEintrag* row : TPropertyEditor::CurrentListing()->Rows())
        if (row->CaptionLabel() && row->CaptionLabel()->text() == caption) return dynamic_cast<Row*>(row);
    ADD_FAILURE() << "no row " << caption.toStdString();
    return nullptr;
}

// A file dialog of the icon's page, opened and closed while tray mode is on and after it was
// switched off again, leaves the program running: the program's own loop ends only through the
// window's close path, and the dialog belongs to the main window.
TEST_F(TrayTest, ClosingAFileDialogOfThePageKeepsTheProgramRunning) {
    TOVTrayIcon* e = AddTrayIcon("", "");
    ASSERT_TRUE(Activate());
    auto* image = dynamic_cast<TEditComp*>(e->EditImage());
    ASSERT_NE(image, nullptr);
    QTest::mouseClick(image, Qt::LeftButton, {}, {5, 5});
    auto* trayMode = PageRow<TEEEAuswahlFeld>("Tray-Modus");
    auto* offline = PageRow<TEEEBildDatei>("Offlinesymbol");
    ASSERT_TRUE(trayMode && offline);

    for (const bool on : {true, false}) {
        SCOPED_TRACE(on ? "tray mode on" : "tray mode off again");
        QTest::mouseClick(trayMode->CheckBox(), Qt::LeftButton, {}, {5, trayMode->CheckBox()->height() / 2});
        ASSERT_EQ(e->GetTrayMode(), on && withTray);
        testsupport::WaitFor([] { return !TrayWindowSettling(); });

        QPointer<QWidget> parent;
        QTimer escape;
        escape.setInterval(20);
        QObject::connect(&escape, &QTimer::timeout, [&] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!dialog || !dialog->isVisible()) return;
            escape.stop();
            parent = dialog->parentWidget();
            QTest::keyClick(dialog, Qt::Key_Escape);
        });
        // Should the program end, its close asks about the changed project: the answer lets
        // the end happen, so that it shows.
        QTimer discard;
        discard.setInterval(20);
        QObject::connect(&discard, &QTimer::timeout, [] {
            if (mwtest::Manager().ModalDepth() > 0) mwtest::Manager().OtherButton->click();
        });
        discard.start();
        constexpr int StillRunning = 7;
        QTimer::singleShot(0, [&] {
            escape.start();
            QTest::mouseClick(offline->Button(), Qt::LeftButton, {}, offline->Button()->rect().center());
            QTimer::singleShot(500, [] { QApplication::exit(StillRunning); });
        });
        EXPECT_EQ(QApplication::exec(), StillRunning) << "the program ended with the dialog";
        EXPECT_EQ(parent.data(), MainForm);
    }
}

// "-windowminimized" with a project whose tray icon switches tray mode on starts in the tray.
TEST_F(TrayTest, MinimizedStartGoesToTheTray) {
    QTemporaryDir dir;
    const std::string project = dir.filePath("tray.visu").toStdString();
    std::ofstream(project, std::ios::binary)
        << "OVSHEET\r\nname \"Halle\"\r\nOVTrayIcon\r\noutSource \"#7\"\r\ntrayMode true\r\n";
    TCmdArgs::Proceed({project, "-windowminimized"});
    ASSERT_EQ(CurrentSheet->Elements().Count(), 2) << "the tray icon and its click output";
    EXPECT_EQ(MainForm->TabBar->Selected(), miRun);
    if (!withTray) {
        EXPECT_FALSE(WindowModeState.Tray);
        EXPECT_EQ(messages.shown.size(), 1u);
        EXPECT_TRUE(MainForm->isMinimized());
        EXPECT_TRUE(MainForm->isVisible());
        return;
    }
    EXPECT_TRUE(WindowModeState.Tray);
    EXPECT_TRUE(testsupport::WaitFor([] { return MainForm->isHidden(); }));
    EXPECT_FALSE(MainForm->isMinimized());
    ClickOnScreen(Embedded().center());
    EXPECT_TRUE(testsupport::WaitFor([] { return MainForm->isVisible(); }));
}

} // namespace
