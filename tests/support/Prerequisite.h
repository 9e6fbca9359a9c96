#pragma once

#include <QtGlobal>
#include <gtest/gtest.h>

namespace testsupport {

// Whether every prerequisite the project's scripts install, or its CI machine has, must be there
// (root, loop devices, system settings, seccomp, locales, PulseAudio, Chromium...): .ci/run says
// so with ORVELAN_ALL_PREREQUISITES=1. A developer's machine may lack some.
inline bool AllPrerequisitesRequired() {
    return qEnvironmentVariableIntValue("ORVELAN_ALL_PREREQUISITES") == 1;
}

inline ::testing::TestPartResult::Type MissingPrerequisiteResult() {
    return AllPrerequisitesRequired() ? ::testing::TestPartResult::kFatalFailure
                                      : ::testing::TestPartResult::kSkip;
}

} // namespace testsupport

// Leaves the test for want of something the machine lacks, with the reason streamed after it:
// skipped, or failed where every prerequisite must be there, so that a test cannot pass where it
// did not run.
#define PREREQUISITE_MISSING()                                                                               \
    return GTEST_MESSAGE_("Missing prerequisite", ::testsupport::MissingPrerequisiteResult())
