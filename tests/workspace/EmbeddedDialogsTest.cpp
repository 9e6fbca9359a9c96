/*
 * Tests the dialogs embedded in the main window: an item wraps a form, and its ShowModal runs
 * events until OK, Cancel, Escape or a click beside the box ends it, returning true only for OK.
 * Each test builds a DuringDialog before it opens a dialog; once the manager reports a modal depth
 * above zero, its action checks the layout and the state of the window, then ends the dialog, and
 * a guard fails the test if the dialog is still open after the deadline. The tests cover failed
 * item creation, timers running inside the modal loop, nested dialogs, closing the window or the
 * program while a dialog is open, the lightened snapshot, and the program's own settings, about,
 * message, progress and warning dialogs.
 */
#include "channels/uNumConvert.h"
#include "persistence/uFileHandling.h"
#include "persistence/uFileLoader.h"
#include "persistence/uGlobalSettings.h"
#include "platform/uProgramClose.h"
#include "tests/workspace/DialogTestTools.h"
#include "tests/workspace/MainWindowFixture.h"
#include "workspace/EmbeddedModalForm.h"
#include "workspace/uAbout.h"
#include "workspace/uGlobalSettingsForm.h"
#include "workspace/uLoadSaveProgressForm.h"
#include "workspace/uRunningCheetah.h"
#include "workspace/uShape.h"
#include "workspace/uWebvisuWarning.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QTimer>
#include <functional>
#include <sys/utsname.h>

namespace {

using mwtest::DuringDialog;
using mwtest::MainWindowTest;
using mwtest::Manager;
using mwtest::Shown;

// A small dialog of the tests' own with a text field, OK and Cancel.
struct TestDialog {
    // Made without a parent, so the TestDialog owns it and deletes it itself.
    QWidget* form = new QWidget;
    QLineEdit* edit = new QLineEdit(form);
    std::unique_ptr<TEmbeddedModalFormItem> item;

