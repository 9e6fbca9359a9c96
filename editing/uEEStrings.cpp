/*
 * Defines the texts of the property panel's own controls as resource strings, each with a lookup
 * key under "upropertyeditor." and a German default text.
 */
#include "editing/uEEStrings.h"

namespace upropertyeditor {

const TResourceString seeback{"upropertyeditor.seeback", "Zurück"};
const TResourceString seeinput{"upropertyeditor.seeinput", "Eingang"};
const TResourceString seeoutput{"upropertyeditor.seeoutput", "Ausgang"};
const TResourceString seeshow{"upropertyeditor.seeshow", "Zeigen"};
const TResourceString seefilename{"upropertyeditor.seefilename", "Dateiname"};
const TResourceString seefileopentitle{"upropertyeditor.seefileopentitle", "Datei Öffnen"};
const TResourceString seepicfiletitle{"upropertyeditor.seepicfiletitle", "Bilddatei auswählen"};
const TResourceString seebildformate{"upropertyeditor.seebildformate", "Bildformate"};

} // namespace upropertyeditor
