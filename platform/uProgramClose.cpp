/*
 * Keeps one file-scope flag: Begin sets it, End clears it, and ProgramClosing reads it.
 */
#include "platform/uProgramClose.h"

namespace {

bool closing = false;

} // namespace

void BeginProgramClose() {
    closing = true;
}

bool ProgramClosing() {
    return closing;
}

void EndProgramClose() {
    closing = false;
}
