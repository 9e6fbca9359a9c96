#include "tests/instruments/SheetFixture.h"

#include "instruments/uOVBeep.h"
#include "instruments/uSoundManager.h"

#include "platform/uToneOutput.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/Prerequisite.h"

#include <QAudioDevice>
#include <QMediaDevices>
#include <QProcess>
#include <QStandardPaths>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace {

using insttest::SheetTest;

constexpr int Rate = 48000;
constexpr const char* SinkName = "orvelan_test";

// A PulseAudio daemon of the test's own with one null sink, reached through a socket in a
// temporary folder; its monitor is recorded with parec. The program's audio goes there. Both end
// with the test, however it ends.
class NullSinkDaemon {
public:
    NullSinkDaemon() {
        testsupport::EndWithTest(daemon);
        testsupport::EndWithTest(recorder);
    }
    ~NullSinkDaemon() {
        testsupport::StopProcess(recorder);
        daemon.terminate();
        if (!daemon.waitForFinished(3000)) testsupport::StopProcess(daemon);
        qunsetenv("PULSE_SERVER");
    }

    // Empty when it runs; else why not.
    QString Start() {
        const QString pulseaudio = QStandardPaths::findExecutable("pulseaudio");
        const QString parec = QStandardPaths::findExecutable("parec");
        if (pulseaudio.isEmpty() || parec.isEmpty())
            return "pulseaudio or parec is not installed (Debian packages pulseaudio, pulseaudio-utils)";
        const QString socket = home.filePath("native");
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"HOME", "XDG_RUNTIME_DIR", "XDG_CONFIG_HOME"})
            env.insert(name, home.path());
        env.insert("PULSE_RUNTIME_PATH", home.filePath("runtime"));
        env.remove("PULSE_SERVER");
        daemon.setProcessEnvironment(env);
        daemon.setProcessChannelMode(QProcess::MergedChannels);
        daemon.start(pulseaudio,
                     {"--daemonize=no", "--exit-idle-time=-1", "-n", "--use-pid-file=no", "--disable-shm=yes",
                      "--log-target=stderr",
                      QString("--load=module-null-sink sink_name=%1 rate=%2").arg(SinkName).arg(Rate),
                      "--load=module-native-protocol-unix auth-anonymous=1 socket=" + socket});
        if (!daemon.waitForStarted(5000)) return "pulseaudio did not start: " + daemon.errorString();
        server = "unix:" + socket;
        if (!testsupport::WaitFor(
                [&] { return QFile::exists(socket) || daemon.state() != QProcess::Running; }, 10000) ||
            daemon.state() != QProcess::Running)
            return "pulseaudio did not open its socket: " + QString::fromLocal8Bit(daemon.readAll());
        recorder.start(parec,
                       {"--server=" + server, "--device=" + QString(SinkName) + ".monitor", "--format=s16le",
                        "--rate=" + QString::number(Rate), "--channels=1", "--raw", "--latency-msec=20"});
        if (!recorder.waitForStarted(5000)) return "parec did not start";
        qputenv("PULSE_SERVER", server.toUtf8());
        return {};
    }

    // The samples recorded since the last call.
    std::vector<std::int16_t> Take() {
        const QByteArray bytes = recorder.readAllStandardOutput();
        pending.append(bytes);
        std::vector<std::int16_t> samples(std::size_t(pending.size()) / 2);
        if (!samples.empty()) std::memcpy(samples.data(), pending.constData(), samples.size() * 2);
        pending.remove(0, qsizetype(samples.size() * 2));
        return samples;
    }

    QTemporaryDir home;
    QProcess daemon;
    QProcess recorder;
    QString server;
    QByteArray pending;
};

// The loud part of a recording: from the first to the last sample above the threshold.
std::vector<std::int16_t> Loud(const std::vector<std::int16_t>& samples, int threshold) {
    auto first =
        std::find_if(samples.begin(), samples.end(), [&](std::int16_t s) { return std::abs(s) > threshold; });
    auto last = std::find_if(samples.rbegin(), samples.rend(),
                             [&](std::int16_t s) { return std::abs(s) > threshold; });
    if (first == samples.end()) return {};
    return std::vector<std::int16_t>(first, last.base());
}

// The frequency in Hz from the spacing of the rising zero crossings. Spacings far from the
// usual one (a dropout of a loaded machine) are left out.
double Frequency(const std::vector<std::int16_t>& samples) {
    std::vector<int> spacings;
    int previous = -1;
    for (std::size_t i = 1; i < samples.size(); ++i)
        if (samples[i - 1] < 0 && samples[i] >= 0) {
            if (previous >= 0) spacings.push_back(int(i) - previous);
            previous = int(i);
        }
    if (spacings.empty()) return 0;
    std::vector<int> sorted = spacings;
    std::nth_element(sorted.begin(), sorted.begin() + long(sorted.size() / 2), sorted.end());
    const double usual = sorted[sorted.size() / 2];
    double sum = 0;
    int count = 0;
    for (int s : spacings)
        if (std::abs(s - usual) <= usual / 10) {
            sum += s;
            ++count;
        }
    return count * double(Rate) / sum;
}

// The beeper through Qt Multimedia into a PulseAudio null sink: the tone is recorded and its
// frequency measured, and switching off makes it silent.
TEST_F(SheetTest, BeeperSoundsItsFrequencyOnTheAudioOutput) {
    NullSinkDaemon pulse;
    if (const QString why = pulse.Start(); !why.isEmpty()) PREREQUISITE_MISSING() << why.toStdString();
    ASSERT_TRUE(testsupport::WaitFor([] { return !QMediaDevices::defaultAudioOutput().isNull(); }, 5000))
        << "Qt Multimedia sees no output of the test's PulseAudio daemon";
    TSoundManager::Instance().SetToneOutput(nullptr);

    TOVBeep* beeper = TOVBeep::ElemCreate();
    beeper->SetSource("#1");
    beeper->SetFrequency(1000);
    Connect();
    pulse.Take();
    Parse("#1F1;");
    std::vector<std::int16_t> tone;
    ASSERT_TRUE(testsupport::WaitFor(
        [&] {
            const std::vector<std::int16_t> more = pulse.Take();
            tone.insert(tone.end(), more.begin(), more.end());
            return Loud(tone, 3000).size() >= std::size_t(Rate / 2);
        },
        10000))
        << "no tone recorded";
    const std::vector<std::int16_t> loud = Loud(tone, 3000);
    EXPECT_NEAR(Frequency(loud), 1000, 5);
    const auto peak = *std::max_element(loud.begin(), loud.end());
    EXPECT_GT(peak, 6000);

    Parse("#1F0;");
    QCoreApplication::processEvents();
    pulse.Take();
    std::vector<std::int16_t> after;
    ASSERT_TRUE(testsupport::WaitFor(
        [&] {
            const std::vector<std::int16_t> more = pulse.Take();
            after.insert(after.end(), more.begin(), more.end());
            return after.size() >= std::size_t(Rate / 2);
        },
        10000));
    // What was still on its way when the tone stopped fades; the rest is silence.
    const std::vector<std::int16_t> tail(after.end() - Rate / 4, after.end());
    EXPECT_TRUE(Loud(tail, 100).empty()) << "still sounding after off";
    terminal->Disconnect();
}

} // namespace
