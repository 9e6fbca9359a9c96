/*
 * Carries out the project commands and the rules that tie names to the project folder. Open and
 * Save As first take a file from the installed chooser. Open clears the workspace with New before
 * loading, and again if loading fails. Save As rewrites the stored file names for the new folder
 * before it sets ProjectFile and ProjectPath and saves. The path helpers treat both '/' and '\' as
 * separators and resolve relative names against ProjectPath, which also decides how the caption
 * shows the file.
 */
#include "persistence/uFileHandling.h"

#include "channels/uTerminal.h"
#include "channels/uTerminalHooks.h"
#include "instruments/uOVElementBasis.h"
#include "interfaces/uOVPorts.h"
#include "persistence/uFileChooser.h"
#include "persistence/uFileLoader.h"
#include "persistence/uLineFile.h"
#include "persistence/uMessageSink.h"
#include "persistence/uProjectHooks.h"
#include "persistence/uProjectsettings.h"
#include "platform/uErrorText.h"
#include "platform/uLangText.h"
#include "platform/uResourceStrings.h"
#include "workspace/uMain.h"
#include "workspace/uSheet.h"
#include "workspace/uSheetTabs.h"

#include <QDir>
#include <QFileInfo>
#include <QString>
#include <algorithm>
#include <vector>

