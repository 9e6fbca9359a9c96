#pragma once

#include "persistence/uFileChooser.h"

#include <string>

// Answers the open and save dialogs with the names set, or cancels with an empty one, and counts
// the asks.
class ScriptedChooser : public TFileChooser {
public:
    std::string ChooseOpen(const std::string&, const std::string&) override {
        ++opens;
        return openAnswer;
    }
    std::string ChooseSave(const std::string&, const std::string&) override {
        ++saves;
        return saveAnswer;
    }
    // The same answer for both dialogs.
    void Answer(const std::string& file) { openAnswer = saveAnswer = file; }
    int Asked() const { return opens + saves; }

    std::string openAnswer, saveAnswer;
    int opens = 0, saves = 0;
};
