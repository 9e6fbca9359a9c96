#include "ProjectFixture.h"

#include "instruments/uOVFileRec.h"
#include "instruments/uOVPicture.h"
#include "instruments/uPictureSlot.h"
#include "interfaces/uOVPorts.h"
#include "interfaces/uTCPServerPort.h"
#include "persistence/uFileHandling.h"
#include "persistence/uFileLoader.h"
#include "persistence/uGlobalSettings.h"
#include "persistence/uLineFile.h"
#include "persistence/uProjectHooks.h"
#include "platform/uSaveCopy.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/Prerequisite.h"
#include "tests/support/SmallDisk.h"
#include "tests/support/TestWait.h"
#include "tests/support/WithoutFileOverride.h"
#include "workspace/uCmdArgs.h"
#include "workspace/uMain.h"
#include "workspace/uSheet.h"
#include "workspace/uSheetTabs.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <climits>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/sysmacros.h>
#include <tuple>
#include <unistd.h>

namespace projtest {
namespace {

const std::string openError = "Fehler beim Öffnen der Datei.";
const std::string saveError = "Fehler beim Speichern: Datei kann nicht geöffnet werden.";
const std::string writeError = "Fehler beim Speichern: Datei kann nicht geschrieben werden.";
const std::string oldKept = "Die bisherige Datei blieb unverändert.";

// What an open says of a file whose save was cut part way, opened from the copy it kept.
std::string OpenedFromCopy(const std::string& file, const std::string& copy) {
    return "Das Speichern von " + file +
           " wurde unterbrochen. Geöffnet wurde das Projekt, wie es vor diesem " +
           "Speichern war, aus der Kopie " + copy + ".";
}

class ProjectCommandsTest : public ProjectTest {
protected:
    // A saved project plant.visu in the test folder with a gauge "Tank" on the first of two
    // sheets, open and named.
    void OpenPlant() {
        TTestGauge* tank = static_cast<TTestGauge*>(TTestGauge::ElemCreate());
        tank->SetName("Tank");
        SheetTabs->AddTab();
        chooser.saveAnswer = Path("plant.visu");
        TFileHandling::SaveAs();
        ASSERT_EQ(TFileHandling::Caption(), "plant - Orvelan");
    }

    bool Exists(const std::string& file) const { return QFile::exists(QString::fromStdString(file)); }

