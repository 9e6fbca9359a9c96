/*
 * Drives the main window through a shared test fixture and checks what the user sees and what the
 * program state becomes. The fixture and the tests share global state: MainForm, Terminal with its
 * channels, CurrentSheet, SheetTabs, PortList and NotifyFlags. Most tests first press a mode tab,
 * because leaving edit mode compiles the instruments and a connect is made from run mode. Clicks,
 * key presses, pixel samples and popup positions stand in for the user. The last tests check
 * translation of Qt's own dialogs, the smallest window size, and a settings file that cannot be
 * written.
 */
#include "instruments/uOVAnalogDisp.h"
#include "instruments/uOVBMPButton.h"
#include "instruments/uOVBMPSlider.h"
#include "instruments/uOVBMPSwitch.h"
#include "instruments/uOVBargraph.h"
#include "instruments/uOVBeep.h"
#include "instruments/uOVBlinkLED.h"
#include "instruments/uOVButton.h"
#include "instruments/uOVClock.h"
#include "instruments/uOVConsole.h"
#include "instruments/uOVFileRec.h"
#include "instruments/uOVInOut.h"
#include "instruments/uOVLED.h"
#include "instruments/uOVLUT.h"
#include "instruments/uOVMultiLED.h"
#include "instruments/uOVNumericDisp.h"
#include "instruments/uOVNumericOut.h"
#include "instruments/uOVPicture.h"
#include "instruments/uOVRemoteLabel.h"
#include "instruments/uOVStringSend.h"
#include "instruments/uOVSwitch.h"
#include "instruments/uOVTimeChart.h"
#include "instruments/uOVXYChart.h"
#include "interfaces/uComPort.h"
#include "interfaces/uTCPConnectionPort.h"
#include "interfaces/uTCPServerPort.h"
#include "interfaces/uUDPPort.h"
#include "interfaces/uURLPort.h"
#include "tests/workspace/MainWindowFixture.h"
#include "tests/workspace/MessageCatcher.h"
#include "workspace/EmbeddedModalForm.h"
#include "workspace/uLangStrings.h"
#include "workspace/uLangUpdate.h"
#include "workspace/uShape.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTimer>
#include <qpa/qwindowsysteminterface.h>
#include <set>
#include <string>

