#include "ProjectFixture.h"

#include "app/uInit.h"
#include "channels/uNumConvert.h"
#include "persistence/uFileHandling.h"
#include "persistence/uFileLoader.h"
#include "persistence/uGlobalSettings.h"
#include "persistence/uProjectHooks.h"
#include "persistence/uSettingLoader.h"
#include "platform/uFormatSettings.h"
#include "tests/support/Prerequisite.h"
#include "workspace/uSheet.h"
#include "workspace/uSheetTabs.h"

#include <QDir>
#include <QFile>

#include <climits>
#include <map>
#include <set>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace projtest {
namespace {

class GlobalSettingsTest : public ProjectTest {
protected:
    // What a new start does with the settings: a fresh settings object on the platform's
    // decimal mark, the file read, the start options applied.
    void Restart(char platformMark = '.') {
        TFileLoad::ProjectFile.clear();
        TFileLoad::ProjectPath.clear();
        DefaultFormatSettings().DecimalSeparator = platformMark;
        InitSettingLoader();
        CreateGlobalSettings();
        TSettingLoad::LoadSettings();
        GlobalSettings()->ApplyStartOptions();
    }
    std::string SettingsFile() const { return TSettingLoad::FileName(); }
};

TEST_F(GlobalSettingsTest, DefaultSettingsFileIsWrittenLineByLine) {
    TSettingLoad::SaveSettings();
    EXPECT_EQ(ReadLines(SettingsFile()), (std::vector<std::string>{
                                             "OVGLOBALGENERAL",
                                             "ovVersion \"V1.8\"",
                                             "language \"nn\"",
                                             "projectPath \"\"",
                                             "lastProjectFile \"\"",
                                             "decimalSeparator system",
                                             "autoLoadProject false",
                                             "startInRunMode false",
                                         }));
}

TEST_F(GlobalSettingsTest, MissingOrEmptySettingsFileLeavesTheDefaults) {
    for (bool empty : {false, true}) {
        if (empty) WriteFile(SettingsFile(), "");
        Restart(',');
        EXPECT_EQ(GlobalSettings()->GetDecimalMode(), TGlobalSettings::dmSystem);
        EXPECT_EQ(FloatToStrUser(0.5), "0,5");
        EXPECT_EQ(GlobalSettings()->LanguageCode, "nn");
        EXPECT_EQ(TFileLoad::ProjectFile, "");
        EXPECT_TRUE(mainWindow.modeTabs.empty());
    }
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(GlobalSettingsTest, DecimalModeSetsTheMarkOfShownAndSentNumbers) {
    Restart(',');
    struct Step {
        std::int32_t mode;
        std::string shown;
    };
    // System keeps the mark in force: after point that is ".".
    for (const Step& step :
         {Step{1, "0.5"}, Step{2, "0,5"}, Step{1, "0.5"}, Step{0, "0.5"}, Step{7, "0.5"}}) {
        GlobalSettings()->SetDecimalMode(step.mode);
        EXPECT_EQ(FloatToStrUser(0.5), step.shown) << step.mode;
        EXPECT_EQ(DefaultFormatSettings().DecimalSeparator.load(), step.shown[1]) << step.mode;
    }
    GlobalSettings()->SetDecimalMode(TGlobalSettings::dmSystem);
    TSettingLoad::SaveSettings();
    // At the next start "system" is the operating system's mark again.
    Restart(',');
    EXPECT_EQ(FloatToStrUser(0.5), "0,5");

    WriteFile(SettingsFile(), "OVGLOBALGENERAL\r\ndecimalSeparator Point\r\n");
    Restart(',');
    EXPECT_EQ(GlobalSettings()->GetDecimalMode(), TGlobalSettings::dmPoint);
    EXPECT_EQ(FloatToStrUser(-1234.5), "-1234.5");
}

TEST_F(GlobalSettingsTest, StartOptionsTakeEffectAtTheNextStart) {
    static_cast<TTestGauge*>(TTestGauge::ElemCreate())->SetName("Tank");
    chooser.saveAnswer = Path("plant.visu");
    TFileHandling::SaveAs();
    GlobalSettings()->AutoLoadProject = true;
    GlobalSettings()->StartInRunMode = true;
    TSettingLoad::SaveSettings();
    const std::vector<std::string> lines = ReadLines(SettingsFile());
    EXPECT_EQ(lines[3], "projectPath \"" + Folder() + "\"");
    EXPECT_EQ(lines[4], "lastProjectFile \"plant.visu\"");

    TFileHandling::New();
    mainWindow.modeTabs.clear();
    Restart();
    ASSERT_EQ(Gauges(0).size(), 1u);
    EXPECT_EQ(Gauges(0)[0]->GetName(), "Tank");
    EXPECT_EQ(TFileLoad::ProjectFile, Path("plant.visu"));
    EXPECT_EQ(TFileHandling::Caption(), "plant - Orvelan");
    EXPECT_EQ(mainWindow.modeTabs.back(), 0);

    // The project is gone: the next start is untitled and empty, without a message.
    QFile::remove(QString::fromStdString(Path("plant.visu")));
    mainWindow.modeTabs.clear();
    Restart();
    EXPECT_TRUE(Gauges(0).empty());
    EXPECT_EQ(TFileLoad::ProjectFile, "");
    EXPECT_EQ(TFileHandling::Caption(), "Orvelan");
    EXPECT_EQ(mainWindow.modeTabs.back(), 0);
    EXPECT_TRUE(messages.shown.empty());

    // Without the options the last project is forgotten and edit mode stays.
    WriteFile(SettingsFile(), "OVGLOBALGENERAL\r\nprojectPath \"" + Folder() +
                                  "\"\r\nlastProjectFile \"plant.visu\"\r\nautoLoadProject false\r\n");
    mainWindow.modeTabs.clear();
    Restart();
    EXPECT_EQ(TFileLoad::ProjectFile, "");
    EXPECT_EQ(TFileLoad::ProjectPath, Folder());
    EXPECT_TRUE(mainWindow.modeTabs.empty());
}

TEST_F(GlobalSettingsTest, KeysOfTheSettingsFileApply) {
    std::vector<std::string> languages;
    ProjectHooks.SetLanguage = [&](const std::string& code) { languages.push_back(code); };
    struct Case {
        std::string keys;
        std::string language, projectFile, dialogFolder;
        std::vector<std::string> switched;
    };
    const std::vector<Case> cases = {
        {"language \"english\"\r\nprojectPath \"/data/\"\r\nlastProjectFile \"plant.visu\"",
         "en",
         "/data/plant.visu",
         "/data/",
         {"en"}},
        {"language \"nn\"\r\nlastProjectFile \"/x/other.visu\"", "nn", "/x/other.visu", "start", {}},
        {"projectPath \"\"\r\nlastProjectFile \"\"", "nn", "", "start", {}},
    };
    for (const Case& c : cases) {
        languages.clear();
        TFileHandling::DialogFolder = "start";
        WriteFile(SettingsFile(), "OVGLOBALGENERAL\r\n" + c.keys + "\r\nautoLoadProject true\r\n");
        TFileLoad::ProjectFile.clear();
        InitSettingLoader();
        CreateGlobalSettings();
        TSettingLoad::LoadSettings();
        EXPECT_EQ(GlobalSettings()->LanguageCode, c.language) << c.keys;
        EXPECT_EQ(TFileLoad::ProjectFile, c.projectFile) << c.keys;
        EXPECT_EQ(TFileHandling::DialogFolder, c.dialogFolder) << c.keys;
        EXPECT_EQ(languages, c.switched) << c.keys;
    }
}

// What lies at a name: its kind, the device it stands for, and where it leads if it is a link.
struct TNode {
    mode_t kind = 0;
    dev_t device = 0;
    std::string link;
    bool operator==(const TNode&) const = default;
};

TNode NodeAt(const std::string& path) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) return {};
    TNode node{info.st_mode & S_IFMT, info.st_rdev, {}};
    char to[PATH_MAX];
    const ssize_t n = ::readlink(path.c_str(), to, sizeof to);
    if (n > 0) node.link.assign(to, std::size_t(n));
    return node;
}