    // Free bytes on the disk holding the folder.
    static std::uint64_t FreeRoom(const std::string& folder) {
        struct statvfs disk {};
        return ::statvfs(folder.c_str(), &disk) == 0 ? std::uint64_t(disk.f_bfree) * disk.f_frsize : 0;
    }
};

TEST_F(ProjectCommandsTest, NewLeavesOneEmptySheetAndKeepsTheGeneralSettings) {
    TTCPServer::PortCreate()->SetDisabled(true);
    terminal->Connect(); // nothing enabled: connecting succeeds
    ASSERT_TRUE(terminal->Connected());
    terminal->Kanal[3].Value = 5;
    terminal->Kanal[3].Comment = "pump";
    TTestGauge::ElemCreate();
    SheetTabs->AddTab();
    SheetTabs->SelectTab(1);
    TTestGauge::ElemCreate();
    CurrentSheet->SetBckColor(0x00123456);
    SheetTabs->SetTabCaption(0, "Halle");
    TFileLoad::ProjectFile = Path("plant.visu");
    console.SetActive(true);
    TOVElement::ShowCompileStateOption = false;

    TFileHandling::New();

    EXPECT_FALSE(terminal->Connected());
    EXPECT_EQ(terminal->Kanal[3].Value, 0);
    EXPECT_EQ(terminal->Kanal[3].Comment, "");
    EXPECT_EQ(PortList.Count(), 0);
    ASSERT_EQ(SheetList.Count(), 1);
    EXPECT_EQ(CurrentSheet, SheetList[0]);
    EXPECT_FALSE(CurrentSheet->isHidden());
    EXPECT_EQ(CurrentSheet->Elements().Count(), 0);
    EXPECT_EQ(CurrentSheet->Background().GetColor(), TSheetBckgnd::DefaultColor);
    EXPECT_EQ(SheetTabs->TabCount(), 1);
    EXPECT_EQ(SheetTabs->GetTabCaption(0), "Blatt 1");
    EXPECT_TRUE(FirstLoadSheetPending);
    EXPECT_EQ(TFileLoad::ProjectFile, "");
    EXPECT_EQ(mainWindow.modeTabs.back(), 1);
    EXPECT_EQ(TFileHandling::Caption(), "Orvelan");
    EXPECT_TRUE(console.GetActive());
    EXPECT_FALSE(TOVElement::ShowCompileStateOption);
}

TEST_F(ProjectCommandsTest, OpenLoadsTheChosenProjectAndCancelChangesNothing) {
    OpenPlant();
    TFileHandling::New();
    int editPanelShown = 0;
    ProjectHooks.ShowEditPanel = [&] { ++editPanelShown; };

    chooser.openAnswer = "";
    TFileHandling::Open();
    EXPECT_EQ(chooser.opens, 1);
    EXPECT_TRUE(Gauges(0).empty());
    EXPECT_EQ(editPanelShown, 0);

    TFileLoad::ProjectPath = "/somewhere/else/";
    mainWindow.modeTabs.clear();
    chooser.openAnswer = Path("plant.visu");
    TFileHandling::Open();
    ASSERT_EQ(SheetList.Count(), 2);
    ASSERT_EQ(Gauges(0).size(), 1u);
    EXPECT_EQ(Gauges(0)[0]->GetName(), "Tank");
    EXPECT_EQ(SheetTabs->Selected(), 0);
    EXPECT_EQ(CurrentSheet, SheetList[0]);
    EXPECT_EQ(TFileLoad::ProjectFile, Path("plant.visu"));
    EXPECT_EQ(TFileLoad::ProjectPath, Folder());
    EXPECT_EQ(TFileHandling::Caption(), "plant - Orvelan");
    EXPECT_EQ(mainWindow.modeTabs.back(), 1);
    EXPECT_EQ(editPanelShown, 1);
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(ProjectCommandsTest, FailedOpenKeepsTheOpenProjectAndItsName) {
    OpenPlant();
    const std::string large = Path("large.visu");
    { std::ofstream(large).put('O'); }
    std::filesystem::resize_file(large, std::uintmax_t(MaxLineFileSize) + 1);
    for (const std::string& chosen : {Path("missing.visu"), Folder(), large}) {
        chooser.openAnswer = chosen;
        TFileHandling::Open();
        ASSERT_FALSE(messages.shown.empty()) << chosen;
        EXPECT_EQ(messages.shown.back(), openError) << chosen;
        EXPECT_EQ(TFileLoad::ProjectFile, Path("plant.visu")) << chosen;
        EXPECT_EQ(Gauges(0).size(), 1u) << chosen;
        EXPECT_EQ(TFileHandling::Caption(), "plant - Orvelan") << chosen;
    }
    TFileHandling::Save();
    EXPECT_FALSE(Exists(Path("missing.visu")));
    EXPECT_EQ(messages.shown.size(), 3u);

    // Should the load itself still fail, the workspace is empty and untitled: a save then
    // asks for a name instead of writing over the file that failed.
    chooser.openAnswer = Path("plant.visu");
    TFileLoad::Saving = true;
    TFileHandling::Open();
    TFileLoad::Saving = false;
    EXPECT_EQ(messages.shown.back(), openError);
    EXPECT_EQ(TFileLoad::ProjectFile, "");
    EXPECT_EQ(TFileHandling::Caption(), "Orvelan");
    chooser.saveAnswer = "";
    TFileHandling::Save();
    EXPECT_EQ(chooser.saves, 2);
}

// A file that reads but holds no project, or more than a project may, leaves the empty project,
// untitled, with the open-error message and the reason.
TEST_F(ProjectCommandsTest, OpeningAFileThatIsNoProjectLeavesAnEmptyUntitledProject) {
    std::string tooMany = "OVSHEET\n";
    for (int i = 0; i <= TFileLoad::MaxInstruments; ++i)
        tooMany += "OVTESTGAUGE\n";
    const struct {
        const char* file;
        std::string content;
        std::string reason;
    } cases[] = {
        {"notes.visu", "Einkaufsliste\nMilch\n",
         "Die Datei enthält keinen Abschnitt eines Orvelan-Projekts."},
        {"huge.visu", tooMany, "Das Projekt enthält mehr als 2000 Instrumente."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        OpenPlant();
        WriteFile(Path(c.file), c.content);
        chooser.openAnswer = Path(c.file);
        TFileHandling::Open();
        ASSERT_FALSE(messages.shown.empty());
        EXPECT_EQ(messages.shown.back(), openError + "\n" + c.reason);
        EXPECT_EQ(TSheet::ElementCount(), 0);
        EXPECT_EQ(SheetList.Count(), 1);
        EXPECT_EQ(TFileLoad::ProjectFile, "");
        EXPECT_EQ(TFileHandling::Caption(), "Orvelan");
    }
}

TEST_F(ProjectCommandsTest, SaveOnAnUntitledProjectAsksForAName) {
    int panelHidden = 0;
    ProjectHooks.HidePropertyPanel = [&] { ++panelHidden; };
    chooser.saveAnswer = "";
    TFileHandling::Save();
    EXPECT_EQ(chooser.saves, 1);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList());
    EXPECT_EQ(TFileHandling::Caption(), "Orvelan");
    EXPECT_EQ(panelHidden, 1);

    chooser.saveAnswer = Path("plant.visu");
    TFileHandling::Save();
    EXPECT_TRUE(Exists(Path("plant.visu")));
    EXPECT_EQ(TFileHandling::Caption(), "plant - Orvelan");

    // Saved again without asking.
    TTestGauge::ElemCreate();
    TFileHandling::Save();
    EXPECT_EQ(chooser.saves, 2);
    EXPECT_EQ(Tags(ReadLines(Path("plant.visu"))).back(), "OVTESTGAUGE");
    EXPECT_TRUE(messages.shown.empty());
}

// Names of files the project reads keep pointing at their files; names of files it writes (the
// console record, a recorder's output) stay as stored, so a relative one writes into the new folder.
TEST_F(ProjectCommandsTest, SaveAsIntoAnotherFolderKeepsFileNamesPointingAtTheirFiles) {
    TOVFileRec::DefineRecord();
    QTemporaryDir otherDir;
    const std::string other = otherDir.path().toStdString() + "/";
    WritePicture(Path("bg.png"), 40, 30);
    WritePicture(other + "near.png", 10, 10);
    TFileLoad::ProjectPath = Folder();
    TFileLoad::ProjectFile = Path("plant.visu");
    CurrentSheet->SetPicFile("bg.png");
    console.SetRecordFile("log.txt");
    auto* near = static_cast<TTestGauge*>(TTestGauge::ElemCreate());
    near->PicFile = other + "near.png";
    auto* far = static_cast<TTestGauge*>(TTestGauge::ElemCreate());
    far->PicFile = "/elsewhere/far.png";
    (new TOVFileRec(CurrentSheet->Client()))->SetFile("rec.dat");

    chooser.saveAnswer = other + "copy.visu";
    TFileHandling::SaveAs();
    EXPECT_EQ(TFileLoad::ProjectFile, other + "copy.visu");
    EXPECT_EQ(TFileLoad::ProjectPath, other);
    EXPECT_EQ(TFileHandling::Caption(), "copy - Orvelan");
    EXPECT_EQ(CurrentSheet->Background().Picture().size(), QSize(40, 30));

    const std::vector<std::string> lines = ReadLines(other + "copy.visu");
    const auto has = [&](const std::string& line) { return std::ranges::find(lines, line) != lines.end(); };
    EXPECT_TRUE(has("picFile \"" + Folder() + "bg.png\""));
    EXPECT_TRUE(has("consoleRecFile \"log.txt\""));
    EXPECT_TRUE(has("file \"rec.dat\""));
    EXPECT_TRUE(has("picFile \"near.png\""));
    EXPECT_TRUE(has("picFile \"/elsewhere/far.png\""));
    EXPECT_FALSE(Exists(Path("plant.visu")));

    TFileHandling::New();
    chooser.openAnswer = other + "copy.visu";
    TFileHandling::Open();
    EXPECT_EQ(SheetList[0]->Background().Picture().size(), QSize(40, 30));
    ASSERT_EQ(Gauges(0).size(), 2u);
    EXPECT_EQ(TFileHandling::MakeAbsolute(Gauges(0)[0]->PicFile), other + "near.png");
    EXPECT_EQ(TFileHandling::MakeAbsolute(console.GetRecordFile()), other + "log.txt");
}

// Which numbered file keys an instrument saves depends on its own count, whatever the count of
// the instrument handled last.
TEST_F(ProjectCommandsTest, SaveAsMovesTheFileNamesOfEveryPictureInUse) {
    TOVPicture::DefineRecord();
    QTemporaryDir otherDir;
    const std::string other = otherDir.path().toStdString() + "/";
    TFileLoad::ProjectPath = Folder();
    TFileLoad::ProjectFile = Path("plant.visu");
    auto* three = new TOVPicture(CurrentSheet->Client());
    three->SetPicQty(3);
    for (int n = 1; n <= 3; ++n) {
        WritePicture(Path("p" + std::to_string(n) + ".png"), 10, 10);
        TFileLoad::CurrentItemIndex = n;
        three->SetPicFile("p" + std::to_string(n) + ".png");
    }
    (new TOVPicture(CurrentSheet->Client()))->SetPicQty(2);

    chooser.saveAnswer = other + "copy.visu";
    TFileHandling::SaveAs();
    const std::vector<std::string> lines = ReadLines(other + "copy.visu");
    for (int n = 1; n <= 3; ++n) {
        const std::string line =
            "picFile" + std::to_string(n) + " \"" + Folder() + "p" + std::to_string(n) + ".png\"";
        EXPECT_NE(std::ranges::find(lines, line), lines.end()) << line;
    }
    EXPECT_FALSE(three->PictureControl(3).Picture().isNull());
}

// A save that fails names the system's reason in the program's language (German here), and the
// folder where the folder is the cause: a new file in a folder that is missing or that the user
// may not write says it cannot be created, why, and which folder; a file that may not grow says
// it cannot be written rather than opened. The old file stays as it was, with nothing left beside
// it, and the message says so.
TEST_F(ProjectCommandsTest, FailedSaveNamesTheReasonTheFolderAtFaultAndThatTheOldFileWasKept) {
    ASSERT_TRUE(QDir(dir.path()).mkdir("locked"));
    ASSERT_TRUE(
        QFile::setPermissions(QString::fromStdString(Path("locked")),
                              QFile::ReadOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther));
    const struct {
        const char* what;
        std::string folder;
        std::string reason;
    } cases[] = {
        {"a missing folder", Path("missing"), "Datei oder Verzeichnis nicht gefunden"},
        {"a folder the user may not write", Path("locked"), "Keine Berechtigung"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        messages.shown.clear();
        TFileLoad::ProjectFile = c.folder + "/plant.visu";
        {
            testsupport::WithoutFileOverride asAnyUser;
            TFileHandling::Save();
        }
        EXPECT_EQ(messages.shown,
                  std::vector<std::string>{saveError + "\nOrdner " + c.folder + ": " + c.reason});
        EXPECT_FALSE(Exists(TFileLoad::ProjectFile));
        EXPECT_FALSE(TFileLoad::Saving);
    }
    EXPECT_FALSE(Exists(Path("missing")));
    EXPECT_TRUE(QDir(QString::fromStdString(Path("locked")))
                    .isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot));
    ASSERT_TRUE(QDir(QString::fromStdString(Path("locked"))).removeRecursively());

    // The file system refuses to let the file grow.
    messages.shown.clear();
    const std::string old = "OVSHEET\r\nname \"Alt\"\r\n";
    WriteFile(Path("plant.visu"), old);
    TFileLoad::ProjectFile = Path("plant.visu");
    for (int i = 0; i < 20; ++i)
        TTestGauge::ElemCreate();
    {
        testsupport::FileSizeLimit limit(256);
        TFileHandling::Save();
    }
    EXPECT_EQ(messages.shown, std::vector<std::string>{writeError + "\nDie Datei ist zu groß\n" + oldKept});
    EXPECT_EQ(ReadAll(Path("plant.visu")), old);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"plant.visu"});
}

// A full disk, really filled: a small file system of the test's own, a tmpfs or an ext2 image,
// which reserves no room ahead, or an ext4 image, which reserves what room it finds before it
// fails. A project of the most instruments grows, and its save stops before it touches the old
// file, whether the file is replaced or written in place (it has a second link, or its folder
// takes no new file); the message says the old file was kept, and the disk has the room it had:
// on ext4 with 199 KB free, too.
TEST_F(ProjectCommandsTest, AFullDiskStopsTheSaveWithTheOldFileWholeAndSaysSo) {
    std::vector<TTestGauge*> gauges;
    for (int i = 0; i < TFileLoad::MaxInstruments; ++i)
        gauges.push_back(static_cast<TTestGauge*>(TTestGauge::ElemCreate()));
    using TKind = testsupport::SmallDisk::TKind;
    const struct {
        const char* what;
        TKind kind;
        bool linked;
        bool readOnlyFolder;
        std::size_t room; // left free
    } cases[] = {
        {"replaced", TKind::Tmpfs, false, false, 0},
        {"written in place", TKind::Tmpfs, true, false, 0},
        {"written in place on ext2", TKind::Ext2, true, false, 0},
        {"in a read-only folder on ext2", TKind::Ext2, false, true, 0},
        {"written in place on ext4 with 199 KB free", TKind::Ext4, true, false, 199 << 10},
    };
    // The project grows by more than that.
    const std::string unit(120, 'V');
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        messages.shown.clear();
        testsupport::SmallDisk disk(4 << 20, c.kind);
        if (!disk.Mounted())
            PREREQUISITE_MISSING() << "mounting a file system needs root (and a loop device for ext2)";
        const std::string folder = disk.Path().toStdString();
        const std::string file = folder + "/plant.visu";
        for (TTestGauge* gauge : gauges)
            gauge->Unit = "V";
        TFileLoad::ProjectFile = file;
        TFileHandling::Save();
        ASSERT_TRUE(messages.shown.empty());
        const std::string old = ReadAll(file);
        QStringList files{"filler", "plant.visu"};
        if (c.linked) {
            ASSERT_EQ(::link(file.c_str(), (folder + "/other.visu").c_str()), 0);
            files.insert(1, "other.visu");
        }
        for (TTestGauge* gauge : gauges)
            gauge->Unit = unit;
        ASSERT_TRUE(disk.Fill("filler", c.room));
        const std::uint64_t room = FreeRoom(folder);
        if (c.readOnlyFolder) {
            ASSERT_EQ(::chmod(folder.c_str(), 0555), 0);
        }
        {
            testsupport::WithoutFileOverride asAnyUser;
            TFileHandling::Save();
        }
        EXPECT_EQ(messages.shown,
                  std::vector<std::string>{
                      writeError + "\n" + "Auf dem Gerät ist kein Speicherplatz mehr verfügbar\n" + oldKept});
        EXPECT_TRUE(ReadAll(file) == old) << "the old file's " << old.size() << " bytes";
        EXPECT_EQ(QDir(disk.Path()).entryList(QDir::Files | QDir::Hidden), files);
        EXPECT_EQ(FreeRoom(folder), room);
        EXPECT_FALSE(TFileLoad::Saving);

        // Room again: the same save goes through.
        messages.shown.clear();
        ASSERT_TRUE(QFile::remove(disk.Path() + "/filler"));
        {
            testsupport::WithoutFileOverride asAnyUser;
            TFileHandling::Save();
        }
        EXPECT_TRUE(messages.shown.empty());
        const std::vector<std::string> lines = ReadLines(file);
        EXPECT_EQ(std::ranges::count(Tags(lines), "OVTESTGAUGE"), TFileLoad::MaxInstruments);
        EXPECT_EQ(std::ranges::count(lines, "unit \"" + unit + "\""), TFileLoad::MaxInstruments);
        if (c.linked) {
            EXPECT_TRUE(ReadAll(folder + "/other.visu") == ReadAll(file));
        }
    }
}