namespace {

// The create commands of the instrument kinds that are built.
const std::set<std::string> Built = {
    "MenuItem_OVNumeric",   "MenuItem_OVNumericOut", "MenuItem_OVRemoteLabel", "MenuItem_OVStringSend",
    "MenuItem_OVButton",    "MenuItem_OVSwitch",     "MenuItem_OVInOut",       "MenuItem_OVClock",
    "MenuItem_OVBmpButton", "MenuItem_OVBmpSwitch",  "MenuItem_OVBmpSlider",   "MenuItem_OVLUT",
    "MenuItem_OVFileRec",   "MenuItem_OVConsole",    "MenuItem_OVBeep",        "MenuItem_OVTRAYICON",
    "MenuItem_OVTimeChart", "MenuItem_OVXYChart",    "MenuItem_OVAnalog",      "MenuItem_OVBarGraph",
    "MenuItem_OVLED",       "MenuItem_OVBlinkLED",   "MenuItem_OVMultiLED",    "MenuItem_OVPicture"};

using mwtest::MainWindowTest;

// Gives the widget that MainForm holds for view v, so a view's visibility and geometry can be
// compared per mode.
QWidget* View(TView v) {
    return MainForm->View(v);
}

// The view of each mode; the interface mode shows the interface page.
const TView modeViews[] = {TView::RunSheet, TView::RunSheet, TView::Console, TView::Terminal,
                           TView::Interface};

// The array pages is indexed by the mode constants, so its order follows them: miRun is 0, miEdit
// is 1, up to miInterface as 4; modeViews uses the same index, so edit (index 1) also shows the
// run sheet.
TEST_F(MainWindowTest, StartsInEditModeAndEachTabShowsItsPageAndOnlyItsView) {
    EXPECT_EQ(MainForm->TabBar->Selected(), miEdit);
    EXPECT_EQ(MainForm->MenueBar->currentWidget(), MainForm->PageEdit);
    EXPECT_EQ(MainForm->StatusLabel->text(), "Getrennt");
    EXPECT_FALSE(MainForm->Alive->isVisible());

    const QWidget* pages[] = {MainForm->PageRun, MainForm->PageEdit, MainForm->PageConsole,
                              MainForm->PageTerm, MainForm->PageInterface};
    // The walk ends on miEdit, so the window leaves in the mode it started in.
    for (int n : {miRun, miConsole, miTerminal, miInterface, miEdit}) {
        PressModeTab(n);
        EXPECT_EQ(MainForm->TabBar->Selected(), n);
        EXPECT_EQ(MainForm->MenueBar->currentWidget(), pages[n]) << n;
        for (TView v : {TView::RunSheet, TView::Console, TView::Terminal, TView::Interface})
            EXPECT_EQ(View(v)->isVisible(), v == modeViews[n]) << "mode " << n << " view " << int(v);
        // The shown view's geometry equals Panel1's rect, so it sits at the panel's origin and has
        // the panel's full size.
        EXPECT_EQ(View(modeViews[n])->geometry(), MainForm->Panel1->rect()) << "fills the client panel";
    }
}

// "#1" compiles and "#1 +" does not, so one display gets the compiled frame and the other gets the
// error frame.
TEST_F(MainWindowTest, RunConsoleAndTerminalCompileOnTheWayInAndEditShowsNoCompileState) {
    mwtest::TestDisplay* display = AddDisplay("#1");
    mwtest::TestDisplay* broken = AddDisplay("#1 +");
    // AddDisplay places each display at (20, 20), so the second is moved down to keep the two from
    // overlapping.
    broken->move(20, 80);

    PressModeTab(miRun);
    EXPECT_FALSE(CurrentSheet->EditModeActive());
    EXPECT_FALSE(SheetTabs->EditFlag()) << "no sheet menu while running";
    EXPECT_TRUE(display->Compiled);
    EXPECT_FALSE(broken->Compiled);
    // The pixel (2, 2) lies on the frame border, so it reads the frame colour rather than the
    // content.
    EXPECT_EQ(Pixel(display, 2, 2), CompiledFrameColor);
    EXPECT_EQ(Pixel(broken, 2, 2), ErrorFrameColor);
    // Only the compiled display registers as a receiver of channel 1; the broken one adds none, so
    // the count is 1.
    EXPECT_EQ(Terminal->Kanal[1].Receivers.Count(), 1);

    // Unchecking the compile state shows the user's frames; checking it shows the state again.
    Click(MainForm->CheckBoxCompileState);
    EXPECT_FALSE(MainForm->CheckBoxCompileState->isChecked());
    EXPECT_EQ(Pixel(display, 2, 2), InactiveFrameColor);
    Click(MainForm->CheckBoxCompileState);
    EXPECT_EQ(Pixel(display, 2, 2), CompiledFrameColor);

    PressModeTab(miEdit);
    EXPECT_EQ(Pixel(display, 2, 2), InactiveFrameColor);
    EXPECT_TRUE(CurrentSheet->EditModeActive());
    EXPECT_TRUE(SheetTabs->EditFlag());

    // A source changed in edit mode takes effect on the way into the console and the terminal.
    for (int mode : {miConsole, miTerminal}) {
        // The channel number is read from the string: "#7" gives "7" after substr(1), and stoi
        // gives Kanal[7].
        const std::string channel = mode == miConsole ? "#7" : "#8";
        // Each round goes back to edit first, so that entering the next mode compiles again and
        // picks up the new source.
        PressModeTab(miEdit);
        display->SetSource(channel);
        PressModeTab(mode);
        EXPECT_EQ(Terminal->Kanal[std::stoi(channel.substr(1))].Receivers.Count(), 1) << channel;
    }
}

TEST_F(MainWindowTest, WhileConnectedTheEditTabIsDisabledAndModesKeepTheCompiledState) {
    mwtest::TestDisplay* display = AddDisplay("#1");
    PressModeTab(miRun);
    // The connect is made from run mode, after the compile on the way in.
    Click(MainForm->ButtonConnect);
    ASSERT_TRUE(Terminal->Connected());
    EXPECT_FALSE(MainForm->TabBar->Tab(miEdit)->isEnabled());
    PressModeTab(miEdit);
    // The click reaches a disabled tab, so the selection stays on run.
    EXPECT_EQ(MainForm->TabBar->Selected(), miRun) << "a disabled tab does not react";

    // Switching among run, console and terminal compiles nothing and keeps receiving.
    display->SetSource("#9");
    for (int mode : {miConsole, miTerminal, miRun}) {
        PressModeTab(mode);
        EXPECT_TRUE(Terminal->Connected());
        EXPECT_EQ(Terminal->Kanal[9].Receivers.Count(), 0);
        EXPECT_EQ(Terminal->Kanal[1].Receivers.Count(), 1);
    }

    // Entering edit mode by other means disconnects first.
    MainForm->TabBar->SelectTab(miEdit);
    EXPECT_FALSE(Terminal->Connected());
    EXPECT_TRUE(MainForm->TabBar->Tab(miEdit)->isEnabled());
    EXPECT_EQ(MainForm->MenueBar->currentWidget(), MainForm->PageEdit);
}

// Records what the window shows while the interfaces connect.
class SpyPorts : public TPortHooks {
public:
    // Called during a connect; it reads the status label and shape at that moment, which shows the
    // in-between state.
    bool ConnectAll() override {
        caption = MainForm->StatusLabel->text();
        shape = Pixel(MainForm->ConnectStatus3, 50, 11);
        // A port that fails raises the connection-lost notice.
        if (!succeed) NotifyFlags.ConnLost = true;
        return succeed;
    }
    // Samples one pixel from a screenshot of w.
    static TColor Pixel(QWidget* w, int x, int y) {
        return testsupport::PixelAt(testsupport::Shot(*w), x, y);
    }

