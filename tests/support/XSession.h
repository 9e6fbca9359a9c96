#pragma once

#include <QString>
#include <QStringList>
#include <sys/types.h>

#include <string>

namespace testsupport {

// An X server of the test program's own (Xvfb on a free display) and, when asked for, a system
// tray on it (trayer) or a window manager (openbox). They end with the session, and with the test
// program should it die.
class TXSession {
public:
    TXSession() = default;
    ~TXSession();
    TXSession(const TXSession&) = delete;
    TXSession& operator=(const TXSession&) = delete;

    // Starts the server and points DISPLAY at it; false with the reason when it does not start.
    bool StartServer(std::string& error);
    bool StartTrayHost(std::string& error);
    // Returns once the window manager has taken the screen.
    bool StartWindowManager(std::string& error);

private:
    pid_t server = -1;
    pid_t trayHost = -1;
    pid_t windowManager = -1;
};

// Whether this run has a tray host: the environment's ORVELAN_TRAY_HOST is not "none".
bool TrayHostWanted();

// Runs one of the X tools (xdotool, xwininfo, xprop) and returns what it printed; ok tells
// whether it ran and ended with 0.
QString RunTool(const QString& program, const QStringList& args, bool* ok = nullptr);

} // namespace testsupport