struct TStoppedSave {
    const char* name;
    testsupport::SmallDisk::TKind kind;
    bool shorter; // the new content than the old
    // Another user's file at the copy's name beside it, in a sticky folder everyone may write: the
    // copy goes into the saver's data folder.
    bool planted = false;
};

void PrintTo(const TStoppedSave& save, std::ostream* out) {
    *out << save.name;
}

class InPlaceSaveStopped : public ProjectCommandsTest, public testing::WithParamInterface<TStoppedSave> {
protected:
    // Every name in the disk's folder but the file system's own goes.
    static void Empty(const QString& folder) {
        for (const QString& name :
             QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
            if (name != "lost+found") QFile::remove(folder + "/" + name);
    }
};

// A project with a second link is written in place. A save of the most instruments a project may
// hold, killed (SIGKILL) at each of its steps that change a file, a write there done in part (its
// first 128 KiB, as a kill part way through it finds the file), with longer and shorter new content
// on ext2, ext3 and ext4: under either name the project opens as it was before or as it was saved,
// whole; or the program says that the save was cut and opens the project as it was before from the
// copy the save kept, under the file's own name, so that the next save writes the file whole again
// and the copy goes; also where another user's file at the copy's name sends the copy into the
// user's data folder. The save runs in a process of its own, which the program's line writer saves
// through.
TEST_P(InPlaceSaveStopped, OpensTheProjectWholeOrSaysTheSaveWasCut) {
    const TStoppedSave& c = GetParam();
    std::vector<TTestGauge*> gauges;
    for (int i = 0; i < TFileLoad::MaxInstruments; ++i)
        gauges.push_back(static_cast<TTestGauge*>(TTestGauge::ElemCreate()));
    testsupport::SmallDisk disk(8 << 20, c.kind);
    if (!disk.Mounted()) PREREQUISITE_MISSING() << "mounting a disk image needs root and a loop device";
    const std::string file = disk.Path().toStdString() + "/plant.visu";
    const std::string other = disk.Path().toStdString() + "/other.visu";
    const std::string oldUnit = c.shorter ? "Volt" : "V";
    const std::string newUnit = c.shorter ? "V" : "Volt";
    const auto saveAs = [&](const std::string& unit, const std::string& name) {
        for (TTestGauge* gauge : gauges)
            gauge->Unit = unit;
        TFileLoad::ProjectFile = Path(name);
        TFileHandling::Save();
        return ReadAll(Path(name));
    };
    const std::string old = saveAs(oldUnit, "old.visu");
    const std::string saved = saveAs(newUnit, "new.visu");
    ASSERT_TRUE(messages.shown.empty());
    const std::string beside = file + ".before-save";
    QStringList names{"other.visu", "plant.visu"};
    if (c.planted) {
        ASSERT_EQ(::chmod(disk.Path().toStdString().c_str(), 01777), 0);
        names << "plant.visu.before-save";
    }

    int cut = 0;
    for (int step = 1;; ++step) {
        SCOPED_TRACE("killed at step " + std::to_string(step));
        Empty(disk.Path());
        WriteFile(file, old);
        ASSERT_EQ(::link(file.c_str(), other.c_str()), 0);
        std::string copy = beside;
        if (c.planted) {
            WriteFile(beside, "another user's\n");
            ASSERT_EQ(::chown(beside.c_str(), 65533, 65533), 0);
            struct stat info {};
            ASSERT_EQ(::stat(file.c_str(), &info), 0);
            copy = std::string(qgetenv("XDG_DATA_HOME")) + "/orvelan/before-save/" +
                   std::to_string(info.st_dev) + "-" + std::to_string(info.st_ino) + ".before-save";
        }
        const std::string said = KillSaveAtStep(Path("new.visu"), file, step);
        if (said.starts_with("cannot hold")) PREREQUISITE_MISSING() << said;
        if (said == "saved") {
            EXPECT_TRUE(ReadAll(file) == saved);
            EXPECT_EQ(QDir(disk.Path()).entryList(QDir::Files | QDir::Hidden), names);
            EXPECT_FALSE(Exists(copy));
            break;
        }
        ASSERT_EQ(said, "stopped");

        bool wasCut = false;
        for (const std::string& name : {file, other}) {
            SCOPED_TRACE(name);
            messages.shown.clear();
            chooser.openAnswer = name;
            TFileHandling::Open();
            const std::vector<TTestGauge*> loaded = Gauges(0);
            const auto having = [&loaded](const std::string& unit) {
                return std::ranges::count_if(
                    loaded, [&unit](const TTestGauge* gauge) { return gauge->Unit == unit; });
            };
            const bool wholeOld = having(oldUnit) == TFileLoad::MaxInstruments;
            const bool wholeNew = having(newUnit) == TFileLoad::MaxInstruments;
            EXPECT_TRUE(wholeOld || wholeNew)
                << having(oldUnit) << " old and " << having(newUnit) << " new of " << loaded.size();
            EXPECT_EQ(TFileLoad::ProjectFile, name);
            if (messages.shown.empty()) continue;
            wasCut = true;
            EXPECT_TRUE(wholeOld);
            EXPECT_EQ(messages.shown, std::vector<std::string>{OpenedFromCopy(name, copy)});
        }
        if (!wasCut) continue;
        ++cut;
        // Saved again, the file is the project as before, and the copy is gone.
        messages.shown.clear();
        TFileHandling::Save();
        EXPECT_EQ(messages.shown, std::vector<std::string>{});
        EXPECT_TRUE(ReadAll(other) == old);
        EXPECT_FALSE(Exists(copy));
        EXPECT_EQ(QDir(disk.Path()).entryList(QDir::Files | QDir::Hidden), names);
    }
    EXPECT_GT(cut, 0) << "no kill fell among the new bytes";
    if (c.planted) {
        EXPECT_EQ(ReadAll(beside), "another user's\n");
    }
}

INSTANTIATE_TEST_SUITE_P(
    LongerAndShorterOnExt2Ext3Ext4, InPlaceSaveStopped,
    testing::Values(TStoppedSave{"LongerOnExt2", testsupport::SmallDisk::TKind::Ext2, false},
                    TStoppedSave{"ShorterOnExt2", testsupport::SmallDisk::TKind::Ext2, true},
                    TStoppedSave{"LongerOnExt3", testsupport::SmallDisk::TKind::Ext3, false},
                    TStoppedSave{"ShorterOnExt3", testsupport::SmallDisk::TKind::Ext3, true},
                    TStoppedSave{"LongerOnExt4", testsupport::SmallDisk::TKind::Ext4, false},
                    TStoppedSave{"ShorterOnExt4", testsupport::SmallDisk::TKind::Ext4, true},
                    TStoppedSave{"LongerBesideAnotherUsersFileAtTheCopysNameOnExt4",
                                 testsupport::SmallDisk::TKind::Ext4, false, true}),
    [](const testing::TestParamInfo<TStoppedSave>& info) { return std::string(info.param.name); });

// A file whose save in place was cut part way starts with a mark naming the copy of the project as
// it was before. It opens from that copy only where the copy is one a save of this very file
// keeps: a regular file of one link beside one of the file's names, or in the user's own data
// folder under the file's identity. Any other file named so (another project, a link, a copy of
// another file) is not read: the open fails and says that the save was cut and its copy is
// missing, so that no mark makes the program take another file for the project.
TEST_F(ProjectCommandsTest, AFileCutPartWayOpensOnlyFromTheCopyItsSaveKept) {
    OpenPlant();
    const std::string before = ReadAll(Path("plant.visu"));
    TTestGauge::ElemCreate();
    chooser.saveAnswer = Path("secret.visu");
    TFileHandling::SaveAs();
    const std::string secret = ReadAll(Path("secret.visu"));
    const std::string copies = std::string(qgetenv("XDG_DATA_HOME")) + "/orvelan/before-save/";
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(copies)));
    const struct {
        const char* what;
        std::string copy;
        std::function<void(const std::string& copy)> make;
        bool opens;
    } cases[] = {
        {"its copy beside it", Path("plant.visu.before-save"),
         [&](const std::string& copy) { WriteFile(copy, before); }, true},
        {"its copy beside another of its names", Path("other.visu.before-save"),
         [&](const std::string& copy) {
             ASSERT_EQ(::link(Path("plant.visu").c_str(), Path("other.visu").c_str()), 0);
             WriteFile(copy, before);
         },
         true},
        {"its copy in the data folder", "", [&](const std::string& copy) { WriteFile(copy, before); }, true},
        {"no copy", Path("plant.visu.before-save"), [](const std::string&) {}, false},
        {"another project", Path("secret.visu"), [](const std::string&) {}, false},
        {"a link to another project", Path("plant.visu.before-save"),
         [&](const std::string& copy) { ASSERT_EQ(::symlink(Path("secret.visu").c_str(), copy.c_str()), 0); },
         false},
        {"another project's second link", Path("plant.visu.before-save"),
         [&](const std::string& copy) { ASSERT_EQ(::link(Path("secret.visu").c_str(), copy.c_str()), 0); },
         false},
        {"the copy of another file in the data folder", copies + "1-1.before-save",
         [&](const std::string& copy) { WriteFile(copy, before); }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string file = Path("plant.visu");
        WriteFile(file, "OVSHEET\r\nname \"Blatt 1\"\r\nOVTESTGAUGE\r\nOVTESTGAUGE\r\nOVTESTGAUGE\r\n");
        struct stat info {};
        ASSERT_EQ(::stat(file.c_str(), &info), 0);
        const std::string copy = c.copy.empty() ? copies + std::to_string(info.st_dev) + "-" +
                                                      std::to_string(info.st_ino) + ".before-save"
                                                : c.copy;
        c.make(copy);
        // The mark over the file's start, as a save that was cut leaves it.
        std::fstream(file, std::ios::in | std::ios::out | std::ios::binary) << SaveCopyMark(copy);
        messages.shown.clear();
        chooser.openAnswer = file;
        TFileHandling::Open();
        if (c.opens) {
            EXPECT_EQ(messages.shown, std::vector<std::string>{OpenedFromCopy(file, copy)});
            EXPECT_EQ(Gauges(0).size(), 1u);
            EXPECT_EQ(TFileLoad::ProjectFile, file);
        } else {
            EXPECT_EQ(messages.shown,
                      std::vector<std::string>{openError + "\n" +
                                               "Das Speichern der Datei wurde unterbrochen; sie "
                                               "ist unvollständig. Die Kopie des Projekts von "
                                               "davor, " +
                                               copy + ", fehlt oder kann nicht gelesen werden."});
            EXPECT_EQ(TSheet::ElementCount(), 0);
        }
        EXPECT_EQ(ReadAll(Path("secret.visu")), secret);
        for (const std::string& name : {Path("other.visu"), Path("plant.visu.before-save"), copy})
            if (name != Path("secret.visu")) ::unlink(name.c_str());
    }
}