    // Set to false to make the connect fail; on failure ConnectAll also raises ConnLost.
    bool succeed = true;
    QString caption;
    // Colour of the status shape at (50, 11) as seen during the connect.
    TColor shape = 0;
};

// A click that the window system holds until the program next takes its input, as when the user
// clicks while the program is busy.
void QueueClick(QWidget* w, QPoint at) {
    // The point is mapped into the top-level window's coordinates and into global coordinates, as
    // a real mouse event carries both.
    QWidget* window = w->window();
    const QPointF local = w->mapTo(window, at);
    const QPointF global = w->mapToGlobal(at);
    using Interface = QWindowSystemInterface;
    // AsynchronousDelivery queues the press and release in the window system, so they reach the
    // widget only when queued events are next processed or flushed.
    Interface::handleMouseEvent<Interface::AsynchronousDelivery>(
        window->windowHandle(), local, global, Qt::LeftButton, Qt::LeftButton, QEvent::MouseButtonPress);
    Interface::handleMouseEvent<Interface::AsynchronousDelivery>(
        window->windowHandle(), local, global, Qt::NoButton, Qt::LeftButton, QEvent::MouseButtonRelease);
}

// The click is queued before Connect; while the status is yellow it must not be taken, and once
// flushed it lands on an edit tab that the connection has disabled.
TEST_F(MainWindowTest, AClickOnTheEditTabDuringAConnectDoesNotEndInEditMode) {
    PressModeTab(miRun);
    QueueClick(MainForm->TabBar->Tab(miEdit), {20, 10});
    Terminal->Connect();
    EXPECT_TRUE(Terminal->Connected());
    EXPECT_EQ(MainForm->TabBar->Selected(), miRun) << "the click waited while the status was yellow";
    // Now it arrives, at an edit tab that is disabled while connected.
    QWindowSystemInterface::flushWindowSystemEvents();
    EXPECT_EQ(MainForm->TabBar->Selected(), miRun);
    EXPECT_TRUE(Terminal->Connected());
}

TEST_F(MainWindowTest, StatusShapeLabelAndAliveFollowTheConnection) {
    // Silver is the shape's colour while disconnected.
    EXPECT_EQ(Pixel(MainForm->ConnectStatus3, 50, 11), clSilver);

    SpyPorts ports;
    // From here a connect calls ports.ConnectAll, so the test can see the window as the connect
    // runs.
    InstallPortHooks(&ports);
    Click(MainForm->ButtonConnect);
    EXPECT_EQ(ports.caption, "Verbinden...");
    EXPECT_EQ(ports.shape, clYellow);
    EXPECT_EQ(MainForm->StatusLabel->text(), "Verbunden");
    EXPECT_EQ(Pixel(MainForm->ConnectStatus3, 50, 11), clLime);
    EXPECT_TRUE(MainForm->Alive->isVisible());

    // The heartbeat blinks the indicator black and white.
    const TColor first = MainForm->Alive->Brush();
    // Waits up to 2000 ms for the heartbeat to change the indicator's brush at least once.
    ASSERT_TRUE(testsupport::WaitFor([&] { return MainForm->Alive->Brush() != first; }, 2000));
    EXPECT_TRUE(MainForm->Alive->Brush() == clBlack || MainForm->Alive->Brush() == clWhite);

    Click(MainForm->ButtonDisconnect);
    EXPECT_EQ(MainForm->StatusLabel->text(), "Getrennt");
    EXPECT_EQ(Pixel(MainForm->ConnectStatus3, 50, 11), clSilver);
    EXPECT_FALSE(MainForm->Alive->isVisible());

    // A failed connect goes back to disconnected and shows the interface page.
    ports.succeed = false;
    // ports.succeed is false, so ConnectAll sets ConnLost and returns false, and the window falls
    // back to disconnected on the interface page.
    Click(MainForm->ButtonConnect2);
    EXPECT_FALSE(Terminal->Connected());
    EXPECT_EQ(MainForm->StatusLabel->text(), "Getrennt");
    EXPECT_EQ(MainForm->TabBar->Selected(), miInterface);
    EXPECT_TRUE(View(TView::Interface)->isVisible());
    // ConnLost, set during the failed connect, is turned into an enabled notice label.
    EXPECT_TRUE(MainForm->LabelNotifyConnLost->isEnabled()) << "the last heartbeat shows the notice";
    EXPECT_FALSE(MainForm->LabelNotifySendLoss->isEnabled());
}

// reddest gives the largest red minus green over all pixels of the label: a grey pixel
// (128,128,128) gives 0, a red one (200,0,0) gives 200, hence the thresholds 40 and 150.
TEST_F(MainWindowTest, NoticeLabelsAreGreyUntilRaisedAndRedAfterTheHeartbeat) {
    PressModeTab(miRun);
    QLabel* label = MainForm->LabelNotifyRecvLoss;
    auto reddest = [&] {
        const QImage img = testsupport::Shot(*label);
        int best = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x) {
                const QRgb c = img.pixel(x, y);
                best = std::max(best, qRed(c) - qGreen(c));
            }
        return best;
    };
    EXPECT_LT(reddest(), 40) << "grey while no loss was seen";
    NotifyFlags.RecvLoss = true;
    // The heartbeat turns the raised RecvLoss flag into an enabled red label and clears the flag.
    Terminal->HeartbeatTimer();
    EXPECT_TRUE(label->isEnabled());
    EXPECT_GT(reddest(), 150);
    EXPECT_FALSE(NotifyFlags.RecvLoss);
}