    explicit TestDialog(const QString& caption) {
        form->setWindowTitle(caption);
        form->resize(300, 120);
        edit->setGeometry(10, 10, 200, 24);
        // Passes the shared manager; with a null manager or form, Create returns no item, as the
        // test further down shows.
        item = TEmbeddedModalFormItem::Create(EmbeddedModalFormManager, form);
        // Makes the cancel button show; the manager captions it "Close" here, as the first test
        // expects.
        item->ShowCancel = true;
        item->ShowTitleBar = true;
    }
    ~TestDialog() {
        // The item is released before the form it was made with is deleted, so the item never
        // outlives its form.
        item.reset();
        delete form;
    }
};

// A click as the pointer gives it: to whatever lies on top at that point of the window.
void ClickInWindow(QWidget* w, QPoint p) {
    // Press and release go to the same point of the same widget, so together they count as one
    // click there.
    testsupport::MousePress(w, p);
    testsupport::MouseRelease(w, p);
}

class EmbeddedDialogsTest : public MainWindowTest {};

TEST_F(EmbeddedDialogsTest, DialogEndsWithTheResultOfEachWayOut) {
    TestDialog dialog("Probe");
    // The open dialog pins the window's minimum and maximum to its current size; these are
    // compared after each case to show that the limits come back.
    const QSize minBefore = MainForm->minimumSize();
    const QSize maxBefore = MainForm->maximumSize();
    const struct {
        const char* way;
        bool result;
        std::function<void()> end;
    } cases[] = {
        {"OK", true, [] { Click(Manager().OKButton); }},
        {"Cancel", false, [] { Click(Manager().CancelButton); }},
        {"Escape in the form", false, [&dialog] { QTest::keyClick(dialog.edit, Qt::Key_Escape); }},
        {"Escape on a button", false, [] { QTest::keyClick(Manager().OKButton, Qt::Key_Escape); }},
        // The ribbon lies under the box's surroundings: the click lands beside the box.
        {"a click beside the box", false,
         [] {
             // Point (10, 10) of the connect button lies beside the box, where the manager covers
             // the window. The click ends the dialog with false, and the terminal stays
             // unconnected, as checked after the loop.
             ClickInWindow(MainForm->ButtonConnect, {10, 10});
         }},
    };
    for (const auto& c : cases) {
        // Shows that the action really ran; without it, a dialog ended by the guard alone could
        // still pass.
        bool checked = false;
        DuringDialog during([&] {
            checked = true;
            EXPECT_TRUE(Shown(*dialog.item)) << c.way;
            EXPECT_EQ(Manager().geometry(), MainForm->rect());
            // The box is centred in the 954 x 524 window: x = (954 - 300) / 2 = 327, y = (524 -
            // 120) / 2 = 202, at the form's 300 x 120 size.
            EXPECT_EQ(Manager().Host->geometry(), QRect((954 - 300) / 2, (524 - 120) / 2, 300, 120));
            EXPECT_EQ(Manager().TitleLabel->text(), "Probe") << "the form's caption, as the item has none";
            // In a 300 px wide box, OK sits 220 px from the right edge: x = 80, 100 x 32.
            EXPECT_EQ(Manager().OKButton->geometry(), QRect(300 - 220, 9, 100, 32));
            EXPECT_EQ(Manager().CancelButton->text(), "Close");
            EXPECT_TRUE(Manager().OKButton->hasFocus());
            EXPECT_EQ(MainForm->minimumSize(), MainForm->size()) << "the window keeps its size";
            EXPECT_EQ(MainForm->maximumSize(), MainForm->size());
            c.end();
        });
        // Blocks in the manager's modal loop until the case's way out runs inside DuringDialog's
        // action.
        EXPECT_EQ(dialog.item->ShowModal(), c.result) << c.way;
        EXPECT_TRUE(checked);
        EXPECT_FALSE(Manager().isVisible()) << c.way;
        EXPECT_FALSE(dialog.form->isVisible());
        EXPECT_EQ(MainForm->minimumSize(), minBefore);
        EXPECT_EQ(MainForm->maximumSize(), maxBefore);
    }
    // Checked once after all cases, so no click in any case reached the connect button.
    EXPECT_FALSE(Terminal->Connected()) << "the click beside the box never reached the ribbon";
}

TEST_F(EmbeddedDialogsTest, ItemWithoutManagerOrFormIsNotMadeAndSaysWhy) {
    QStringList messages;
    QTimer closer;
    // Create reports its errors in a modal QMessageBox, which would block the test; this timer
    // accepts any such box every 10 ms and collects its text.
    QObject::connect(&closer, &QTimer::timeout, [&messages] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            messages << box->text();
            box->accept();
        }
    });
    closer.start(10);
    QWidget form;
    // A null manager is refused first, then a null form, each with its own message and in this
    // order.
    EXPECT_EQ(TEmbeddedModalFormItem::Create(nullptr, &form), nullptr);
    EXPECT_EQ(TEmbeddedModalFormItem::Create(EmbeddedModalFormManager, nullptr), nullptr);
    EXPECT_EQ(messages,
              QStringList({"EmbeddedModalForm - ERROR: Missing reference to a EmbeddedModalFormManager.",
                           "EmbeddedModalForm - ERROR: Create instance of embedded form before passing."}));
    // A refused item leaves the form without a parent.
    EXPECT_EQ(form.parentWidget(), nullptr);
}

