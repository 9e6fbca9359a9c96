#pragma once

#include "persistence/uRecordFile.h"

#include <string>
#include <vector>

namespace testsupport {

// Answers the overwrite question and keeps the paths asked about.
class ScriptedConsent : public TOverwriteConsent {
public:
    ScriptedConsent() { InstallOverwriteConsent(this); }
    ~ScriptedConsent() override { InstallOverwriteConsent(nullptr); }
    bool Confirm(const std::string& path) override {
        asked.push_back(path);
        return answer;
    }
    bool answer = false;
    std::vector<std::string> asked;
};

} // namespace testsupport
