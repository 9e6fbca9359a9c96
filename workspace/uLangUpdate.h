#pragma once

#include "platform/uResourceStrings.h"

#include <array>
#include <functional>
#include <string>

// A language with a catalogue, under its own name in every language.
struct TLanguageChoice {
    const char* Code;
    const TResourceString& Name;
};
// German, English, Chinese: the choices of the Extras menu and the settings dialog.
const std::array<TLanguageChoice, 3>& LanguageChoices();

// The language of the user interface. The program is written in German; the built-in catalogues
// "Orvelan.de", "Orvelan.en" and "Orvelan.zh" switch every resource string and every form text at
// run time, and a refresh makes everything that keeps texts of its own take the new ones.
// Main thread only.
class TLanguage {
public:
    using THook = std::function<void()>;
    // Reads a catalogue's text by its name; false when there is none of that name.
    using TCatalogueSource = std::function<bool(const std::string& name, std::string& text)>;

    // Switches to the language of the code's first two characters: its catalogue translates,
    // then the refresh runs. "nn" (none chosen) translates nothing and refreshes. A catalogue that
    // is missing or damaged changes nothing and says so in a message.
    static void SetLanguage(const std::string& code);
    // Appends a refresh of a module above this one; an empty hook is ignored.
    static void AddHook(THook hook);
    // The main window's own controls, the mode tabs, the sheet tab menu and the dialogs' buttons
    // and titles take their texts anew; then the hooks run in the order they were added.
    static void MenueLangUpdate();
    // Translates every resource string and form text with the built-in catalogue of that name.
    // False, with nothing changed, when there is no such catalogue or it does not parse.
    static bool TranslateFromResource(const std::string& name, std::string& error);

    // The code of the last switch asked for; "nn" from start-up until one happens.
    static const std::string& Code();
    static void SetCode(const std::string& code);

    // The property panel's part of a switch (a module above this one): keep runs first, stores a
    // pending edit and notes the page shown; restore runs last and shows that page again for the
    // same element, in the new language.
    static void SetPropertyPanelHooks(THook keep, THook restore);

    // Where the catalogues come from; null: the ones built into the program.
    static void SetCatalogueSource(TCatalogueSource source);
    // The built-in catalogue's text.
    static bool BuiltinCatalogue(const std::string& name, std::string& text);
};
