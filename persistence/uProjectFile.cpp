#include "instruments/uOVElementBasis.h"
#include "interfaces/uOVPorts.h"
#include "persistence/uFileLoader.h"
#include "persistence/uMessageSink.h"
#include "persistence/uProgressSink.h"
#include "persistence/uProjectHooks.h"
#include "persistence/uProjectsettings.h"
#include "platform/uProgramClose.h"
#include "platform/uResourceStrings.h"
#include "workspace/uSheet.h"

#include <cstdint>

namespace {

const TResourceString sflsavefile{"ufileloader.sflsavefile", "Speichert Datei"};
const TResourceString sflloadfile{"ufileloader.sflloadfile", "Lädt Datei"};
const TResourceString sflnoproject{"ufileloader.sflnoproject",
                                   "Die Datei enthält keinen Abschnitt eines Orvelan-Projekts."};
const TResourceString sfltoomanyinstruments{"ufileloader.sfltoomanyinstruments",
                                            "Das Projekt enthält mehr als %1 Instrumente."};
const TResourceString sfltoomanyports{"ufileloader.sfltoomanyports",
                                      "Das Projekt enthält mehr als %1 Schnittstellen."};
const TResourceString sflsavestopped{
    "ufileloader.sflsavestopped", "Das Speichern von %1 wurde unterbrochen. Geöffnet wurde das Projekt, wie "
                                  "es vor diesem Speichern war, aus der Kopie %2."};
const TResourceString sflsavestoppednocopy{
    "ufileloader.sflsavestoppednocopy", "Das Speichern der Datei wurde unterbrochen; sie ist unvollständig. "
                                        "Die Kopie des Projekts von davor, %1, fehlt oder kann nicht gelesen "
                                        "werden."};

// Sets the flag for the time of one save or load and always clears it again.
class TBusyFlag {
public:
    explicit TBusyFlag(bool& flag) : flag(flag) { flag = true; }
    ~TBusyFlag() { flag = false; }
    TBusyFlag(const TBusyFlag&) = delete;
    TBusyFlag& operator=(const TBusyFlag&) = delete;

private:
    bool& flag;
};

void SaveSection(TFLSet* set, TPersistent* object) {
    if (!set) return;
    TFileLoad::CurrentObject = object;
    set->SaveSet();
}

// Empty while the workspace holds no more than a project may; else why it is refused. Runs before
// every section, so both counts are kept, not counted.
std::string LimitProblem() {
    if (PortList.Count() > TFileLoad::MaxPorts)
        return RS(sfltoomanyports).arg(TFileLoad::MaxPorts).toStdString();
    if (TOVElement::InstrumentCount() > TFileLoad::MaxInstruments)
        return RS(sfltoomanyinstruments).arg(TFileLoad::MaxInstruments).toStdString();
    return {};
}

// Every section of the project in file order; progress steps once per port and element. Without
// progress the project is only looked at in memory.
void SaveSections(TProgressSink* progress) {
    SaveSection(TFileLoad::SectionByTag("OVGENERAL"), ProjectGeneralSettings());
    if (progress) progress->Step();
    SaveSection(TFileLoad::SectionByTag("OVCHANNELCOMMENT"), nullptr);
    for (const auto& port : PortList) {
        SaveSection(port->Section, port.get());
        if (progress) progress->Step();
    }
    TFLSet* sheetSection = TFileLoad::SectionByTag("OVSHEET");
    for (TSheet* sheet : SheetList.Items) {
        SaveSection(sheetSection, sheet);
        for (TOVElement* element : sheet->Elements().Items) {
            if (progress) progress->Step();
            if (element->Attached) continue;
            if (!element->Section) {
                // Told when the file is written; a look at the project in memory says nothing.
                if (progress) MessageSink().ShowMessage("OVFileLoadSet not assigned in Unit uInit!");
                continue;
            }
            SaveSection(element->Section, element);
        }
    }
    TFileLoad::CurrentObject = nullptr;
}

// A failure's message follows at once: its dialog does not wait for the full bar.
void FinishProgress(bool ok) {
    TProgressSink& progress = ProgressSink();
    if (ok) {
        progress.Finish();
        return;
    }
    progress.Position(100);
    progress.Hide();
}

} // namespace