TEST_F(EmbeddedDialogsTest, TimersHeartbeatAndReceivingGoOnWhileTheDialogIsOpen) {
    mwtest::TestDisplay* display = AddDisplay("#1");
    PressModeTab(miRun);
    Terminal->Connect();
    // The settings and about dialogs are refused while connected, which the next lines check.
    ASSERT_TRUE(Terminal->Connected());

    // Refused while connected.
    MainForm->MenuItem_Settings->trigger();
    MainForm->MenuItem_About->trigger();
    EXPECT_FALSE(Manager().isVisible());

    TestDialog dialog("Probe");
    int ticks = 0;
    int aliveChanges = 0;
    // The brush is recorded so that each change of the heartbeat indicator is counted.
    TColor alive = MainForm->Alive->Brush();
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        if (++ticks == 1) {
            bool ok = false;
            // Only the first tick feeds a frame, as if it had been received, carrying 42 for
            // display #1.
            Terminal->ParseFrame("#1F42;", nullptr, true, ok);
        }
        if (MainForm->Alive->Brush() != alive) {
            alive = MainForm->Alive->Brush();
            ++aliveChanges;
        }
        // Only a running heartbeat shows the received value.
        if (ticks >= 5 && aliveChanges >= 2 && display->shown == 42) Manager().OKButton->click();
    });
    // The timer starts only once the dialog is up, so every tick runs inside the modal loop.
    DuringDialog during([&] { timer.start(20); });
    EXPECT_TRUE(dialog.item->ShowModal()) << ticks << " ticks, " << aliveChanges << " heartbeats";
}

TEST_F(EmbeddedDialogsTest, NestedDialogsKeepTheirOwnResults) {
    TestDialog outer("Outer");
    TestDialog inner("Inner");
    const struct {
        bool innerOk;
        // The two cases swap which dialog is accepted, so a result that leaked from one dialog
        // into the other would fail at least one case.
        bool outerOk;
    } cases[] = {{true, false}, {false, true}};
    for (const auto& c : cases) {
        // Starts opposite to the expected value, so an inner ShowModal that never returns leaves
        // it wrong.
        bool innerResult = !c.innerOk;
        DuringDialog during([&] {
            // Outer is already up when this is built, but its timer only fires once inner's
            // ShowModal runs the event loop, so the action runs inside the inner dialog.
            DuringDialog innerDuring([&] {
                EXPECT_TRUE(Shown(*inner.item));
                EXPECT_FALSE(outer.form->isVisible());
                // Both loops are running: the outer one and the inner one.
                EXPECT_EQ(Manager().ModalDepth(), 2);
                Click(c.innerOk ? Manager().OKButton : Manager().CancelButton);
            });
            innerResult = inner.item->ShowModal();
            // After the inner dialog ends, the manager shows the outer form again under its own
            // title.
            EXPECT_TRUE(Shown(*outer.item)) << "the outer dialog comes back";
            EXPECT_EQ(Manager().TitleLabel->text(), "Outer");
            Click(c.outerOk ? Manager().OKButton : Manager().CancelButton);
        });
        EXPECT_EQ(outer.item->ShowModal(), c.outerOk);
        EXPECT_EQ(innerResult, c.innerOk);
        EXPECT_FALSE(Manager().isVisible());
    }
}

TEST_F(EmbeddedDialogsTest, ClosingTheMainWindowEndsEveryDialogAndClosesAsUsual) {
    // The file is removed so that its reappearance shows the close saved the settings.
    QFile::remove(QString::fromStdString(TSettingLoad::FileName()));
    // Nothing to save: the close goes ahead without a question.
    TFileLoad::MarkUnchanged();
    Terminal->Connect();
    ASSERT_TRUE(Terminal->Connected());
    TestDialog outer("Outer");
    TestDialog inner("Inner");
    bool innerResult = true;
    DuringDialog during([&] {
        // Closing the window from inside the innermost dialog must unwind both loops.
        DuringDialog innerDuring([] { MainForm->close(); });
        innerResult = inner.item->ShowModal();
    });
    // Both dialogs end with false, as if cancelled.
    EXPECT_FALSE(outer.item->ShowModal());
    EXPECT_FALSE(innerResult);
    EXPECT_FALSE(MainForm->isVisible());
    EXPECT_FALSE(Manager().isVisible());
    EXPECT_FALSE(Terminal->Connected());
    EXPECT_TRUE(QFile::exists(QString::fromStdString(TSettingLoad::FileName()))) << "settings saved";
    // A dialog shown and closed while the window is away leaves nothing behind.
    FormLoadSave->Item->Show();
    FormLoadSave->Item->Close();
    EXPECT_EQ(Manager().CurrentItem(), nullptr);

    // Brings the window back for the fixture's later steps.
    ASSERT_TRUE(ShowAgain());
}

