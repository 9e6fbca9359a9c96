#pragma once

#include "tests/support/ChildProcess.h"
#include "tests/support/LoopbackPeer.h"

#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <unistd.h>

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

// The benchmark's scratch folder, where the program it starts keeps its settings too.
inline QTemporaryDir& ProcessFolder() {
    static QTemporaryDir dir;
    return dir;
}

// The program's user and system time so far, in seconds.
inline double ProcessorSeconds(qint64 pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    // The fields after the command's closing parenthesis: state is field 3, utime 14, stime 15.
    const std::size_t close = text.rfind(')');
    if (close == std::string::npos) return 0;
    std::istringstream fields(text.substr(close + 2));
    std::string field;
    double ticks = 0;
    for (int n = 3; n <= 15 && fields >> field; ++n)
        if (n >= 14) ticks += std::stod(field);
    return ticks / double(sysconf(_SC_CLK_TCK));
}

// A benchmark's arguments "[--program=PATH] [seconds]": the program to run (this build's unless
// another build's is named, to compare with) and for how long.
struct RunOptions {
    QString program = QStringLiteral(ORVELAN_BINARY_DIR "/orvelan");
    int seconds;

    RunOptions(int argc, char** argv, int defaultSeconds) : seconds(defaultSeconds) {
        for (int i = 1; i < argc; ++i) {
            const std::string arg = argv[i];
            if (arg.starts_with("--program="))
                program = QString::fromStdString(arg.substr(10));
            else
                seconds = std::max(1, std::atoi(arg.c_str()));
        }
    }
};

// Connects the peer to the program's port once the program has opened it (a large project may
// take a while); false when it did not within two minutes.
inline bool ConnectToProgram(loopback::TPeer& peer, int port) {
    const auto start = std::chrono::steady_clock::now();
    while (!peer.Connect(port) && std::chrono::steady_clock::now() - start < std::chrono::seconds(120))
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    return peer.IsOpen();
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
