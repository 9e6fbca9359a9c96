#pragma once

#include <functional>

// Runs onSignal on the main thread when the process receives SIGTERM, SIGINT or SIGHUP, so
// that a request to end the program takes the same path as closing its window. Call once,
// from the main thread, with a Qt application in existence.
void InstallCloseOnSignals(std::function<void()> onSignal);
