#include "platform/uToneOutput.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QIODevice>
#include <QMediaDevices>
#include <QThread>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <future>
#include <numbers>

namespace {

constexpr int PreferredRate = 48000;
constexpr double Amplitude = 0.3;
// The gate opens and closes over a few milliseconds, so that a tone starts and ends without a click.
constexpr double RampSeconds = 0.004;
// Short enough that a start or stop is heard at once.
constexpr double BufferSeconds = 0.1;

// An endless stream of samples: a sine of the current frequency, gated. Read by the sink.
class TToneGenerator final : public QIODevice {
public:
    explicit TToneGenerator(const QAudioFormat& format) : format(format) {
        rampStep = 1.0 / std::max(1.0, RampSeconds * format.sampleRate());
    }

    void SetTone(int hz, bool on) {
        frequency.store(hz, std::memory_order_relaxed);
        gateOpen.store(on, std::memory_order_release);
    }

    bool isSequential() const override { return true; }
    qint64 bytesAvailable() const override { return 1 << 16; }

protected:
    qint64 readData(char* data, qint64 maxSize) override {
        const int channels = std::max(1, format.channelCount());
        const int bytesPerFrame = format.bytesPerSample() * channels;
        if (bytesPerFrame <= 0) return 0;
        const qint64 frames = maxSize / bytesPerFrame;
        const double step =
            2 * std::numbers::pi * frequency.load(std::memory_order_relaxed) / format.sampleRate();
        const double target = gateOpen.load(std::memory_order_acquire) ? 1.0 : 0.0;
        char* out = data;
        for (qint64 i = 0; i < frames; ++i) {
            gain = gain < target ? std::min(target, gain + rampStep) : std::max(target, gain - rampStep);
            const double sample = gain > 0 ? Amplitude * gain * std::sin(phase) : 0.0;
            phase += step;
            if (phase > 2 * std::numbers::pi) phase -= 2 * std::numbers::pi;
            for (int c = 0; c < channels; ++c)
                out = Put(out, sample);
        }
        return frames * bytesPerFrame;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    char* Put(char* out, double sample) const {
        switch (format.sampleFormat()) {
        case QAudioFormat::UInt8:
            *reinterpret_cast<std::uint8_t*>(out) = std::uint8_t(128 + std::lround(sample * 127));
            return out + 1;
        case QAudioFormat::Int32: {
            const auto v = std::int32_t(std::lround(sample * 2147483647.0));
            std::memcpy(out, &v, sizeof v);
            return out + sizeof v;
        }
        case QAudioFormat::Float: {
            const auto v = float(sample);
            std::memcpy(out, &v, sizeof v);
            return out + sizeof v;
        }
        default: {
            const auto v = std::int16_t(std::lround(sample * 32767));
            std::memcpy(out, &v, sizeof v);
            return out + sizeof v;
        }
        }
    }

    const QAudioFormat format;
    std::atomic<int> frequency{500};
    std::atomic<bool> gateOpen{false};
    double rampStep;
    double gain = 0;
    double phase = 0;
};

// Plays the generator's tone through a sink of its own thread, so that a busy main thread never
// starves the device (a starved device drops out audibly). The sink and the generator are made,
// used and freed in the thread; the generator's tone is switched through its atomics.
class TSinkThread final : public QThread {
public:
    TSinkThread(const QAudioDevice& device, const QAudioFormat& format, int frequency, bool sounding)
        : device(device), format(format), frequency(frequency), sounding(sounding) {
        setObjectName("tone output");
    }

    // Starts the thread and returns once the generator can be switched.
    TToneGenerator& Begin() {
        start();
        return *ready.get_future().get();
    }
    // Ends the thread once the sink has stopped.
    void End() {
        quit();
        wait();
        finished.get_future().wait();
    }

protected:
    void run() override {
        TToneGenerator generator(format);
        generator.open(QIODevice::ReadOnly);
        generator.SetTone(frequency, sounding);
        {
            QAudioSink sink(device, format);
            sink.setBufferSize(int(format.bytesForDuration(qint64(BufferSeconds * 1e6))));
            sink.start(&generator);
            ready.set_value(&generator);
            exec();
            sink.stop();
        }
        finished.set_value();
    }

private:
    const QAudioDevice device;
    const QAudioFormat format;
    const int frequency;
    const bool sounding;
    // Standard promises rather than Qt's signalling: a thread checker sees the hand-over.
    std::promise<TToneGenerator*> ready;
    std::promise<void> finished;
};

class TAudioToneOutput final : public TToneOutput {
public:
    ~TAudioToneOutput() override { Close(); }

    void Open() override {
        if (thread) return;
        const QAudioDevice device = QMediaDevices::defaultAudioOutput();
        if (device.isNull()) return;
        QAudioFormat format;
        format.setSampleRate(PreferredRate);
        format.setChannelCount(1);
        format.setSampleFormat(QAudioFormat::Int16);
        if (!device.isFormatSupported(format)) format = device.preferredFormat();
        if (!format.isValid()) return;
        thread = std::make_unique<TSinkThread>(device, format, frequency, sounding);
        generator = &thread->Begin();
    }

    void Close() override {
        if (!thread) return;
        generator = nullptr;
        thread->End();
        thread.reset();
    }

    void Start(int hz) override {
        frequency = hz;
        sounding = true;
        if (generator) generator->SetTone(hz, true);
    }

    void Stop() override {
        sounding = false;
        if (generator) generator->SetTone(frequency, false);
    }

private:
    std::unique_ptr<TSinkThread> thread;
    TToneGenerator* generator = nullptr; // lives in the thread while it runs
    int frequency = 500;
    bool sounding = false;
};

} // namespace

std::unique_ptr<TToneOutput> CreateAudioToneOutput() {
    return std::make_unique<TAudioToneOutput>();
}
