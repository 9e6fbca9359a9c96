#pragma once

#include "tests/support/TestWait.h"
#include "tests/support/XSession.h"

#include <QRect>
#include <QString>
#include <QWidget>

namespace desktoptest {

using testsupport::RunTool;

// The window manager has handled every request made before: it takes a change of the number of
// desktops, asked for now, and shows it on the root window.
inline bool WindowManagerCaughtUp() {
    const auto desktops = [] {
        return RunTool("xprop", {"-root", "_NET_NUMBER_OF_DESKTOPS"}).section('=', 1).trimmed().toInt();
    };
    const int wanted = desktops() == 2 ? 3 : 2;
    RunTool("xdotool", {"set_num_desktops", QString::number(wanted)});
    return testsupport::WaitFor([&] { return desktops() == wanted; });
}

// The window's _NET_WM_STATE as the window manager keeps it: the atoms, or an empty text.
inline QString WmState(WId window) {
    const QString text = RunTool("xprop", {"-id", QString::number(window), "_NET_WM_STATE"});
    return text.contains('=') ? text.section('=', 1).trimmed() : QString();
}

// The window's place and size on the screen as the X server has them.
inline QRect ScreenGeometry(WId window) {
    const QString info = RunTool("xwininfo", {"-id", QString::number(window)});
    const auto field = [&](const char* name) {
        return info.section(name, 1).section('\n', 0, 0).trimmed().toInt();
    };
    return {field("Absolute upper-left X:"), field("Absolute upper-left Y:"), field("Width:"),
            field("Height:")};
}

} // namespace desktoptest