// The settings file with a second link is written in place, as a project is. A save of it killed
// (SIGKILL) at each of its steps that change a file leaves settings that read as they were before
// or as they were saved, never a mix, and without a word: a file left marked as cut is read from
// its copy.
TEST_F(GlobalSettingsTest, ASettingsSaveKilledAtAnyStepReadsAsBeforeOrAsSaved) {
    const std::string file = SettingsFile();
    const std::string other = Path("other.settings");
    GlobalSettings()->SetDecimalMode(TGlobalSettings::dmPoint);
    GlobalSettings()->StartInRunMode = true;
    ASSERT_TRUE(TSettingLoad::SaveSettings());
    const std::string old = ReadAll(file);
    TSettingLoad::SetFileName(Path("new.settings"));
    GlobalSettings()->SetDecimalMode(TGlobalSettings::dmKomma);
    GlobalSettings()->StartInRunMode = false;
    ASSERT_TRUE(TSettingLoad::SaveSettings());
    TSettingLoad::SetFileName(file);
    using TRead = std::pair<std::int32_t, bool>;
    const TRead before{std::int32_t(TGlobalSettings::dmPoint), true};
    const TRead saved{std::int32_t(TGlobalSettings::dmKomma), false};

    std::set<TRead> found;
    for (int step = 1;; ++step) {
        SCOPED_TRACE("killed at step " + std::to_string(step));
        for (const std::string& name : {other, file + ".before-save"})
            ::unlink(name.c_str());
        WriteFile(file, old);
        ASSERT_EQ(::link(file.c_str(), other.c_str()), 0);
        const std::string said = KillSaveAtStep(Path("new.settings"), file, step);
        if (said.starts_with("cannot hold")) PREREQUISITE_MISSING() << said;
        if (said == "saved") break;
        ASSERT_EQ(said, "stopped");
        Restart();
        const TRead read{GlobalSettings()->GetDecimalMode(), GlobalSettings()->StartInRunMode};
        EXPECT_TRUE(read == before || read == saved) << read.first << " " << read.second;
        found.insert(read);
    }
    EXPECT_EQ(found, (std::set<TRead>{before, saved}));
    EXPECT_TRUE(messages.shown.empty());
}

