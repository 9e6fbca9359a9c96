#pragma once

#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

#include <string>

namespace testsupport {

// True once the process catches the signal (its handler is installed).
bool CatchesSignal(qint64 pid, int signal);

struct TProgramSetup {
    QStringList options = {"-runmode", "-connect"};
    // "offscreen", or "xcb" on the test's DISPLAY.
    QString platform = QStringLiteral("offscreen");
    // False: a folder named like the settings file lies in its place, so it cannot be written.
    bool settingsWritable = true;
    // A command line that starts the program, given as its last arguments with the project and
    // the options; empty for none.
    QStringList launcher = {};
    // The built program to start: the program itself, or its probe (tests/probe).
    QString program = QStringLiteral("orvelan");
    // False: the program starts without a project, with the options alone.
    bool withProject = true;
    // Set in the program's environment beyond the test's own: NAME=value each.
    QStringList environment = {};
    // True: what the program prints stays in process for the test to read, else it goes to the
    // test's output.
    bool readOutput = false;
};

// The built program started as a user starts it: a project file as the first argument, then the
// options. It runs from a link in a home folder of its own, where its settings file and its output
// lie (the output is shown when the test failed); it is killed should it still run at the end, and
// ends with the test however the test ends.
class TProgram {
public:
    explicit TProgram(const std::string& projectText, const TProgramSetup& setup = {});
    ~TProgram();
    TProgram(const TProgram&) = delete;
    TProgram& operator=(const TProgram&) = delete;

    // True once the program catches the signal (its handler is installed).
    bool Catches(int signal) const;
    // Sends the signal; true when the program then ended normally with exit code 0 within the time.
    bool EndsOn(int signal, int timeoutMs);

    QTemporaryDir home;
    QProcess process;
};

} // namespace testsupport
