#pragma once

#include "platform/uResourceStrings.h"

// Texts shared by the main window, its dialogs and the mode tab strip.
namespace ulangstrings {

extern const TResourceString stabrun;
extern const TResourceString stabedit;
extern const TResourceString stabcons;
extern const TResourceString stabterm;
extern const TResourceString stabinterf;
extern const TResourceString sok;
extern const TResourceString sabbrechen;
extern const TResourceString sschliessen;
extern const TResourceString sglobaleeinst;
extern const TResourceString shelp;
extern const TResourceString shelpcons;
extern const TResourceString shelpterm;
extern const TResourceString shelpinterf;

} // namespace ulangstrings