// However a file cut part way is opened (the open dialog, the command line, the last project at
// start), the project opens from its copy, named as the file, and the program says so.
TEST_F(ProjectCommandsTest, AFileCutPartWayOpensFromItsCopyWhicheverWayItIsOpened) {
    OpenPlant();
    const std::string file = Path("plant.visu");
    const std::string copy = file + ".before-save";
    WriteFile(copy, ReadAll(file));
    const std::pair<const char*, std::function<void()>> opens[] = {
        {"open dialog",
         [&] {
             chooser.openAnswer = file;
             TFileHandling::Open();
         }},
        {"command line", [&] { TCmdArgs::Proceed({file}); }},
        {"last project at start",
         [&] {
             GlobalSettings()->AutoLoadProject = true;
             TFileLoad::ProjectFile = file;
             GlobalSettings()->ApplyStartOptions();
         }},
    };
    for (const auto& [how, open] : opens) {
        SCOPED_TRACE(how);
        WriteFile(file, SaveCopyMark(copy) + "OVTESTGAUGE\r\nOVTESTGAUGE\r\n");
        TFileHandling::New();
        messages.shown.clear();
        open();
        EXPECT_EQ(messages.shown, std::vector<std::string>{OpenedFromCopy(file, copy)});
        ASSERT_EQ(Gauges(0).size(), 1u);
        EXPECT_EQ(Gauges(0)[0]->GetName(), "Tank");
        EXPECT_EQ(TFileLoad::ProjectFile, file);
        EXPECT_EQ(TFileHandling::Caption(), "plant - Orvelan");
    }
}

