#pragma once

// The application of a target that makes widgets, offscreen.

#include <QApplication>

#include <string>

namespace fuzzcheck {

// Made once, named as the target; it lives until the process ends, as the fuzzer's own state.
inline void StartApplication(const char* target) {
    if (QApplication::instance()) return;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static std::string name = target;
    static int argc = 1;
    static char* argv[] = {name.data(), nullptr};
    new QApplication(argc, argv);
}

} // namespace fuzzcheck
