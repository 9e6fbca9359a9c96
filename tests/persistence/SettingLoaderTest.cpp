#include "FileTestSupport.h"
#include "ProbeSection.h"
#include "persistence/uSettingLoader.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <gtest/gtest.h>

namespace {

// A settings holder in the manner of the global settings: plain fields, one enumeration.
class TSettingsProbe : public TPersistent {
public:
    std::string Language = "nn";
    int DecimalMode = 0;
    bool AutoLoad = false;
};

class SettingLoaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        InitFileLoader();
        InitSettingLoader();
        TSLSet::Create("OVGLOBALGENERAL", &general);
        TFLEString::Create("language", &TSettingsProbe::Language);
        TFLEEnum::Create("decimalSeparator", &TSettingsProbe::DecimalMode, &TSettingsProbe::DecimalMode,
                         {"system", "point", "komma"});
        TFLEBool::Create("autoLoadProject", &TSettingsProbe::AutoLoad);
        TSLSet::Create("OVPROBE", &probe);
        TFLEInteger::Create("count", &TProbe::Count);
        TFLEString::Create("caption", &TProbe::GetCaption, &TProbe::SetCaption);
        TSettingLoad::SetFileName(files.Path("orvelan.settings"));
    }
    void TearDown() override {
        TSettingLoad::SetFileName("");
        InitSettingLoader();
    }

    TTempFiles files;
    TSettingsProbe general;
    TProbe probe;
};

TEST_F(SettingLoaderTest, SavesEachSectionOfItsOwnerAndLoadsItBack) {
    general.Language = "en";
    general.DecimalMode = 2;
    general.AutoLoad = true;
    probe.Count = 12;
    probe.Caption = "x";
    TSettingLoad::SaveSettings();
    EXPECT_EQ(TTempFiles::ReadAll(TSettingLoad::FileName()), "OVGLOBALGENERAL\r\n"
                                                             "language \"en\"\r\n"
                                                             "decimalSeparator komma\r\n"
                                                             "autoLoadProject true\r\n"
                                                             "OVPROBE\r\n"
                                                             "count 12\r\n"
                                                             "caption \"x\"\r\n");
    const TSettingsProbe savedGeneral = general;
    general = TSettingsProbe();
    probe.Count = 0;
    probe.Caption.clear();
    TSettingLoad::LoadSettings();
    EXPECT_EQ(general.Language, savedGeneral.Language);
    EXPECT_EQ(general.DecimalMode, 2);
    EXPECT_TRUE(general.AutoLoad);
    EXPECT_EQ(probe.Count, 12);
    EXPECT_EQ(probe.Caption, "x");
}

TEST_F(SettingLoaderTest, LoadSkipsStrayLinesAndUnknownSectionsInAnyOrder) {
    files.Write("orvelan.settings", "\xEF\xBB\xBF"
                                    "count 1\n"
                                    "OVPROBE\n"
                                    "\n"
                                    "caption \"c\"\n"
                                    "count 5\n"
                                    "OVOLDSECTION\n"
                                    "language \"zz\"\n"
                                    "OVGLOBALGENERAL   \n"
                                    "decimalSeparator Point\n"
                                    "language \"zh\"\n");
    TSettingLoad::LoadSettings();
    EXPECT_EQ(probe.Count, 5);
    EXPECT_EQ(probe.Caption, "c");
    EXPECT_EQ(general.Language, "zh");
    EXPECT_EQ(general.DecimalMode, 1);
}

TEST_F(SettingLoaderTest, MissingOrUnwritableFileChangesNothing) {
    TSettingLoad::LoadSettings();
    EXPECT_EQ(general.Language, "nn");
    EXPECT_EQ(probe.Count, 7);
    TSettingLoad::SetFileName(files.Path("no/such/folder/orvelan.settings"));
    TSettingLoad::SaveSettings();
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(TSettingLoad::FileName())));
}

TEST_F(SettingLoaderTest, SettingsSectionsAreNotProjectSections) {
    EXPECT_TRUE(TFileLoad::Sections().empty());
    EXPECT_EQ(TFileLoad::FindSection("OVPROBE"), nullptr);
    EXPECT_EQ(TSettingLoad::Sections().size(), 2u);
}

TEST_F(SettingLoaderTest, FileLivesBesideTheProgramOrInTheUserConfigFolder) {
    TSettingLoad::SetFileName("");
    const QString programFolder = QCoreApplication::applicationDirPath();
    EXPECT_EQ(TSettingLoad::FileName(), QDir(programFolder).filePath("orvelan.settings").toStdString());

    QStandardPaths::setTestModeEnabled(true);
    const QString configFolder = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
    QDir(configFolder).removeRecursively();
    EXPECT_EQ(TSettingLoad::DefaultFileFor(QString::fromStdString(files.Path("not/there"))),
              QDir(configFolder).filePath("orvelan.settings"));
    EXPECT_TRUE(QFileInfo(configFolder).isDir());
    QDir(configFolder).removeRecursively();
    QStandardPaths::setTestModeEnabled(false);
}

} // namespace