// A project that is a pipe, or a link to a pipe, to a device (as "mknod nul c 1 3" makes) or to a
// file of the kernel's interfaces (/proc, /sys), is no file a project is saved in: the save fails
// and says why, not that the disk is full, and each stays as it was, also where root saves.
TEST_F(ProjectCommandsTest, ASaveOverAPipeOrADeviceLeavesItAsItIsAndSaysWhy) {
    ASSERT_EQ(::mkfifo(Path("pipe.visu").c_str(), 0666), 0);
    ASSERT_EQ(::symlink("pipe.visu", Path("pipe-link.visu").c_str()), 0);
    ASSERT_EQ(::symlink("/proc/self/comm", Path("proc.visu").c_str()), 0);
    ASSERT_EQ(::symlink("/sys/kernel/uevent_seqnum", Path("sys.visu").c_str()), 0);
    std::vector<std::string> names{"pipe.visu", "pipe-link.visu", "proc.visu", "sys.visu"};
    // Only root may make a device.
    if (::mknod(Path("nul").c_str(), S_IFCHR | 0666, ::makedev(1, 3)) == 0) {
        ASSERT_EQ(::symlink(Path("nul").c_str(), Path("nul.visu").c_str()), 0);
        names.push_back("nul.visu");
    } else {
        EXPECT_FALSE(testsupport::AllPrerequisitesRequired()) << "only root may make a device";
    }
    const auto nodes = [this] {
        std::map<std::string, std::tuple<mode_t, dev_t, std::string>> found;
        for (const QString& entry :
             QDir(dir.path())
                 .entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot)) {
            const std::string path = Path(entry.toStdString());
            struct stat info {};
            ::lstat(path.c_str(), &info);
            char to[PATH_MAX];
            const ssize_t n = ::readlink(path.c_str(), to, sizeof to);
            found[path] = {info.st_mode, info.st_rdev, n > 0 ? std::string(to, std::size_t(n)) : ""};
        }
        return found;
    };
    const auto before = nodes();
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        messages.shown.clear();
        TFileLoad::ProjectFile = Path(name);
        TFileHandling::Save();
        EXPECT_EQ(messages.shown, std::vector<std::string>{
                                      saveError + "\n" +
                                      "Keine gewöhnliche Datei, sondern etwa eine Pipe oder ein Gerät; sie "
                                      "bleibt, wie sie ist"});
        EXPECT_TRUE(nodes() == before);
    }
}