// Once the program closes, a dialog that runs ends with false, and one that comes up on the way
// out (a refusal after the close, an error of the last save) returns at once without waiting.
TEST_F(EmbeddedDialogsTest, NoDialogWaitsOnceTheProgramCloses) {
    TestDialog dialog("Probe");
    // Queued with a zero delay, so the close begins inside the modal loop after the action has
    // returned.
    DuringDialog during([] { QTimer::singleShot(0, [] { BeginProgramClose(); }); });
    EXPECT_FALSE(dialog.item->ShowModal());
    EXPECT_FALSE(Manager().isVisible());

    QTimer watch;
    int shown = 0;
    // Adds up the modal depth every millisecond; a dialog that entered its loop would make the sum
    // above zero.
    QObject::connect(&watch, &QTimer::timeout, [&] { shown += Manager().ModalDepth(); });
    watch.start(1);
    // After the close has begun, ShowModal returns false at once.
    EXPECT_FALSE(dialog.item->ShowModal());
    Manager().ShowMessageBox("Fehler", "Datei kann nicht geöffnet werden.");
    EXPECT_FALSE(Manager().ShowQuestionBox("Frage", "Weiter?", "Ja", "Nein"));
    // The choice box returns Third without being shown.
    EXPECT_EQ(Manager().ShowChoiceBox("Frage", "Speichern?", "Ja", "Nein", "Abbrechen"),
              TEmbeddedModalFormManager::TChoice::Third);
    // Gives the watch timer time to tick, so a dialog that had waited would have been counted.
    QTest::qWait(5);
    EXPECT_EQ(shown, 0);
    EXPECT_FALSE(Manager().isVisible());
    // Ends the close state so later tests can show dialogs again.
    EndProgramClose();
}

TEST_F(EmbeddedDialogsTest, SnapshotIsTheWindowLightened) {
    QImage pixels(4, 1, QImage::Format_RGB32);
    const QRgb in[] = {qRgb(255, 255, 255), qRgb(0, 0, 0), qRgb(0xC0, 0xC0, 0xC0), qRgb(255, 0, 0)};
    // White stays white, black becomes 0x7F, 0xC0 grey becomes 0xE0, and pure red becomes (0xDF,
    // 0x8F, 0x8F).
    const QRgb out[] = {qRgb(255, 255, 255), qRgb(0x7F, 0x7F, 0x7F), qRgb(0xE0, 0xE0, 0xE0),
                        qRgb(0xDF, 0x8F, 0x8F)};
    for (int x = 0; x < 4; ++x)
        pixels.setPixel(x, 0, in[x]);
    const QImage light = TEmbeddedModalFormManager::Lighten(pixels);
    for (int x = 0; x < 4; ++x)
        EXPECT_EQ(light.pixel(x, 0), out[x]) << x;

    TestDialog dialog("Probe");
    // The window as it looked before the dialog, lightened; the snapshot shown behind the box must
    // match it at the sampled points away from the box.
    const QImage before = TEmbeddedModalFormManager::Lighten(MainForm->grab().toImage());
    DuringDialog during([&] {
        const QImage shown = Manager().grab().toImage();
        for (QPoint p : {QPoint(10, 10), QPoint(100, 60), QPoint(40, 400), QPoint(900, 500)})
            EXPECT_EQ(shown.pixel(p), before.pixel(p)) << p.x() << "," << p.y();
        // The grey line around the box.
        const QRect box = Manager().Host->geometry();
        // The pixel just left of the box, at its vertical middle, is the grey border 0x808080.
        EXPECT_EQ(testsupport::PixelAt(shown, box.left() - 1, box.center().y()), 0x808080u);
        Click(Manager().OKButton);
    });
    dialog.item->ShowModal();
}

