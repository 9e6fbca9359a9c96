#pragma once

#include <QString>
#include <string>
#include <unordered_map>
#include <vector>

// A user-interface text: its key ("module.name" for a resource string, "class.component.property"
// for a form text) and its German text. Modules declare theirs as constants at namespace
// scope and show them through RS, so that a language catalogue translates every text by its key.
// Each string enters a list of all strings while it lives, which the catalogue checks read.
struct TResourceString {
    TResourceString(const char* id, const char* text);
    TResourceString(const TResourceString& other);
    TResourceString& operator=(const TResourceString&) = delete;
    ~TResourceString();

    const char* Id;
    const char* Text;
};

// The text in the current language. Any thread.
QString RS(const TResourceString& r);
std::string RSUtf8(const TResourceString& r);

// Every resource string in the program, in no particular order.
std::vector<const TResourceString*> AllResourceStrings();

// The texts of a catalogue by key: each key it holds reads that text from now on; keys it does
// not hold keep the text they had. Main thread; readers on other threads see either language.
void TranslateResourceStrings(const std::unordered_map<std::string, std::string>& texts);
