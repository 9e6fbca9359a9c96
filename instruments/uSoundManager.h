#pragma once

#include <memory>
#include <vector>

class TOVBeep;
class TToneOutput;

// The one tone output shared by all beepers: it plays the frequency of the beeper that started
// last among those still sounding (a stack without a size limit). Main thread only.
class TSoundManager {
public:
    // The manager, made on first use.
    static TSoundManager& Instance();

    // Pushes the beeper and sounds its frequency.
    void StartSound(TOVBeep* beeper);
    // Takes the beeper off the stack; the tone follows the new top, or stops with the last one.
    void StopSound(TOVBeep* beeper);
    // Each start of a run opens the device; the last stop closes it.
    void Open();
    void Close();

    // The beepers in starting order, the sounding one last.
    const std::vector<TOVBeep*>& Stack() const { return stack; }

    // Replaces the audio output (tests); null puts the audio output back. Not while open.
    void SetToneOutput(std::unique_ptr<TToneOutput> output);

private:
    TSoundManager();
    TToneOutput& Output();

    std::vector<TOVBeep*> stack;
    std::unique_ptr<TToneOutput> output;
    int openCount = 0;
};