// Each case pairs a ribbon button with its popup and the German captions in menu order.
TEST_F(MainWindowTest, InstrumentButtonsOpenTheirMenuBelowWithEveryCreateItemPresent) {
    struct MenuCase {
        TRibbonButton* button;
        QMenu* menu;
        std::vector<const char*> items;
    };
    const std::vector<MenuCase> cases = {
        {MainForm->ButtonInstAD,
         MainForm->Popup_AnalogDigital,
         {"Numerische Anzeige", "Numerische Ausgabe", "Analoganzeige/-schieber", "Balkenanzeige"}},
        {MainForm->ButtonInstChart, MainForm->Popup_Diagramme, {"Zeitdiagramm", "XY-Diagramm"}},
        {MainForm->ButtonInstText, MainForm->Popup_Textinstrum, {"Fernanzeige", "Zeichenausgabe", "Konsole"}},
        {MainForm->ButtonInstSwitches, MainForm->Popup_Schaltinstrum, {"Taster", "Schaltleiste"}},
        {MainForm->ButtonInstOpt,
         MainForm->Popup_Optische,
         {"LED-Anzeige", "Blink-LED", "LED-Leiste", "Bildanzeige", "Tongeber"}},
        {MainForm->ButtonInstExt,
         MainForm->Popup_Erweitert,
         {"E/A-Kanal", "Dateirekorder", "Getaktete Ausgabe", "Lookup-Tabelle", "Taskleistensymbol"}},
        {MainForm->ButtonInstBmp, MainForm->Popup_BmpInstr, {"Taster", "Schalter", "Schieberegler"}},
    };
    for (const MenuCase& c : cases) {
        Click(c.button);
        ASSERT_TRUE(testsupport::WaitFor([&] { return c.menu->isVisible(); }));
        // The expected place is the button's bottom-left corner moved down 2 pixels, in screen
        // coordinates; for a button 30 high that is the global form of (0, 32).
        const QPoint below = c.button->mapToGlobal(QPoint(0, c.button->height() + 2));
        EXPECT_EQ(TMainForm::PopupPoint(c.button, false), below);
        EXPECT_EQ(c.menu->pos(), below) << c.button->objectName().toStdString();
        const QList<QAction*> actions = c.menu->actions();
        ASSERT_EQ(actions.size(), qsizetype(c.items.size()));
        for (qsizetype i = 0; i < actions.size(); ++i) {
            EXPECT_EQ(actions[i]->text(), QString::fromUtf8(c.items[std::size_t(i)]));
            // An item is enabled exactly when its object name is in Built; so
            // "MenuItem_OVTRAYICON" behind "Taskleistensymbol" must be enabled.
            EXPECT_EQ(actions[i]->isEnabled(), Built.count(actions[i]->objectName().toStdString()) == 1)
                << actions[i]->objectName().toStdString();
        }
        c.menu->hide();
    }
}

