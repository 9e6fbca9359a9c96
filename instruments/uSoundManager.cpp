/*
 * One shared tone output for all beepers, reached through a lazily built singleton. The stack
 * holds the sounding beepers, and the tone follows whichever is on top. Open and Close are
 * counted, so the device is opened by the first Open and closed by the matching last Close.
 */
#include "instruments/uSoundManager.h"

#include "instruments/uOVBeep.h"
#include "platform/uToneOutput.h"

#include <QtGlobal>
#include <algorithm>

TSoundManager::TSoundManager() = default;

TSoundManager& TSoundManager::Instance() {
    static TSoundManager manager;
    return manager;
}

TToneOutput& TSoundManager::Output() {
    // Created on first use. It is also recreated after SetToneOutput(nullptr) left no output.
    if (!output) output = CreateAudioToneOutput();
    return *output;
}

void TSoundManager::StartSound(TOVBeep* beeper) {
    const auto found = std::find(stack.begin(), stack.end(), beeper);
    if (found != stack.end()) {
        // A beeper twice on the stack would keep sounding after its stop.
        qWarning("Internal Error: TSoundManager.StartSound: Called twice.");
        // Erased here and pushed again below, so a repeated start moves the beeper to the top.
        stack.erase(found);
    }
    Output().Start(beeper->GetFrequency());
    stack.push_back(beeper);
}

void TSoundManager::StopSound(TOVBeep* beeper) {
    const auto found = std::find(stack.begin(), stack.end(), beeper);
    if (found == stack.end()) return;
    // Only removing the top changes the tone. With stack A,B, stopping A leaves B sounding
    // untouched; stopping B then stops the output.
    const bool onTop = found + 1 == stack.end();
    stack.erase(found);
    if (!onTop) return;
    if (stack.empty())
        Output().Stop();
    else
        Output().Start(stack.back()->GetFrequency());
}

void TSoundManager::Open() {
    if (openCount++ == 0) Output().Open();
}

void TSoundManager::Close() {
    // A surplus Close is ignored, so the count never goes below zero.
    if (openCount == 0) return;
    if (--openCount == 0) Output().Close();
}

void TSoundManager::SetToneOutput(std::unique_ptr<TToneOutput> replacement) {
    // The old output is closed before it is replaced; the new one is opened only if a run holds
    // the manager open.
    if (output) output->Close();
    output = std::move(replacement);
    if (output && openCount > 0) output->Open();
}