namespace {

const TResourceString sfileopen{"ufilehandling.sfileopen", "Öffnen"};
const TResourceString sfilesave{"ufilehandling.sfilesave", "Speichern unter"};
const TResourceString sfilemsgopenerror{"ufilehandling.sfilemsgopenerror", "Fehler beim Öffnen der Datei."};
const TResourceString sfilemsgsaveerror{"ufilehandling.sfilemsgsaveerror",
                                        "Fehler beim Speichern: Datei kann nicht geöffnet werden."};
const TResourceString sfilemsgwriteerror{"ufilehandling.sfilemsgwriteerror",
                                         "Fehler beim Speichern: Datei kann nicht geschrieben werden."};
const TResourceString sfilemsgfolder{"ufilehandling.sfilemsgfolder", "Ordner %1"};
const TResourceString sfilemsgoldkept{"ufilehandling.sfilemsgoldkept",
                                      "Die bisherige Datei blieb unverändert."};

constexpr const char* ProgramTitle = "Orvelan";
constexpr int MaxTitleNameLength = 32;

bool IsSeparator(char c) {
    return c == '/' || c == '\\';
}

// Rooted at a drive or the file system's root; "C:\x" counts too, as projects travel.
bool IsAbsolute(const std::string& name) {
    // A leading separator counts as rooted, and so does a letter followed by a colon, so "C:x"
    // counts too; a one-character name is rooted only if it is a separator.
    if (!name.empty() && IsSeparator(name.front())) return true;
    const bool letter =
        name.size() >= 2 && ((name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= 'a' && name[0] <= 'z'));
    return letter && name[1] == ':';
}

std::string AbsoluteIn(const std::string& folder, const std::string& name) {
    if (name.empty() || IsAbsolute(name)) return name;
    // The folder keeps its trailing separator (FolderOf and ExtractPath both return it), so
    // joining is plain: "/p/" + "a.bmp" gives "/p/a.bmp".
    return folder + name;
}

std::string RelativeTo(const std::string& folder, const std::string& path) {
    // Only a file directly in the folder is shortened: with "/p/", "/p/a.bmp" gives "a.bmp" but
    // "/p/sub/a.bmp" stays whole. A path without an extension has an empty ExtractPath and so
    // stays whole unless the folder is empty.
    if (TFileHandling::ExtractPath(path) == folder) return path.substr(folder.size());
    return path;
}

// The folder of a project file, also of one without an extension.
std::string FolderOf(const std::string& file) {
    const std::size_t separator = file.find_last_of("/\\");
    // Unlike ExtractPath, no dot is needed: "d/proj" gives "d/", and a name without a separator
    // gives the empty folder.
    return separator == std::string::npos ? std::string() : file.substr(0, separator + 1);
}

void ShowMessage(const TResourceString& text) {
    MessageSink().ShowMessage(RSUtf8(text));
}

// The open-error message, with the reason when the loader knows one.
void ShowOpenError() {
    std::string text = RSUtf8(sfilemsgopenerror);
    if (!TFileLoad::LoadProblem.empty()) text += "\n" + TFileLoad::LoadProblem;
    MessageSink().ShowMessage(text);
}

// The objects a project file holds, each with its section.
struct TSavedObject {
    TFLSet* Set;
    TPersistent* Object;
};

// The order is the general settings, then each port that has a section, then each sheet followed
// by its unattached elements that have a section.
std::vector<TSavedObject> SavedObjects() {
    std::vector<TSavedObject> objects;
    if (TFLSet* general = TFileLoad::SectionByTag("OVGENERAL"))
        objects.push_back({general, ProjectGeneralSettings()});
    for (const auto& port : PortList)
        if (port->Section) objects.push_back({port->Section, port.get()});
    TFLSet* sheetSection = TFileLoad::SectionByTag("OVSHEET");
    for (TSheet* sheet : SheetList.Items) {
        if (sheetSection) objects.push_back({sheetSection, sheet});
        for (TOVElement* element : sheet->Elements().Items)
            if (!element->Attached && element->Section) objects.push_back({element->Section, element});
    }
    return objects;
}

// Saving into another folder: names kept relative to the old folder would name other
// files there, so each becomes relative to the new folder, or whole when it lies elsewhere.
void MoveFileNames(const std::string& oldFolder, const std::string& newFolder) {
    // In the same folder, relative names still name the same files.
    if (oldFolder == newFolder) return;
    struct TMove {
        TFLEString* Entry;
        TPersistent* Object;
        std::string Name;
    };
    std::vector<TMove> moves;
    // The loop overwrites CurrentObject for each object's getters, so the old value is kept here
    // and restored below.
    TPersistent* const current = TFileLoad::CurrentObject;
    for (const TSavedObject& saved : SavedObjects()) {
        // The write flags belong to the section, not to the object: the getters of the governing
        // keys (counts, modes) switch them, so each object's getters run in key order as in a save.
        TFileLoad::CurrentObject = saved.Object;
        for (const auto& entry : saved.Set->Entries) {
            std::string value;
            entry->Save(value);
            auto* text = dynamic_cast<TFLEString*>(entry.get());
            // Only string keys marked as file names and currently written are moved; Write is read
            // after Save, so it reflects the governing keys just evaluated.
            if (!text || !text->FileName || !text->Write) continue;
            std::string name;
            TFileLoad::CurrentItemIndex = text->Index;
            if (!text->Getter(saved.Object, name) || name.empty()) continue;
            // Example: with old "/a/" and new "/b/", "x.csv" becomes "/a/x.csv" and stays whole,
            // while "/b/y.csv" becomes "y.csv".
            const std::string moved = RelativeTo(newFolder, AbsoluteIn(oldFolder, name));
            if (moved != name) moves.push_back({text, saved.Object, moved});
        }
    }
    TFileLoad::CurrentObject = current;
    // The setters may open the files, so they run once the new folder is in force.
    TFileLoad::ProjectPath = newFolder;
    // All names are collected before any setter runs, so setter side effects cannot change what
    // the scan reads.
    for (const TMove& move : moves) {
        TFileLoad::CurrentItemIndex = move.Entry->Index;
        move.Entry->Setter(move.Object, move.Name);
    }
}

// The save-error message with the system's reason, in the program's language, so that a full
// disk does not read as a question of permissions; the folder where it is the cause, so that the
// user knows which one to fix; and whether the old file is still whole.
void SaveOrShowError() {
    bool ok = false;
    TFileLoad::SaveProject(ok);
    if (ok) return;
    // The open-failure text is used when the file could not be opened or no system code is known;
    // otherwise the write-failure text.
    TLangText text = TFileLoad::SaveOpenFailed || TFileLoad::SaveError == 0 ? TLangText(sfilemsgsaveerror)
                                                                            : TLangText(sfilemsgwriteerror);
    if (TFileLoad::SaveError != 0) {
        text += TLangText::Plain("\n");
        if (!TFileLoad::SaveErrorFolder.empty())
            text += TLangText(sfilemsgfolder).Arg(TFileLoad::SaveErrorFolder) + TLangText::Plain(": ");
        text += ErrorCodeText(TFileLoad::SaveError);
    }
    if (TFileLoad::SaveKeptOldFile) text += TLangText::Plain("\n") + TLangText(sfilemsgoldkept);
    MessageSink().ShowMessage(text.Utf8());
}

} // namespace