// A settings file that cannot be written shows no box: a failing save is silent to the user. It
// is named once on standard error with the reason, a file set anew once more. A folder in its
// place, a pipe, or a link to a pipe or to a device (as "mknod nul c 1 3" makes): each is named at
// start as a file the settings cannot be saved in, and the save at the end leaves it as it is.
TEST_F(GlobalSettingsTest, ASettingsFileThatCannotBeWrittenIsNamedOnStandardErrorOnly) {
    ASSERT_TRUE(QDir().mkdir(QString::fromStdString(Path("blocked.settings"))));
    ASSERT_EQ(::mkfifo(Path("pipe.settings").c_str(), 0666), 0);
    ASSERT_EQ(::symlink("pipe.settings", Path("pipe-link.settings").c_str()), 0);
    const std::string notRegular =
        "Keine gewöhnliche Datei, sondern etwa eine Pipe oder ein Gerät; sie bleibt, "
        "wie sie ist";
    std::vector<std::pair<std::string, std::string>> names{{"blocked.settings", "Ist ein Verzeichnis"},
                                                           {"pipe.settings", notRegular},
                                                           {"pipe-link.settings", notRegular}};
    // Only root may make a device.
    if (::mknod(Path("nul").c_str(), S_IFCHR | 0666, ::makedev(1, 3)) == 0) {
        ASSERT_EQ(::symlink(Path("nul").c_str(), Path("nul.settings").c_str()), 0);
        names.emplace_back("nul.settings", notRegular);
    } else {
        EXPECT_FALSE(testsupport::AllPrerequisitesRequired()) << "only root may make a device";
    }
    const auto nodes = [this] {
        std::map<QString, TNode> found;
        for (const QString& name :
             QDir(dir.path()).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot))
            found[name] = NodeAt(Path(name.toStdString()));
        return found;
    };
    const auto before = nodes();
    for (const auto& [name, reason] : names) {
        SCOPED_TRACE(name);
        const std::string blocked = Path(name);
        const std::string text =
            "Die Einstellungen können nicht gespeichert werden; die Datei kann nicht geschrieben werden:\n" +
            blocked + "\n" + reason + "\n";
        for (const char* round : {"first", "set anew"}) {
            SCOPED_TRACE(round);
            TSettingLoad::SetFileName(blocked);
            const int problem = TSettingLoad::WriteProblem();
            EXPECT_NE(problem, 0);
            testing::internal::CaptureStderr();
            TSettingLoad::ReportNotSaved(problem);
            EXPECT_FALSE(TSettingLoad::SaveSettings());
            ApplicationClose();
            EXPECT_EQ(testing::internal::GetCapturedStderr(), text);
        }
        EXPECT_TRUE(nodes() == before);
    }
    EXPECT_TRUE(messages.shown.empty());

    TSettingLoad::SetFileName(Path("orvelan.settings"));
    EXPECT_EQ(TSettingLoad::WriteProblem(), 0);
    EXPECT_TRUE(TSettingLoad::SaveSettings());
}

} // namespace
} // namespace projtest