TEST_F(MainWindowTest, ExtrasMenuOpensRightAlignedBelowTheButtonAtTheRightEdge) {
    // Narrower than the test screen, so the menu is not pushed back onto it.
    MainForm->resize(780, 500);
    // resize takes effect through the event loop, so the test waits until the central widget
    // reaches 780.
    ASSERT_TRUE(testsupport::WaitFor([] { return MainForm->centralWidget()->width() == 780; }));
    // The 29-pixel button ends at the client's right edge: 780 - 29 = 751.
    EXPECT_EQ(MainForm->IconButtonExtras->geometry(), QRect(751, 0, 29, 29)) << "anchored to the right";
    // Panel1 runs from y 121 to the bottom: 121 + 379 = 500.
    EXPECT_EQ(MainForm->Panel1->geometry(), QRect(0, 121, 780, 379)) << "anchored on all sides";
    EXPECT_EQ(MainForm->TabBar->width(), 780 - 255);

    Click(MainForm->IconButtonExtras);
    QMenu* menu = MainForm->Popup_Extras;
    ASSERT_TRUE(testsupport::WaitFor([&] { return menu->isVisible(); }));
    // (29, 31) is the button's right edge and 2 pixels below its height of 29.
    const QPoint point = MainForm->IconButtonExtras->mapToGlobal(QPoint(29, 31));
    // QRect::right() is inclusive, so right() + 1 is the menu's outer edge, which must meet the
    // button's right edge.
    EXPECT_EQ(menu->geometry().right() + 1, point.x());
    EXPECT_EQ(menu->y(), point.y());
    QStringList captions;
    for (QAction* a : menu->actions())
        captions << a->text();
    EXPECT_EQ(captions, QStringList({"Sprache", "Einstellungen", QString::fromUtf8("Über Orvelan")}));
    QStringList languages;
    for (QAction* a : MainForm->MenuItem_Lang->actions())
        languages << a->text();
    EXPECT_EQ(languages, QStringList({"Deutsch", "English", QString::fromUtf8("中文")}));
    menu->hide();
}

TEST_F(MainWindowTest, PropertyPanelSpansFromTheRibbonToTheBottom) {
    // The panel's right edge is the client's right edge: 554 + 400 = 954 here, and 600 + 400 =
    // 1000 after the resize.
    EXPECT_EQ(MainForm->PanelProperties->geometry(), QRect(554, 120, 400, 405));
    MainForm->resize(1000, 600);
    ASSERT_TRUE(testsupport::WaitFor([] { return MainForm->centralWidget()->height() == 600; }));
    EXPECT_EQ(MainForm->PanelProperties->geometry(), QRect(600, 120, 400, 481));
}

// Each case gives the mode to enter, the help button on its page, the resource text and the German
// words it must start with.
TEST_F(MainWindowTest, HelpButtonsShowTheirTextUnderTheTitleHilfe) {
    const struct {
        int mode;
        TRibbonButton* button;
        const TResourceString& text;
        const char* starts;
    } cases[] = {
        {miConsole, MainForm->ButtonHelpCons, ulangstrings::shelpcons, "Wenn aktiviert, zeigt die Konsole"},
        {miTerminal, MainForm->ButtonHelpTerm, ulangstrings::shelpterm, "Wenn aktiviert, zeigt das Terminal"},
        {miInterface, MainForm->ButtonHelpInterf, ulangstrings::shelpinterf, "Es können mehrere"},
    };
    for (const auto& c : cases) {
        PressModeTab(c.mode);
        MessageCatcher catcher;
        Click(c.button);
        ASSERT_EQ(catcher.texts.size(), 1u);
        EXPECT_EQ(catcher.titles[0], "Hilfe");
        QString shown = RS(c.text);
        // The stored text breaks lines with '\r'; the box shows them as '\n', so the expected text
        // is converted the same way.
        shown.replace('\r', '\n');
        EXPECT_EQ(catcher.texts[0], shown);
        EXPECT_TRUE(catcher.texts[0].startsWith(QString::fromUtf8(c.starts)));
    }
    // Checks the raw resource: it holds a literal backslash-n in quotes and a '\r' break before
    // the example.
    EXPECT_TRUE(
        RS(ulangstrings::shelpcons).contains(QString::fromUtf8("mit \"\\n\" erzeugt.\rBsp: \"#0F12,3;\"")));
}

