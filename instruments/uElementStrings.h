/*
 * Declares the shared captions as extern const, so each one has a single definition in
 * uElementStrings.cpp. The names match the key suffixes used there.
 */
#pragma once

#include "platform/uResourceStrings.h"

// Captions that the property pages of every instrument kind share.
namespace uovelementbasis {

// Every declaration below needs a matching definition in uElementStrings.cpp, or linking fails.
extern const TResourceString sovname;
extern const TResourceString sovnameout;
extern const TResourceString sovshow;
extern const TResourceString sovunit;
extern const TResourceString sovin;
extern const TResourceString sovout;
extern const TResourceString sovinout;
extern const TResourceString sovmodus;
extern const TResourceString sovorient;
extern const TResourceString sovhorz;
extern const TResourceString sovvert;
extern const TResourceString sovpos;
extern const TResourceString sovsize;
extern const TResourceString sovwidth;
extern const TResourceString sovheight;
extern const TResourceString sovinitval;
extern const TResourceString sovsteuerkanal;
extern const TResourceString sovanimation;
extern const TResourceString sovsendanim;
extern const TResourceString sovfont;
extern const TResourceString sovbackcol;
extern const TResourceString sovframecol;
extern const TResourceString sovframewidth;
extern const TResourceString sovaktiv;
extern const TResourceString sovdecimal;
extern const TResourceString sovfixeddecim;
extern const TResourceString sovbmpdarstellung;

} // namespace uovelementbasis