void TFileHandling::Create() {
    // The dialogs start in the process's current working directory until the settings file sets
    // DialogFolder.
    DialogFolder = QDir::currentPath().toStdString();
}

void TFileHandling::New() {
    CallHook(ProjectHooks.CommitPropertyEdit);
    if (Terminal) {
        // The terminal disconnects before FreeAllPorts, so no port is freed while it is still
        // connected.
        Terminal->Disconnect();
        Terminal->ClearValues();
        Terminal->ClearComments();
    }
    CallHook(ProjectHooks.ClearSelection);
    CallHook(ProjectHooks.HidePropertyPanel);
    // The current sheet is hidden before the others are deleted.
    if (CurrentSheet) CurrentSheet->HideKeepingKeys();
    TOVPort::FreeAllPorts();
    // Deletes from the back until one sheet is left; that first sheet is reused, emptied and
    // shown.
    while (SheetList.Count() > 1)
        delete SheetList[SheetList.Count() - 1];
    if (SheetList.Count() > 0) {
        TSheet* first = SheetList[0];
        TSheet::DeleteElements(first);
        if (SheetTabs) SheetTabs->Reset();
        CurrentSheet = first;
        first->Background().Reset();
        first->show();
        TSheet::FocusCurrent();
    }
    FirstLoadSheetPending = true;
    // With no file name, a later Save goes to SaveAs and asks for one.
    TFileLoad::ProjectFile.clear();
    MainWindowHooks().SelectModeTab(1);
    SetCaption(false);
    TFileLoad::MarkUnchanged();
}

void TFileHandling::Open() {
    CallHook(ProjectHooks.CommitPropertyEdit);
    const std::string chosen = FileChooser().ChooseOpen(RSUtf8(sfileopen), DialogFolder);
    if (chosen.empty()) return;
    // Checked before New, so an unreadable file leaves the open project untouched.
    if (!TLineReader::CanRead(chosen)) {
        ShowMessage(sfilemsgopenerror);
        return;
    }
    New();
    TFileLoad::ProjectFile = chosen;
    // ProjectPath is set before loading, so relative names in the file resolve against the chosen
    // file's folder.
    TFileLoad::ProjectPath = FolderOf(chosen);
    bool ok = false;
    TFileLoad::LoadProject(ok);
    if (!ok) {
        // What a refused file left goes, and a later save must not go over the file.
        New();
        ShowOpenError();
    }
    MainWindowHooks().SelectModeTab(1);
    if (SheetTabs) SheetTabs->SelectTab(0);
    // After a failed load, New has cleared ProjectFile, so the title shows no project.
    SetCaption(!TFileLoad::ProjectFile.empty());
    CallHook(ProjectHooks.ShowEditPanel);
}

void TFileHandling::Save() {
    CallHook(ProjectHooks.CommitPropertyEdit);
    // An untitled project has no file to write to, so it takes the Save As path.
    if (TFileLoad::ProjectFile.empty()) {
        SaveAs();
        return;
    }
    SaveOrShowError();
    CallHook(ProjectHooks.HidePropertyPanel);
}