// One click per button adds one port of each kind, in the order of the buttons.
TEST_F(MainWindowTest, InterfaceButtonsCreatePortsOnlyWhileDisconnected) {
    PressModeTab(miInterface);
    TRibbonButton* buttons[] = {MainForm->BitBtnCom, MainForm->BitBtnUDP, MainForm->BitBtnTCPServ,
                                MainForm->BitBtnTCPConn, MainForm->BitBtnURL};
    for (TRibbonButton* b : buttons)
        Click(b);
    ASSERT_EQ(PortList.Count(), 5);
    EXPECT_NE(dynamic_cast<TComPort*>(PortList[0]), nullptr);
    EXPECT_NE(dynamic_cast<TUDPPort*>(PortList[1]), nullptr);
    EXPECT_NE(dynamic_cast<TTCPServer*>(PortList[2]), nullptr);
    EXPECT_NE(dynamic_cast<TTCPConnection*>(PortList[3]), nullptr);
    EXPECT_NE(dynamic_cast<TURLPort*>(PortList[4]), nullptr);
    EXPECT_TRUE(MainForm->BitBtnWebVisu->isVisible());

    // All five ports are disabled before the connect, and the connect still succeeds.
    for (const auto& port : PortList)
        port->SetDisabled(true);
    Click(MainForm->ButtonConnect);
    ASSERT_TRUE(Terminal->Connected());
    for (TRibbonButton* b : buttons)
        Click(b);
    // While connected the same clicks add no port, so the list stays at five.
    EXPECT_EQ(PortList.Count(), 5);
}

// Switching modes leaves the keyboard with the view, not with a ribbon button of the new page: Enter
// after a switch to interface mode adds no serial port.
TEST_F(MainWindowTest, AfterAModeSwitchEnterPressesNoRibbonButton) {
    // The window must be active for a focus widget to exist; focus starts on the sheet.
    QApplication::setActiveWindow(MainForm);
    CurrentSheet->setFocus();
    for (int mode : {miInterface, miRun, miConsole, miTerminal, miInterface, miEdit}) {
        PressModeTab(mode);
        QWidget* focus = QApplication::focusWidget();
        EXPECT_EQ(qobject_cast<TRibbonButton*>(focus), nullptr)
            << mode << ": " << (focus ? focus->objectName().toStdString() : "");
        // If a ribbon button such as BitBtnCom held focus, this Enter would add a port and the
        // count would leave 0.
        if (focus) QTest::keyClick(focus, Qt::Key_Return);
        EXPECT_EQ(PortList.Count(), 0) << mode;
    }
}

