#pragma once

#include "tests/support/ChildProcess.h"

#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <chrono>
#include <csignal>

// The program started as a user starts it, in a process of its own, for the benchmarks that
// measure it from outside: its start, its close and its memory.
namespace bench {

// The program's peak resident memory so far, in MB; 0 when it is gone.
inline double PeakMegabytes(qint64 pid) {
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:")) return line.mid(6).trimmed().split(' ').front().toDouble() / 1024;
    return 0;
}

// "big.png" in the folder: 8000 x 8000 pixels, small on disk, as the picture benchmarks name it;
// written once.
inline void WriteLargePicture(const QTemporaryDir& folder) {
    const QString path = folder.filePath("big.png");
    if (QFile::exists(path)) return;
    QImage picture(8000, 8000, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    picture.save(path, "PNG");
}

// The program (this build's, or the one given) in the folder given, offscreen and without sound,
// with its settings there; killed when it is still running at the end, and ending with the
// benchmark however that ends.
class ProgramProcess {
public:
    ProgramProcess(const QTemporaryDir& folder, const QStringList& arguments,
                   const QString& program = QStringLiteral(ORVELAN_BINARY_DIR "/orvelan")) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("HOME", folder.path());
        env.insert("XDG_CONFIG_HOME", folder.filePath("config"));
        env.insert("PULSE_SERVER", "unix:" + folder.filePath("no-sound-server"));
        process.setProcessEnvironment(env);
        process.setWorkingDirectory(folder.path());
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        testsupport::EndWithTest(process);
        process.start(program, arguments);
        process.waitForStarted(5000);
    }
    ~ProgramProcess() { testsupport::StopProcess(process); }
    ProgramProcess(const ProgramProcess&) = delete;
    ProgramProcess& operator=(const ProgramProcess&) = delete;

    double PeakMegabytes() const { return bench::PeakMegabytes(process.processId()); }
    // Seconds from SIGTERM to the program's end; a negative number when it did not end in 30 s.
    double Close() {
        const auto start = std::chrono::steady_clock::now();
        ::kill(pid_t(process.processId()), SIGTERM);
        if (!process.waitForFinished(30000)) return -1;
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }

    QProcess process;
};

} // namespace bench