void TFileLoad::SaveProject(bool& ok) {
    ok = false;
    SaveOpenFailed = false;
    SaveError = 0;
    SaveErrorFolder.clear();
    SaveKeptOldFile = false;
    if (Loading || Saving) return;
    const auto keepFailure = [] {
        SaveError = WriteError();
        SaveErrorFolder = WriteErrorFolder();
        SaveKeptOldFile = WriteKeptOldFile();
    };
    {
        TBusyFlag busy(Saving);
        bool opened = false;
        OpenWrite(opened);
        if (!opened) {
            SaveOpenFailed = true;
            keepFailure();
            return;
        }

        TProgressSink& progress = ProgressSink();
        progress.Start(RSUtf8(sflsavefile), PortList.Count() + TSheet::ElementCount() + 1);
        SaveSections(&progress);
        ok = CloseWrite();
        if (!ok) keepFailure();
        FinishProgress(ok);
    }
    if (ok) MarkUnchanged();
}

std::string TFileLoad::ProjectText() {
    std::string text;
    if (Loading || Saving) return text;
    TBusyFlag busy(Saving);
    CapturedText = &text;
    SaveSections(nullptr);
    CapturedText = nullptr;
    return text;
}

bool TFileLoad::ProjectChanged() {
    return ProjectText() != UnchangedText;
}

void TFileLoad::MarkUnchanged() {
    UnchangedText = ProjectText();
}

void TFileLoad::LoadProject(bool& ok) {
    ok = false;
    LoadProblem.clear();
    std::string stoppedCopy;
    if (Loading || Saving) return;
    {
        TBusyFlag busy(Loading);
        TProgressSink& progress = ProgressSink();
        progress.Start(RSUtf8(sflloadfile), 0);
        progress.Position(5);
        CallHook(ProjectHooks.HidePropertyPanel);

        bool read = false;
        ReadFile(read);
        stoppedCopy = StoppedSaveCopy();
        if (!read && !stoppedCopy.empty())
            LoadProblem = RS(sflsavestoppednocopy).arg(QString::fromStdString(stoppedCopy)).toStdString();
        if (read) {
            CallHook(ProjectHooks.BeginFormUpdate);
            // Checked before each section, so at most one object lies beyond a limit.
            bool stopped = false;
            const int sections = LoadSections([&progress, &stopped] {
                // A program on its way out reads no further.
                stopped = ProgramClosing();
                if (stopped) return false;
                const std::int64_t count = LineCount();
                if (count > 0) progress.Position(int(std::int64_t(LineIndex()) * 95 / count + 5));
                LoadProblem = LimitProblem();
                return LoadProblem.empty();
            });
            if (LoadProblem.empty()) LoadProblem = LimitProblem();
            if (sections == 0) LoadProblem = RSUtf8(sflnoproject);
            CallHook(ProjectHooks.EndFormUpdate);
            ok = LoadProblem.empty() && !stopped;
            // A refused project is taken away again unseen: its pictures are not drawn.
            if (ok && CurrentSheet && TSheet::EditHooks.RefreshImages)
                TSheet::EditHooks.RefreshImages(*CurrentSheet);
            ClearLines();
            CurrentObject = nullptr;
        }
        FinishProgress(ok);
    }
    if (!ok) return;
    MarkUnchanged();
    if (!stoppedCopy.empty())
        MessageSink().ShowMessage(
            RS(sflsavestopped)
                .arg(QString::fromStdString(ProjectFile), QString::fromStdString(stoppedCopy))
                .toStdString());
}
