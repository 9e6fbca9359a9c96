/*
 * Checks that the main window keeps its window-manager state and on-screen geometry while an
 * embedded dialog box is open and after it is answered. The fixture resets the window to normal
 * after each test, and Now reads the state atoms and geometry the window manager reports, once it
 * has caught up. The test walks every pair of window state and box: it enters the state, waits for
 * the window manager to report it, and compares the geometry seen inside the dialog handler and
 * after it with the geometry taken before.
 */
#include "instruments/uOVLED.h"
#include "persistence/uFileHandling.h"
#include "tests/desktop/DesktopTools.h"
#include "tests/workspace/DialogTestTools.h"
#include "tests/workspace/MainWindowFixture.h"
#include "workspace/uWindowModes.h"

#include <QPushButton>
#include <functional>

namespace {

using desktoptest::ScreenGeometry;
using desktoptest::WindowManagerCaughtUp;
using desktoptest::WmState;
using mwtest::DialogButton;
using mwtest::DuringDialog;

// The main window under a window manager.
class WindowStateTest : public mwtest::MainWindowTest {
protected:
    // Leaves full screen and maximised first, so the next test starts from a normal window
    // whatever state this one left.
    void TearDown() override {
        FullScreenOff();
        MainForm->showNormal();
        TFileHandling::New();
        MainWindowTest::TearDown();
    }
};

// The window as the window manager has it, once it has caught up.
struct Seen {
    QString state;
    QRect geometry;
    // The defaulted comparison needs both the state string and the rectangle to match, so a move
    // with an unchanged state still fails.
    bool operator==(const Seen&) const = default;
};
// Lets gtest print a Seen when an EXPECT_EQ on two of them fails, as the state in brackets
// followed by x,y and width x height.
std::ostream& operator<<(std::ostream& out, const Seen& s) {
    const QRect& g = s.geometry;
    return out << "[" << s.state.toStdString() << "] " << g.x() << "," << g.y() << " " << g.width() << "x"
               << g.height();
}
Seen Now() {
    // A lagging window manager only records a failure here; the state and geometry are still read
    // and returned.
    EXPECT_TRUE(WindowManagerCaughtUp());
    return {WmState(MainForm->winId()), ScreenGeometry(MainForm->winId())};
}

// Maximised, full screen or normal, the window keeps its state and its place while an embedded
// box is open and after it: the window manager sees no change of the window's size limits.
TEST_F(WindowStateTest, EveryEmbeddedBoxKeepsTheWindowsStateAndPlace) {
    // Each state carries the atom that proves it; normal has none and is checked by the absence of
    // the maximised and full-screen atoms.
    const struct {
        const char* name;
        std::function<void()> enter;
        const char* atom;
    } states[] = {
        {"maximised", [] { MainForm->showMaximized(); }, "_NET_WM_STATE_MAXIMIZED_HORZ"},
        {"full screen", [] { FullScreenOn(); }, "_NET_WM_STATE_FULLSCREEN"},
        {"normal", [] { MainForm->move(40, 60); }, nullptr},
    };
    // answer is the text of the button the dialog handler clicks to close the box again.
    const struct {
        const char* name;
        std::function<void()> open;
        const char* answer;
    } boxes[] = {
        {"the settings dialog", [] { MainForm->MenuItem_SettingsClick(); }, "Abbrechen"},
        {"the question of the close",
         [] {
             // An LED is created first, so the sheet is not empty when the window is closed.
             TOVLED::ElemCreate();
             MainForm->close();
         },
         "Abbrechen"},
        {"New",
         [] {
             TOVLED::ElemCreate();
             Click(MainForm->IconButtonNeu);
         },
         "Verwerfen"},
    };
    for (const auto& state : states) {
        SCOPED_TRACE(state.name);
        state.enter();
        // The window manager applies a state change later than the call that asks for it, so the
        // baseline is taken only after the atom shows.
        ASSERT_TRUE(testsupport::WaitFor([&] {
            const QString now = WmState(MainForm->winId());
            return state.atom ? now.contains(state.atom)
                              : !now.contains("MAXIMIZED") && !now.contains("FULLSCREEN");
        }));
        const Seen before = Now();
        for (const auto& box : boxes) {
            SCOPED_TRACE(box.name);
            Seen during;
            // The handler runs while the box is open; it records the window as seen at that moment
            // and then clicks the chosen button, if one with that text exists.
            DuringDialog answer([&] {
                during = Now();
                if (QPushButton* b = DialogButton(QString::fromUtf8(box.answer))) b->click();
            });
            box.open();
            // A box that changes the window's size limits would show here as a changed state or
            // geometry while it is open.
            EXPECT_EQ(during, before);
            EXPECT_EQ(Now(), before);
            EXPECT_TRUE(MainForm->isVisible());
        }
        // Back to a normal window, so the next state is entered from the same start.
        FullScreenOff();
        MainForm->showNormal();
    }
}

} // namespace