TEST_F(EmbeddedDialogsTest, SettingsDialogLoadsTheSettingsAndAppliesThemOnOkOnly) {
    TGlobalSettings& settings = *GlobalSettings();
    // Kept so the user's decimal mark can be restored at the end.
    const char systemMark = settings.GetUserDecimalMark();
    settings.SetDecimalMode(TGlobalSettings::dmPoint);
    settings.StartInRunMode = false;
    settings.AutoLoadProject = true;
    TFormGlobalSettings& form = *FormGlobalSettings;

    // Every field changed, then left without OK.
    const auto editAll = [&form] {
        EXPECT_TRUE(Shown(*form.Item));
        EXPECT_EQ(Manager().TitleLabel->text(), "Globale Einstellungen");
        EXPECT_EQ(Manager().OKButton->text(), "OK");
        EXPECT_EQ(Manager().CancelButton->text(), "Abbrechen");
        // Index 1 shows "Punkt"; index 2 set below is the choice that OK turns into dmKomma.
        EXPECT_EQ(form.ComboBoxDecSep->currentIndex(), 1);
        EXPECT_EQ(form.ComboBoxDecSep->currentText(), "Punkt");
        EXPECT_EQ(form.ComboBoxModeOnStart->currentText(), "Bearbeiten");
        EXPECT_TRUE(form.CheckBoxLoadLastProject->isChecked());
        form.ComboBoxDecSep->setCurrentIndex(2);
        form.ComboBoxModeOnStart->setCurrentIndex(1);
        form.CheckBoxLoadLastProject->setChecked(false);
    };
    // Three ways out without OK: Cancel, Escape in a combo box, and a click on the snapshot at (5,
    // 5) beside the box.
    const std::function<void()> ways[] = {
        [] { Click(Manager().CancelButton); },
        [&form] { QTest::keyClick(form.ComboBoxDecSep, Qt::Key_Escape); },
        [] {
            ClickInWindow(Manager().Snapshot, {5, 5});
        },
    };
    for (const auto& way : ways) {
        DuringDialog during([&] {
            editAll();
            way();
        });
        // Opens the dialog modally; after it returns, every setting must still hold its value from
        // before, and numbers still print with a point.
        MainForm->MenuItem_Settings->trigger();
        EXPECT_EQ(settings.GetDecimalMode(), TGlobalSettings::dmPoint);
        EXPECT_EQ(FloatToStrUser(0.5), "0.5");
        EXPECT_FALSE(settings.StartInRunMode);
        EXPECT_TRUE(settings.AutoLoadProject);
    }

    DuringDialog during([&] {
        editAll();
        Click(Manager().OKButton);
    });
    MainForm->MenuItem_Settings->trigger();
    EXPECT_EQ(settings.GetDecimalMode(), TGlobalSettings::dmKomma);
    // After OK, the comma mode takes effect at once in number formatting.
    EXPECT_EQ(FloatToStrUser(0.5), "0,5");
    EXPECT_TRUE(settings.StartInRunMode);
    EXPECT_FALSE(settings.AutoLoadProject);
    // Start in run mode is stored but does not switch the tab now.
    EXPECT_EQ(MainForm->TabBar->Selected(), miEdit) << "the start options wait for the next start";

    // Restores the mode of the user's own mark and then system mode, and clears the start option,
    // so later tests see default settings.
    settings.SetDecimalMode(systemMark == '.' ? TGlobalSettings::dmPoint : TGlobalSettings::dmKomma);
    settings.SetDecimalMode(TGlobalSettings::dmSystem);
    settings.StartInRunMode = false;
}