void TFileHandling::SaveAs() {
    CallHook(ProjectHooks.CommitPropertyEdit);
    const std::string chosen = FileChooser().ChooseSave(RSUtf8(sfilesave), DialogFolder);
    if (!chosen.empty()) {
        // MoveFileNames runs while ProjectPath still holds the old folder and sets the new one
        // itself before its setters run.
        MoveFileNames(TFileLoad::ProjectPath, FolderOf(chosen));
        TFileLoad::ProjectFile = chosen;
        TFileLoad::ProjectPath = FolderOf(chosen);
        SaveOrShowError();
        // The title shows the new name even when saving failed, because ProjectFile already holds
        // it.
        SetCaption(true);
    }
    CallHook(ProjectHooks.HidePropertyPanel);
}

std::string TFileHandling::ExtractPath(const std::string& path) {
    const std::size_t dot = path.rfind('.');
    // "/p/a.visu" gives "/p/"; "a." (dot last), "/p.d/a" (dot before the separator) and "a.visu"
    // (no separator) all give empty.
    if (dot == std::string::npos || dot + 1 == path.size()) return {};
    const std::size_t separator = path.find_last_of("/\\");
    if (separator == std::string::npos || dot < separator) return {};
    return path.substr(0, separator + 1);
}

std::string TFileHandling::StripExtension(const std::string& text) {
    const std::size_t dot = text.rfind('.');
    // Only the last dot counts: "a.b.visu" gives "a.b".
    return dot == std::string::npos ? text : text.substr(0, dot);
}

std::string TFileHandling::MakeRelative(const std::string& path) {
    return RelativeTo(TFileLoad::ProjectPath, path);
}

std::string TFileHandling::MakeAbsolute(const std::string& name) {
    return AbsoluteIn(TFileLoad::ProjectPath, name);
}

std::string TFileHandling::InProjectFolder(const std::string& name) {
    std::string path = name;
    // Backslashes become slashes before the absolute check, so "sub\a.csv" resolves to "sub/a.csv"
    // inside the project folder.
    std::replace(path.begin(), path.end(), '\\', '/');
    return MakeAbsolute(path);
}

std::string TFileHandling::FindFile(const std::string& name) {
    std::string path = name;
    std::replace(path.begin(), path.end(), '\\', '/');
    if (path.empty() || IsAbsolute(path)) return path;
    const std::string inProject = MakeAbsolute(path);
    // The project folder is tried first, then the current folder; if neither holds the file, the
    // project-folder path is returned anyway.
    if (QFileInfo::exists(QString::fromStdString(inProject))) return inProject;
    const QFileInfo inCurrent(QString::fromStdString(path));
    if (inCurrent.exists()) return inCurrent.absoluteFilePath().toStdString();
    return inProject;
}

void TFileHandling::SetCaption(bool hasProject) {
    QString title = QString::fromLatin1(ProgramTitle);
    if (hasProject) {
        // Example: "/p/plant.visu" with ProjectPath "/p/" gives "plant - Orvelan". The cut is made
        // on UCS-4 code points, so it never splits a surrogate pair.
        QList<uint> name =
            QString::fromStdString(StripExtension(MakeRelative(TFileLoad::ProjectFile))).toUcs4();
        if (name.size() > MaxTitleNameLength) name.resize(MaxTitleNameLength);
        title = QString::fromUcs4(reinterpret_cast<const char32_t*>(name.constData()), name.size()) +
                QStringLiteral(" - ") + title;
    }
    caption = title.toStdString();
    // The caption is stored even when no main window exists yet.
    if (MainForm) MainForm->setWindowTitle(title);
}

void TFileHandling::LanguageChanged() {
    SetCaption(!TFileLoad::ProjectFile.empty());
}
