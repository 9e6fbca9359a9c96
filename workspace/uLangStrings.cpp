/*
 * Defines the shared interface texts as resource strings, each with its catalogue key and the
 * German text it carries until a catalogue translates it.
 */
#include "workspace/uLangStrings.h"

namespace ulangstrings {

// The five mode tab captions, in the tab order by which the language refresh applies them by
// index.
const TResourceString stabrun{"ulangstrings.stabrun", "Ausführen"};
const TResourceString stabedit{"ulangstrings.stabedit", "Bearbeiten"};
const TResourceString stabcons{"ulangstrings.stabcons", "Konsole"};
const TResourceString stabterm{"ulangstrings.stabterm", "Terminal"};
const TResourceString stabinterf{"ulangstrings.stabinterf", "Schnittstelle"};
// Button captions and the settings title that the language refresh gives the embedded dialogs.
const TResourceString sok{"ulangstrings.sok", "OK"};
const TResourceString sabbrechen{"ulangstrings.sabbrechen", "Abbrechen"};
const TResourceString sschliessen{"ulangstrings.sschliessen", "Schließen"};
const TResourceString sglobaleeinst{"ulangstrings.sglobaleeinst", "Globale Einstellungen"};
const TResourceString shelp{"ulangstrings.shelp", "Hilfe"};
// "\\n" is the two characters the console reads as a line break; "\r" breaks the help text.
const TResourceString shelpcons{
    "ulangstrings.shelpcons",
    "Wenn aktiviert, zeigt die Konsole alle Werte und Zeichenketten an, die über Kanal 0 eingehen. Kanal 0 "
    "ist reserviert für die Konsole. Zeilenumbrüche werden mit \"\\n\" erzeugt.\rBsp: \"#0F12,3;\" "
    "(=\"12,3\") oder \"#0SEins\\n;\" (=\"Eins\" mit Umbruch)."};
// Same convention as the console help: "\r" starts a new line of the help text.
const TResourceString shelpterm{
    "ulangstrings.shelpterm",
    "Wenn aktiviert, zeigt das Terminal alle eingehenden Zeichen der in \"Terminalschnittstelle\" "
    "ausgewählten Schnittstelle an. Gültige Befehle dieser Schnittstelle werden im rechten Fenster "
    "aufgelistet.\rDas 'x' zeigt an, dass der Befehl an ein Instrument weitergeleitet wurde."};
const TResourceString shelpinterf{
    "ulangstrings.shelpinterf",
    "Es können mehrere Schnittstellen eingerichtet werden. Bei aktiviertem Kanalfilter werden nur Befehle "
    "mit Kanälen innerhalb der angegebenen Bereiche entgegengenommen (Eingang) und gesendet (Ausgang). "
    "Kanal #0 bis #49 sind Broadcast-Kanäle (nicht filterbar)."};

} // namespace ulangstrings
