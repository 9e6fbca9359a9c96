#pragma once

#include <QString>
#include <string>

// A user-interface text: its resource identifier ("module.name") and its German original.
// Modules declare theirs as constants and show them through RS, so that a language
// catalogue can translate every text by its identifier.
struct TResourceString {
    const char* Id;
    const char* Text;
};

// The text in the current language.
QString RS(const TResourceString& r);
std::string RSUtf8(const TResourceString& r);
