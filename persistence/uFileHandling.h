#pragma once

#include <string>

// The project commands of the main window: new, open, save and save as, with the rules that
// tie file names to the project folder (TFileLoad::ProjectPath) and the window title.
// File names stored in a project are kept relative to the project folder where they lie in
// it, and made whole again against it when opened. Main thread only.
class TFileHandling {
public:
    // Start-up: the open and save dialogs start in the current folder.
    static void Create();

    // A new, empty project: disconnected, channel values and comments cleared, no ports,
    // one empty sheet, untitled, in edit mode. The general settings stay.
    static void New();
    // The open dialog, then the chosen project replaces the workspace. A file that cannot
    // be read leaves the open project as it was.
    static void Open();
    // Saves to the current file, or asks for one when the project is untitled.
    static void Save();
    // The save dialog, then saves there.
    static void SaveAs();

    // The folder (with its separator) of a name that has an extension; empty otherwise.
    static std::string ExtractPath(const std::string& path);
    // The text before its last "."; unchanged when it has none.
    static std::string StripExtension(const std::string& text);
    // The bare file name when the path lies directly in the project folder; else the path.
    static std::string MakeRelative(const std::string& path);
    // A relative name is taken inside the project folder; absolute ones stay as they are.
    static std::string MakeAbsolute(const std::string& name);
    // Where a file named in the project lies: "\" counts as a folder separator; a relative name
    // is taken in the project folder only; an absolute name stays. Lookup tables and recordings
    // use it, so a recording never lands in the folder the program was started from.
    static std::string InProjectFolder(const std::string& name);
    // Where a picture named in the project is looked for: as InProjectFolder, but a relative name
    // that is not in the project folder is also looked for in the current folder.
    static std::string FindFile(const std::string& name);

    // The window title: the project's name (at most 32 characters) + " - Orvelan", or
    // "Orvelan" without a project.
    static void SetCaption(bool hasProject);
    // The title last set.
    static const std::string& Caption() { return caption; }
    // After a language switch: the texts again.
    static void LanguageChanged();

    // Where the open and save dialogs start; the settings file may set it.
    static inline std::string DialogFolder;

private:
    static inline std::string caption = "Orvelan";
};
