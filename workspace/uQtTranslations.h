#pragma once

#include <string>

// Qt's own texts (the buttons of message boxes, the file, font and colour dialogs) in the
// program's language, from the catalogues that Debian's qt6-translations-l10n installs. The
// language code is the program's: "de", "en", "zh", or "nn" for none chosen yet (German). Start-up
// loads the German catalogue; a language switch calls this again. False when the catalogue is
// missing, and Qt's texts are then English.
bool LoadQtTranslations(const std::string& languageCode);
