#include "tests/desktop/DesktopTools.h"
#include "tests/support/ProgramProcess.h"
#include "tests/workspace/DialogTestTools.h"

#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <gtest/gtest.h>

#include <csignal>

namespace {

using desktoptest::RunTool;
using mwtest::BehindDialog;
using mwtest::OnTheRibbonLine;
using mwtest::RibbonLine;
using testsupport::TProgram;
using testsupport::WaitFor;

// One LED at 20, 20 of the first sheet, which lies 121 pixels down in the window.
const std::string Project = "OVSHEET\r\nname \"Blatt 1\"\r\nOVLED\r\nsource \"#1\"\r\nposition x=20 y=20\r\n";
constexpr QPoint OnTheLed(30, 151);

void Xdotool(const QStringList& args) {
    bool ok = false;
    RunTool("xdotool", args, &ok);
    ASSERT_TRUE(ok) << "xdotool " << args.join(' ').toStdString();
}

// The program's window, once it is on the screen; 0 when it does not come.
WId ProgramWindow() {
    WId window = 0;
    WaitFor(
        [&] {
            const QString found =
                RunTool("xdotool", {"search", "--onlyvisible", "--name", "^plant - Orvelan$"});
            window = found.section('\n', 0, 0).toULong();
            return window != 0;
        },
        testsupport::ScaledMs(15000));
    return window;
}

// 0 once the window is gone.
QRgb PixelOf(WId window, QPoint at) {
    const QImage pixel = QGuiApplication::primaryScreen()->grabWindow(window, at.x(), at.y(), 1, 1).toImage();
    return pixel.isNull() ? 0 : pixel.pixel(0, 0);
}

bool Viewable(WId window) {
    return RunTool("xwininfo", {"-id", QString::number(window)}).contains("IsViewable");
}

// The window's close asks about the unsaved change; a signal then ends the program within about
// 2 s, whatever the question would have answered. Closing again while it asks leaves the window
// and its question on the screen.
TEST(ProgramClose, ASignalWhileTheCloseAsksEndsTheProgramPromptly) {
    const struct {
        const char* what;
        int signal;
        bool closeAgain;
    } cases[] = {
        {"SIGTERM", SIGTERM, false},
        {"SIGINT", SIGINT, false},
        {"closed again, then SIGTERM", SIGTERM, true},
    };
    const QRgb dimmed = BehindDialog(RibbonLine);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TProgram program(Project, {.options = {}, .platform = "xcb"});
        const WId window = ProgramWindow();
        ASSERT_NE(window, 0u) << "the window did not show";
        const QString id = QString::number(window);
        Xdotool({"windowactivate", "--sync", id});
        ASSERT_TRUE(WaitFor([&] { return PixelOf(window, OnTheRibbonLine) == RibbonLine; }))
            << "still loading";

        // The change: the LED selected and moved by a key; then the window's close box.
        Xdotool({"mousemove", "--window", id, QString::number(OnTheLed.x()), QString::number(OnTheLed.y()),
                 "click", "1"});
        Xdotool({"key", "Right"});
        Xdotool({"key", "alt+F4"});
        ASSERT_TRUE(WaitFor([&] { return PixelOf(window, OnTheRibbonLine) == dimmed; })) << "no question";
        if (c.closeAgain) {
            Xdotool({"key", "alt+F4"});
            EXPECT_FALSE(WaitFor([&] { return !Viewable(window); }, 1000)) << "the window went";
            EXPECT_EQ(PixelOf(window, OnTheRibbonLine), dimmed) << "the question went";
        }
        EXPECT_TRUE(program.EndsOn(c.signal, testsupport::ScaledMs(2000))) << "the program did not end";
    }
}

} // namespace