TEST_F(EmbeddedDialogsTest, AboutDialogShowsItsTextsAndScrollsInASmallWindow) {
    TFormAbout& about = *FormAbout;
    // The animation runs only while the dialog is shown.
    EXPECT_FALSE(about.RunningCheetah1->Animated());
    DuringDialog during([&] {
        EXPECT_TRUE(Shown(*about.Item));
        EXPECT_EQ(Manager().TitleLabel->text(), QString::fromUtf8("Über Orvelan"));
        EXPECT_TRUE(Manager().OKButton->isVisible());
        EXPECT_EQ(Manager().OKButton->text(), "OK");
        EXPECT_FALSE(Manager().CancelButton->isVisible());
        EXPECT_EQ(about.Label1->text(), "Orvelan");
        // The system it runs on, as the kernel names its machine.
        utsname machine{};
        ASSERT_EQ(uname(&machine), 0);
        const QString running = QStringLiteral("Linux ") + QString::fromLatin1(machine.machine);
        EXPECT_EQ(about.MemoVersion->toPlainText(), "Version: V1.8 (" + running + ")\nDatum: 15.12.2021");
        EXPECT_TRUE(about.RunningCheetah1->Animated());
        // Its right edge stays 9 px inside the form's width.
        EXPECT_EQ(about.RunningCheetah1->geometry().right(), about.width() - 9) << "anchored right";
        // 616 pixels do not fit into 524 - 160: the box is cut and widened by the scroll bar.
        const int scrollBar =
            Manager().Host->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, Manager().Host);
        // The box is limited to 524 - 160 = 364 px high, starting at y 80, and widened by the
        // scroll bar: with the 720 px form it is centred at (954 - 720 - scrollBar) / 2.
        EXPECT_EQ(Manager().Host->geometry(),
                  QRect((954 - 720 - scrollBar) / 2, 80, 720 + scrollBar, 524 - 160));
        // The 616 px content scrolls over the 364 px visible: maximum 616 - 364 = 252.
        EXPECT_EQ(Manager().Host->verticalScrollBar()->maximum(), 616 - (524 - 160));
        EXPECT_TRUE(Manager().Host->verticalScrollBar()->isVisible());
        // The button bar starts right under the box at 80 + 364 = 444 and is 50 px high.
        EXPECT_EQ(Manager().ButtonBar->geometry(), QRect(Manager().Host->x(), 444, 720 + scrollBar, 50));
        EXPECT_EQ(Manager().TitleBar->geometry().bottom(), 79);
        Click(Manager().OKButton);
    });
    MainForm->MenuItem_About->trigger();
    EXPECT_FALSE(Manager().isVisible());
    EXPECT_FALSE(about.RunningCheetah1->Animated()) << "the cheetah rests while hidden";
}

TEST_F(EmbeddedDialogsTest, MessageBoxFitsItsTextAndScrollsWhenTheWindowIsTooSmall) {
    // Sixty lines separated by \r; the box shows each \r as a line break, as the count check below
    // requires.
    const QString longText = QString("Zeile\r").repeated(60);
    const struct {
        QSize window;
        QString text;
        bool scrolls;
    } cases[] = {
        {{954, 524}, "Kurz", false},
        {{800, 330}, longText, true}, // the smallest the window gets is about this
    };
    for (const auto& c : cases) {
        MainForm->resize(c.window);
        ASSERT_TRUE(testsupport::WaitFor([&] { return MainForm->size() == c.window; }));
        // Panel width: windows under 661 px wide get width - 160, others 500, never below 100.
        // Both cases here give 500 (954 and 800 are at least 661); a 600 px window would give 440.
        const int a = std::max(c.window.width() < 661 ? c.window.width() - 160 : 500, 100);
        DuringDialog during([&] {
            TEmbeddedModalFormManager& m = Manager();
            EXPECT_EQ(m.CurrentItem(), m.MessageItem());
            EXPECT_TRUE(m.TitleBar->isVisible());
            EXPECT_EQ(m.TitleLabel->text(), "Titel");
            EXPECT_EQ(m.MessageMemo->width(), a - 10);
            EXPECT_EQ(m.MessagePanel->width(), a);
            EXPECT_EQ(m.MessageMemo->verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOn, c.scrolls);
            if (c.scrolls) {
                // Only a box too tall for the window is cut to its height less 160: 330 - 160 =
                // 170.
                EXPECT_EQ(m.MessagePanel->height(), c.window.height() - 160);
            }
            EXPECT_EQ(m.MessageMemo->height(), m.MessagePanel->height() - 15);
            EXPECT_FALSE(m.CancelButton->isVisible());
            EXPECT_EQ(m.MessageMemo->toPlainText().count('\n'), c.text.count('\r'));
            QTest::keyClick(m.MessageMemo, Qt::Key_Escape);
        });
        Manager().ShowMessageBox("Titel", c.text);
        EXPECT_FALSE(Manager().isVisible());
        // The message item's title bar flag is off again once the box is gone.
        EXPECT_FALSE(Manager().MessageItem()->ShowTitleBar);
    }
}