// The sheet is a scroll box: an instrument beyond the window is reached with the scroll bars, and
// keeps its place on the sheet whatever is scrolled.
TEST_F(MainWindowTest, InstrumentsBeyondTheWindowAreReachedByScrolling) {
    QScrollBar* across = CurrentSheet->horizontalScrollBar();
    QScrollBar* down = CurrentSheet->verticalScrollBar();
    mwtest::TestDisplay* near = AddDisplay("#1");
    // The predicate is never true, so this only runs the event loop for 50 ms, letting layout
    // settle before the scroll bars are checked.
    testsupport::WaitFor([] { return false; }, 50);
    EXPECT_FALSE(across->isVisible());
    EXPECT_FALSE(down->isVisible());

    mwtest::TestDisplay* far = AddDisplay("#1");
    // Far beyond the visible sheet, so both scroll bars are needed.
    far->move(1500, 900);
    PressModeTab(miRun);
    ASSERT_TRUE(testsupport::WaitFor([&] { return across->isVisible() && down->isVisible(); }));
    // Value 50 draws a blue bar 50 pixels long, so x 40 inside the far display falls on the bar.
    Type(MainForm->EditSimulateRecv, "#1F50;");
    Click(MainForm->ButtonValReset1);
    across->setValue(across->maximum());
    down->setValue(down->maximum());
    // The far display's rectangle in the sheet's coordinates after scrolling to the end of both
    // bars.
    const QRect shown(far->mapTo(CurrentSheet, QPoint(0, 0)), far->size());
    EXPECT_TRUE(CurrentSheet->viewport()->geometry().contains(shown));
    EXPECT_EQ(Pixel(CurrentSheet, shown.x() + 40, shown.y() + 20), clBlue) << "the far display is drawn";
    // Scrolling moves the view only; the instruments keep their positions on the sheet.
    EXPECT_EQ(far->pos(), QPoint(1500, 900));
    EXPECT_EQ(near->pos(), QPoint(20, 20));

    // With the far display gone the scroll bars hide, and the sheet is unscrolled, so the near
    // display maps back to (20, 20).
    delete far;
    ASSERT_TRUE(testsupport::WaitFor([&] { return !across->isVisible() && !down->isVisible(); }));
    EXPECT_EQ(near->mapTo(CurrentSheet, QPoint(0, 0)), QPoint(20, 20));
}

TEST_F(MainWindowTest, WindowModeBarConnectSwitchesToRunFirst) {
    // The test starts in edit mode, so the run switch is visible.
    ASSERT_EQ(MainForm->TabBar->Selected(), miEdit);
    MainForm->FullWindowMenu->show();
    Click(MainForm->ButtonFWConnect);
    EXPECT_EQ(MainForm->TabBar->Selected(), miRun);
    EXPECT_TRUE(Terminal->Connected());
    Click(MainForm->ButtonFWDisconnect);
    EXPECT_FALSE(Terminal->Connected());
    MainForm->FullWindowMenu->hide();
}

} // namespace

namespace {

// True when element's dynamic type is Kind or derives from it.
template <class Kind> bool Is(TOVElement* element) {
    return dynamic_cast<Kind*>(element) != nullptr;
}

// Each create command must add its instrument as the first new element, on the current sheet's
// client, visible.
TEST_F(MainWindowTest, CreateCommandsPutANewInstrumentOnTheCurrentSheet) {
    const struct {
        const char* item;
        bool (*isKind)(TOVElement*);
    } cases[] = {{"MenuItem_OVNumeric", &Is<TOVNumericDisp>},
                 {"MenuItem_OVRemoteLabel", &Is<TOVRemoteLabel>},
                 {"MenuItem_OVButton", &Is<TOVButton>},
                 {"MenuItem_OVInOut", &Is<TOVInOut>},
                 {"MenuItem_OVClock", &Is<TOVClock>},
                 {"MenuItem_OVStringSend", &Is<TOVStringSend>},
                 {"MenuItem_OVNumericOut", &Is<TOVNumericOut>},
                 {"MenuItem_OVSwitch", &Is<TOVSwitch>},
                 {"MenuItem_OVBmpButton", &Is<TOVBmpButton>},
                 {"MenuItem_OVBmpSwitch", &Is<TOVBmpSwitch>},
                 {"MenuItem_OVBmpSlider", &Is<TOVBmpSlider>},
                 {"MenuItem_OVLUT", &Is<TOVLUT>},
                 {"MenuItem_OVFileRec", &Is<TOVFileRec>},
                 {"MenuItem_OVConsole", &Is<TOVConsole>},
                 {"MenuItem_OVBeep", &Is<TOVBeep>},
                 {"MenuItem_OVTimeChart", &Is<TOVTimeChart>},
                 {"MenuItem_OVXYChart", &Is<TOVXYChart>},
                 {"MenuItem_OVAnalog", &Is<TOVAnalogDisp>},
                 {"MenuItem_OVBarGraph", &Is<TOVBargraph>},
                 {"MenuItem_OVLED", &Is<TOVLED>},
                 {"MenuItem_OVBlinkLED", &Is<TOVBlinkLED>},
                 {"MenuItem_OVMultiLED", &Is<TOVMultiLED>},
                 {"MenuItem_OVPicture", &Is<TOVPicture>}};
    for (const auto& c : cases) {
        const int before = CurrentSheet->Elements().Count();
        // The action is found by its object name among MainForm's children.
        MainForm->findChild<QAction*>(c.item)->trigger();
        // Hidden helper elements of the new instrument join the list after it.
        ASSERT_GT(CurrentSheet->Elements().Count(), before) << c.item;
        TOVElement* created = CurrentSheet->Elements()[before];
        EXPECT_TRUE(c.isKind(created)) << c.item;
        EXPECT_EQ(created->parentWidget(), CurrentSheet->Client());
        EXPECT_TRUE(created->isVisible());
        // Deleting the instrument also removes the helper elements it added, so the count returns
        // to before.
        delete created;
        EXPECT_EQ(CurrentSheet->Elements().Count(), before) << "its helpers go with it " << c.item;
    }
}

} // namespace

