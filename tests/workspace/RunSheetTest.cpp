#include "instruments/uSendAnim.h"
#include "tests/workspace/MainWindowFixture.h"

#include <QBackingStore>

namespace {

using mwtest::MainWindowTest;

std::vector<std::string> calls;

class RecordingProjectCommands : public TProjectCommandHooks {
public:
    void Open() override { calls.push_back("open"); }
    void Save() override { calls.push_back("save"); }
};

// Records every key it sees but the modifier keys themselves.
void Record(int key) {
    if (key != Qt::Key_Control) calls.push_back("hook " + std::to_string(key));
}

// Consumes the keys "A" and "S".
void ConsumingHook(int& key, Qt::KeyboardModifiers) {
    Record(key);
    if (key == Qt::Key_A || key == Qt::Key_S) key = 0;
}

void PassingHook(int& key, Qt::KeyboardModifiers) {
    Record(key);
}

TEST_F(MainWindowTest, RunSheetSeesKeysOfItsChildrenFirstAndSavesOrOpensUnlessTheHookTookThem) {
    RecordingProjectCommands commands;
    InstallProjectCommandHooks(&commands);
    auto* child = new QLineEdit(RunSheet);
    std::unique_ptr<QLineEdit> owner(child);
    child->show();

    RunSheet->KeyHook = PassingHook;
    calls.clear();
    QTest::keyClick(child, Qt::Key_S, Qt::ControlModifier);
    QTest::keyClick(child, Qt::Key_O, Qt::ControlModifier);
    QTest::keyClick(child, Qt::Key_S);
    EXPECT_EQ(calls, (std::vector<std::string>{"hook 83", "save", "hook 79", "open", "hook 83"}));
    QTest::keyClick(child, Qt::Key_A);
    EXPECT_EQ(child->text(), "sa") << "keys the hook passes reach the child";

    RunSheet->KeyHook = ConsumingHook;
    calls.clear();
    QTest::keyClick(child, Qt::Key_S, Qt::ControlModifier);
    QTest::keyClick(child, Qt::Key_O, Qt::ControlModifier);
    QTest::keyClick(child, Qt::Key_A);
    EXPECT_EQ(calls, (std::vector<std::string>{"hook 83", "hook 79", "open", "hook 65"}));
    EXPECT_EQ(child->text(), "sa") << "a consumed key never reaches the child";

    // A key the child passes up to its parents is seen once.
    calls.clear();
    QTest::keyClick(RunSheet, Qt::Key_O, Qt::ControlModifier);
    QTest::keyClick(child, Qt::Key_F5);
    EXPECT_EQ(calls, (std::vector<std::string>{"hook 79", "open", "hook " + std::to_string(Qt::Key_F5)}));

    // Keys outside the run sheet are not its business.
    calls.clear();
    QTest::keyClick(MainForm->EditSimulateSend, Qt::Key_S, Qt::ControlModifier);
    EXPECT_TRUE(calls.empty());
}

TEST_F(MainWindowTest, RunSheetDefersPaintingWhileAnUpdateIsOpen) {
    RunSheet->BeginUpdate();
    RunSheet->BeginUpdate();
    EXPECT_FALSE(RunSheet->updatesEnabled());
    RunSheet->EndUpdate();
    EXPECT_FALSE(RunSheet->updatesEnabled()) << "nested updates count";
    RunSheet->EndUpdate();
    EXPECT_TRUE(RunSheet->updatesEnabled());
    RunSheet->EndUpdate();
    EXPECT_TRUE(RunSheet->updatesEnabled()) << "an unmatched end changes nothing";
}

// What an update adds reaches the window's own picture once the update ends: the sheet repaints
// as one area, not left behind by its children.
TEST_F(MainWindowTest, InstrumentsAddedDuringAnUpdateAreOnScreenWhenItEnds) {
    PressModeTab(miRun);
    RunSheet->BeginUpdate();
    mwtest::TestDisplay* display = AddDisplay("#1");
    display->shown = 100;
    RunSheet->EndUpdate();
    const QPoint bar = display->mapTo(MainForm, QPoint(50, 20));
    EXPECT_TRUE(testsupport::WaitFor([&] {
        const auto* screen = dynamic_cast<QImage*>(MainForm->backingStore()->paintDevice());
        const qreal ratio = screen ? screen->devicePixelRatio() : 1;
        return screen && testsupport::PixelAt(*screen, int(bar.x() * ratio), int(bar.y() * ratio)) == clBlue;
    }));
}

TEST_F(MainWindowTest, SendAnimationMessagesReachOnlyInstrumentsOnTheShownSheet) {
    mwtest::TestDisplay* shown = AddDisplay("#1");
    SheetTabs->AddTab();
    SheetTabs->SelectTab(1);
    mwtest::TestDisplay* hidden = AddDisplay("#1");
    mwtest::TestDisplay* gone = AddDisplay("#1");
    SheetTabs->SelectTab(0);
    ASSERT_EQ(TSheet::IndexOfControl(hidden), 1);
    PressModeTab(miRun);

    QueueSendAnim(hidden, AnimSent);
    QueueSendAnim(gone, AnimSent);
    delete gone;
    QueueSendAnim(shown, AnimNotCompiled);
    // The bar starts 80 px from the right edge and moves 13 px a tick: 45 px from the edge it
    // stays under the bar for three ticks, so a slow build still sees it.
    const int barX = shown->width() - 45;
    ASSERT_TRUE(testsupport::WaitFor([&] { return Pixel(shown, barX, 2) == clRed; }));
    SheetTabs->SelectTab(1);
    EXPECT_NE(Pixel(hidden, barX, 2), clGreen) << "dropped while its sheet was not shown";
    EXPECT_TRUE(hidden->findChildren<TAnim*>().isEmpty());
}

} // namespace