TEST_F(EmbeddedDialogsTest, ProgressDialogFollowsProjectSaveAndLoadToTheFullBar) {
    QTemporaryDir dir;
    // Three elements of one type are created through the menu action, so the project has content
    // to save and load.
    QAction* create = MainForm->findChild<QAction*>("MenuItem_OVNumeric");
    for (int i = 0; i < 3; ++i)
        create->trigger();
    const int elements = TSheet::ElementCount();

    TFormLoadSave& progress = *FormLoadSave;
    struct Seen {
        int width;
        bool shown;
        QString title;
    };
    std::vector<Seen> seen;
    class Watch : public QObject {
    public:
        std::function<void()> resized;
        // Reports every resize of the bar and lets the event pass on.
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() == QEvent::Resize) resized();
            return false;
        }
    } watch;
    // Each change of the filled part's width.
    int width = progress.ImageProgress->width();
    watch.resized = [&] {
        // Only changes of width are recorded, together with whether the progress dialog was shown
        // and its title at that moment.
        if (progress.ImageProgress->width() == width) return;
        width = progress.ImageProgress->width();
        seen.push_back({width, Shown(*progress.Item), Manager().TitleLabel->text()});
    };
    progress.ImageProgress->installEventFilter(&watch);

    // Each run must start at the given width, end full at 480, never shrink, and stay shown with
    // the title. After the call returns, the full bar holds the dialog open, and it must then
    // close by itself within 5 seconds.
    const auto check = [&seen, &progress](const char* title, int first) {
        ASSERT_FALSE(seen.empty());
        EXPECT_EQ(seen.front().width, first);
        EXPECT_EQ(seen.back().width, 480) << "100 % at the end";
        for (std::size_t i = 0; i < seen.size(); ++i) {
            EXPECT_TRUE(seen[i].shown) << i;
            EXPECT_EQ(seen[i].title, QString::fromUtf8(title));
            if (i > 0) {
                EXPECT_GE(seen[i].width, seen[i - 1].width) << i;
            }
        }
        // The full bar stays a moment after the call has returned, and then goes by itself.
        EXPECT_TRUE(progress.Holding());
        EXPECT_TRUE(Manager().isVisible());
        EXPECT_TRUE(testsupport::WaitFor([] { return !Manager().isVisible(); }, 5000));
    };

    TFileLoad::ProjectFile = dir.filePath("p.visu").toStdString();
    bool ok = false;
    TFileLoad::SaveProject(ok);
    ASSERT_TRUE(ok);
    // One step more than ports and elements; the first at 100 / steps + 1 %.
    check("Speichert Datei", 484 * (100 / (PortList.Count() + elements + 1) + 1) / 100 - 4);

    seen.clear();
    TFileHandling::New();
    ASSERT_EQ(TSheet::ElementCount(), 0);
    TFileLoad::ProjectFile = dir.filePath("p.visu").toStdString();
    TFileLoad::LoadProject(ok);
    ASSERT_TRUE(ok);
    // Loading starts at 5 %: 484 * 5 / 100 - 4 = 20.
    check("Lädt Datei", 484 * 5 / 100 - 4);
    EXPECT_EQ(TSheet::ElementCount(), elements);

    progress.ImageProgress->removeEventFilter(&watch);
    // Removes the created elements one by one, so later tests start with an empty sheet.
    while (CurrentSheet->Elements().Count() > 0)
        delete CurrentSheet->Elements()[0];
    TFileLoad::ProjectFile.clear();
}

