/*
 * Starts the built program in a temporary home of its own and stops it at the end. The constructor
 * writes the project text into that home and builds the environment from the test's own, adding
 * the platform, the home, a config folder and a PulseAudio server path in the home that this code
 * does not create. It then starts a hard link or copy of the program, either directly or behind a
 * launcher. The destructor stops the process and, if the test has failed, prints the output file
 * kept in the home.
 */
#include "tests/support/ProgramProcess.h"

#include "tests/support/ChildProcess.h"

#include <QDir>
#include <QFile>
#include <cstdio>
#include <fstream>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

namespace testsupport {

namespace {

// A hard link costs nothing; a copy serves where none can be made.
QString LinkProgram(const QDir& folder, const QString& program) {
    const QString built = QStringLiteral(ORVELAN_BINARY_DIR "/") + program;
    const QString linked = folder.filePath(program);
    if (::link(QFile::encodeName(built).constData(), QFile::encodeName(linked).constData()) != 0)
        QFile::copy(built, linked);
    return linked;
}

} // namespace

// Reads the SigCgt line of the kernel's status file: a hex mask where bit signal-1 is set for each
// caught signal, so SIGTERM (15) is bit 14, 0x4000. It is false when the file cannot be read or
// has no such line, for example once the process is gone.
bool CatchesSignal(qint64 pid, int signal) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("SigCgt:", 0) == 0)
            return (std::stoull(line.substr(7), nullptr, 16) >> (signal - 1)) & 1;
    return false;
}

TProgram::TProgram(const std::string& projectText, const TProgramSetup& setup) {
    const QDir folder(home.path());
    const QString project = folder.filePath("plant.visu");
    std::ofstream(project.toStdString(), std::ios::binary) << projectText;
    if (!setup.settingsWritable) folder.mkdir(QStringLiteral("orvelan.settings"));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", setup.platform);
    env.insert("HOME", home.path());
    env.insert("XDG_CONFIG_HOME", folder.filePath("config"));
    env.insert("PULSE_SERVER", "unix:" + folder.filePath("no-sound-server"));
    // Splits each entry at its first '=', so the value keeps any later ones: "A=b=c" sets A to
    // "b=c".
    for (const QString& entry : setup.environment)
        env.insert(entry.section('=', 0, 0), entry.section('=', 1));
    process.setProcessEnvironment(env);
    process.setWorkingDirectory(home.path());
    // Its output is kept beside it, and shown should the test fail; a test that reads what the
    // program prints gets its standard output.
    if (setup.readOutput) {
        process.setProcessChannelMode(QProcess::SeparateChannels);
        // Only standard error goes to the kept file here; standard output stays in process for the
        // test to read.
        process.setStandardErrorFile(folder.filePath("output"));
    } else {
        process.setProcessChannelMode(QProcess::MergedChannels);
        // Both channels go into one file, in the order the program wrote them.
        process.setStandardOutputFile(folder.filePath("output"));
    }
    EndWithTest(process);
    // The program runs from the link in its home, so its first argument is that link's path.
    QStringList arguments{LinkProgram(folder, setup.program)};
    if (setup.withProject) arguments << project;
    arguments << setup.options;
    // With a launcher, the launcher's first word is what gets executed, and the program and its
    // arguments follow the launcher's other words.
    if (setup.launcher.isEmpty())
        process.start(arguments.front(), arguments.mid(1));
    else
        process.start(setup.launcher.front(), setup.launcher.mid(1) + arguments);
}

TProgram::~TProgram() {
    StopProcess(process);
    // The output is printed only if the running test has already failed; a passing test prints
    // nothing.
    if (!::testing::Test::HasFailure()) return;
    QFile output(QDir(home.path()).filePath("output"));
    if (output.open(QIODevice::ReadOnly))
        std::fprintf(stderr, "The program's output:\n%s\n", output.readAll().constData());
}

bool TProgram::Catches(int signal) const {
    return CatchesSignal(process.processId(), signal);
}

// A program that dies from the signal itself ends with a crash exit status, so it counts as false
// here.
bool TProgram::EndsOn(int signal, int timeoutMs) {
    ::kill(pid_t(process.processId()), signal);
    return process.waitForFinished(timeoutMs) && process.exitStatus() == QProcess::NormalExit &&
           process.exitCode() == 0;
}

} // namespace testsupport