namespace {

using mwtest::MainWindowTest;

// Builds a standard button box and reads the Cancel button's text, which follows the Qt translator
// in use.
QString CancelText() {
    const QDialogButtonBox box(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    return box.button(QDialogButtonBox::Cancel)->text();
}

// Qt's own dialogs speak the program's language: German from the start, and what a language
// switch asks for.
TEST_F(MainWindowTest, QtsOwnDialogTextsFollowTheProgramsLanguage) {
    EXPECT_EQ(CancelText(), "Abbrechen");
    const struct {
        const char* code;
        const char* cancel;
    } cases[] = {{"en", "Cancel"}, {"zh", "取消"}, {"de", "Abbrechen"}, {"zh", "取消"}, {"nn", "Abbrechen"}};
    for (const auto& c : cases) {
        TLanguage::SetLanguage(c.code);
        EXPECT_EQ(CancelText(), QString::fromUtf8(c.cancel)) << c.code;
    }
}

} // namespace

namespace {

using mwtest::MainWindowTest;

// The right edge of a widget in the window's client coordinates.
int RightIn(const QWidget* w) {
    // Maps the widget's top-right point (width, 0) into the central widget and takes x.
    return w->mapTo(MainForm->centralWidget(), QPoint(w->width(), 0)).x();
}

// Shrunk as far as it goes, the window still shows the mode tabs whole left of the status display
// and room below the ribbon.
TEST_F(MainWindowTest, TheSmallestWindowKeepsTheRibbonFromOverlapping) {
    // processEvents lets the resize take effect; a client wider than 200 shows that a minimum size
    // holds.
    MainForm->resize(200, 150);
    QCoreApplication::processEvents();
    const QWidget* client = MainForm->centralWidget();
    ASSERT_GT(client->width(), 200);
    // The right edge of the last tab must lie left of the status shape.
    const int lastTab = RightIn(MainForm->TabBar->Tab(MainForm->TabBar->Count() - 1));
    EXPECT_LT(lastTab, MainForm->ConnectStatus3->x());
    EXPECT_LE(RightIn(MainForm->IconButtonExtras), client->width());
    EXPECT_GT(MainForm->ConnectStatus3->x(), RightIn(MainForm->IconButtonSave));
    EXPECT_GE(MainForm->Panel1->height(), 200) << "room for instruments below the ribbon";
}

// A settings file that cannot be written holds up nothing: no box at start, where it would stop
// an unattended start, nor at close. Standard error names it once.
TEST_F(MainWindowTest, ASettingsFileThatCannotBeWrittenShowsNoBox) {
    // The current file name is kept so it can be restored at the end.
    const std::string kept = TSettingLoad::FileName();
    QTemporaryDir dir;
    const QString blocked = dir.filePath("orvelan.settings");
    // A directory is made at the settings path, so the file there cannot be written.
    ASSERT_TRUE(QDir().mkdir(blocked));
    TSettingLoad::SetFileName(blocked.toStdString());
    MessageCatcher catcher;
    // Standard error is captured to count the warning.
    testing::internal::CaptureStderr();
    // Start-up and close both try to save the settings.
    TGlobal::SecondInit();
    ApplicationClose();
    // Whatever would come later has its chance.
    testsupport::WaitFor([] { return false; }, 100);
    const QString errors = QString::fromStdString(testing::internal::GetCapturedStderr());
    EXPECT_TRUE(catcher.texts.empty());
    // The message appears exactly once, from start-up and close together.
    EXPECT_EQ(errors.count(QString::fromUtf8("Die Einstellungen können nicht gespeichert")), 1)
        << errors.toStdString();
    EXPECT_TRUE(errors.contains(blocked));
    // Restores the settings file name so later tests use the usual file.
    TSettingLoad::SetFileName(kept);
}

} // namespace