TEST_F(EmbeddedDialogsTest, ProgressStepsReachButNeverPassTheFullBar) {
    TFormLoadSave& progress = *FormLoadSave;
    const struct {
        int total;
        std::vector<int> percents;
    } cases[] = {
        {3, {34, 67, 100, 100}},
        {0, {100, 100}},
        {200, {1, 2, 2, 3}},
    };
    for (const auto& c : cases) {
        progress.Start(c.total);
        std::vector<int> percents{progress.Percent()};
        while (percents.size() < c.percents.size()) {
            progress.Step();
            percents.push_back(progress.Percent());
        }
        EXPECT_EQ(percents, c.percents) << c.total;
    }
    // Values are clamped: 150 gives the full 480 px, -5 and 0 give 0, and 50 gives 484 * 50 / 100
    // - 4 = 238.
    for (const auto& [p, width] : {std::pair{150, 480}, {-5, 0}, {0, 0}, {50, 238}}) {
        progress.SetPercent(p);
        EXPECT_EQ(progress.ImageProgress->width(), width) << p;
    }
}

TEST_F(EmbeddedDialogsTest, ProjectMessagesAreEmbeddedMessageBoxesNamingTheReasonAndTheFolderAtFault) {
    QTemporaryDir dir;
    // The folder does not exist, so the save cannot create the file, and the error names that
    // folder.
    TFileLoad::ProjectFile = dir.filePath("missing/p.visu").toStdString();
    QString text;
    DuringDialog during([&] {
        EXPECT_EQ(Manager().CurrentItem(), Manager().MessageItem());
        EXPECT_FALSE(FormLoadSave->isVisible()) << "no progress for a file that cannot be created";
        // Project messages carry the main window's title.
        EXPECT_EQ(Manager().TitleLabel->text(), MainForm->windowTitle());
        text = Manager().MessageMemo->toPlainText();
        Click(Manager().OKButton);
    });
    TFileHandling::Save();
    // The message gives the save error, then the missing folder and the system's reason.
    EXPECT_EQ(text, QString::fromUtf8("Fehler beim Speichern: Datei kann nicht geöffnet werden.\nOrdner ") +
                        dir.filePath("missing") +
                        QString::fromUtf8(": Datei oder Verzeichnis nicht gefunden"));
    TFileLoad::ProjectFile.clear();
}

TEST_F(EmbeddedDialogsTest, NetworkSecurityNoticeShowsItsWarning) {
    DuringDialog during([] {
        EXPECT_TRUE(Shown(*DlgWebvisuWarning->Item));
        EXPECT_EQ(Manager().TitleLabel->text(), "Netzwerksicherheit");
        EXPECT_FALSE(Manager().CancelButton->isVisible());
        EXPECT_EQ(DlgWebvisuWarning->Label1->text(), "ACHTUNG:");
        const QString memo = DlgWebvisuWarning->Memo1->toPlainText();
        EXPECT_TRUE(
            memo.startsWith(QString::fromUtf8("Die Orvelan-Webvisualisierung ist nur zur Verwendung")));
        // Only the start and end of the memo are checked, so the text in between can change.
        EXPECT_TRUE(memo.endsWith(QString::fromUtf8("\n\nDie Datenübertragung erfolgt unverschlüsselt.")));
        Click(Manager().OKButton);
    });
    // The warning has only OK, and OK returns true.
    EXPECT_TRUE(DlgWebvisuWarning->Item->ShowModal());
}

} // namespace
