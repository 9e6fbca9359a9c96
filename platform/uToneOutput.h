#pragma once

#include <memory>

// The PC's tone output: one continuous tone of a frequency at a time. Open keeps the device
// running (while connected) so that Start and Stop only gate the tone. Without an audio device
// everything stays silent; nothing fails. Main thread only.
class TToneOutput {
public:
    virtual ~TToneOutput() = default;
    virtual void Open() {}
    virtual void Close() {}
    // Sounds the frequency (Hz), or switches a sounding tone to it.
    virtual void Start(int frequency) = 0;
    virtual void Stop() = 0;
};

// The tone generated into the default audio output of Qt Multimedia.
std::unique_ptr<TToneOutput> CreateAudioToneOutput();
