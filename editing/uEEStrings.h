#pragma once

#include "platform/uResourceStrings.h"

// Texts of the property panel's own controls.
namespace upropertyeditor {

extern const TResourceString seeback;
extern const TResourceString seeinput;
extern const TResourceString seeoutput;
extern const TResourceString seeshow;
extern const TResourceString seefilename;
extern const TResourceString seefileopentitle;
extern const TResourceString seepicfiletitle;
extern const TResourceString seebildformate;

} // namespace upropertyeditor
