/*
 * Keeps the installed progress sink, falling back for null to the neutral one, which shows
 * nothing.
 */
#include "persistence/uProgressSink.h"

namespace {

TProgressSink neutralSink;
TProgressSink* installedSink = &neutralSink;

} // namespace

void InstallProgressSink(TProgressSink* sink) {
    installedSink = sink ? sink : &neutralSink;
}

TProgressSink& ProgressSink() {
    return *installedSink;
}