// Between the start of a save and its write, whoever owns the folder puts a link to another file
// in the project's place and a folder in the temporary file's, so that the rename fails: the save
// writes nothing, and the message says the file was replaced.
TEST_F(ProjectCommandsTest, ASaveThatMeetsAnotherFileInTheProjectsPlaceWritesNothingAndSaysSo) {
    ASSERT_TRUE(QDir(dir.path()).mkdir("shared"));
    const std::string secret = Path("secret");
    WriteFile(secret, "private\n");
    const std::string file = Path("shared/plant.visu");
    WriteFile(file, "OVSHEET\r\nname \"Alt\"\r\n");
    struct TSwapAtStart : TProgressSink {
        std::function<void()> swap;
        void Start(const std::string&, int) override { swap(); }
    } swapping;
    swapping.swap = [&] {
        const QStringList temporary =
            QDir(QString::fromStdString(Path("shared"))).entryList({"*.tmp"}, QDir::Files | QDir::Hidden);
        ASSERT_EQ(temporary.size(), 1);
        const std::string name = Path("shared/" + temporary.front().toStdString());
        ASSERT_EQ(::unlink(name.c_str()), 0);
        ASSERT_EQ(::mkdir(name.c_str(), 0700), 0);
        ASSERT_EQ(::unlink(file.c_str()), 0);
        ASSERT_EQ(::symlink(secret.c_str(), file.c_str()), 0);
    };
    InstallProgressSink(&swapping);
    TFileLoad::ProjectFile = file;
    TFileHandling::Save();
    InstallProgressSink(&progress);
    EXPECT_EQ(messages.shown,
              std::vector<std::string>{writeError + "\n" +
                                       "Die Datei wurde während des Speicherns durch eine andere ersetzt"});
    EXPECT_EQ(ReadAll(secret), "private\n");
}

// Between the start of a save and its write the project's file goes and a folder takes its name:
// the save fails and says the file was replaced, not that the old file was left unchanged, for it
// is gone; whether the file is replaced through a temporary file or written in place (it has a
// second link, which keeps the old content).
TEST_F(ProjectCommandsTest, AFolderSwappedInDuringASaveIsNotTakenForTheOldFile) {
    const std::string old = "OVSHEET\r\nname \"Alt\"\r\n";
    struct TSwapAtStart : TProgressSink {
        std::string file;
        void Start(const std::string&, int) override {
            ASSERT_EQ(::unlink(file.c_str()), 0);
            ASSERT_EQ(::mkdir(file.c_str(), 0700), 0);
        }
    } swapping;
    for (const bool linked : {false, true}) {
        SCOPED_TRACE(linked ? "written in place" : "replaced");
        const std::string folder = Path(linked ? "linked" : "single");
        ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
        swapping.file = folder + "/plant.visu";
        WriteFile(swapping.file, old);
        if (linked) {
            ASSERT_EQ(::link(swapping.file.c_str(), (folder + "/other.visu").c_str()), 0);
        }
        messages.shown.clear();
        InstallProgressSink(&swapping);
        TFileLoad::ProjectFile = swapping.file;
        TFileHandling::Save();
        InstallProgressSink(&progress);
        EXPECT_EQ(messages.shown, std::vector<std::string>{
                                      writeError + "\n" +
                                      "Die Datei wurde während des Speicherns durch eine andere ersetzt"});
        EXPECT_EQ(QDir(QString::fromStdString(folder))
                      .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
                  (linked ? QStringList{"other.visu", "plant.visu"} : QStringList{"plant.visu"}));
        if (linked) {
            EXPECT_EQ(ReadAll(folder + "/other.visu"), old);
        }
    }
}

TEST_F(ProjectCommandsTest, WindowTitleNamesTheProject) {
    MainForm = new TMainForm();
    TFileLoad::ProjectPath = "/data/";
    const std::string forty(40, 'a');
    struct Case {
        std::string file, title;
    };
    const std::vector<Case> cases = {
        {"/data/plant.visu", "plant - Orvelan"},
        {"/data/" + forty + ".visu", std::string(32, 'a') + " - Orvelan"},
        {"/data/" + std::string(32, 'b') + ".visu", std::string(32, 'b') + " - Orvelan"},
        {"/data/Übersicht.v2.visu", "Übersicht.v2 - Orvelan"},
        {"/other/plant.visu", "/other/plant - Orvelan"},
    };
    for (const Case& c : cases) {
        TFileLoad::ProjectFile = c.file;
        TFileHandling::SetCaption(true);
        EXPECT_EQ(TFileHandling::Caption(), c.title);
        EXPECT_EQ(MainForm->windowTitle().toStdString(), c.title);
    }
    TFileHandling::SetCaption(false);
    EXPECT_EQ(MainForm->windowTitle(), "Orvelan");
    delete MainForm;
    MainForm = nullptr;
}

} // namespace
} // namespace projtest
