#include "tests/support/Locales.h"
#include "tests/support/LoopbackPeer.h"
#include "tests/support/Prerequisite.h"
#include "tests/support/ProgramProcess.h"
#include "tests/support/TestWait.h"

#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>

#include <string>

// The program started as a user starts it, through its probe, which prints what the window shows
// once the start is through: the first sheet's name and the reasons of the interfaces that failed.

namespace {

using testsupport::TProgram;
using testsupport::TProgramSetup;

QStringList Started(const std::string& project, TProgramSetup setup) {
    setup.program = QStringLiteral("orvelan_probe");
    setup.readOutput = true;
    TProgram program(project, setup);
    EXPECT_TRUE(program.process.waitForFinished(testsupport::ScaledMs(20000))) << "the probe did not end";
    EXPECT_EQ(program.process.exitCode(), 0);
    return QString::fromUtf8(program.process.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
}

// The system's reasons (a serial port that is not there, an HTTP station that refuses) follow
// the program's language, not the LANGUAGE variable a desktop session sets for its programs.
TEST(ProgramLanguage, TheSystemsReasonsFollowTheProgramsLanguageWhateverLANGUAGESays) {
    for (const char* name : {"de_DE.UTF-8", "zh_CN.UTF-8"})
        if (!testsupport::HasLocale(name))
            PREREQUISITE_MISSING() << "no locale " << name << " (scripts/install-deps.sh makes it)";
    const std::string device = "/nonexistent/ttyOrvelan";
    const std::string station = "http://127.0.0.1:" + std::to_string(loopback::FreePort()) + "/";
    const std::string project =
        "OVCOMPORT\r\nport \"" + device + "\"\r\nOVURLPORT\r\nurl \"" + station + "\"\r\n";
    const QString dev = QString::fromStdString(device);
    const struct {
        const char* language;
        const char* code;
        QStringList reasons;
    } cases[] = {
        {"en_US:en",
         "de",
         {"Öffnen von " + dev + ": Datei oder Verzeichnis nicht gefunden",
          "Keine Antwort: Verbindungsaufbau abgelehnt"}},
        {"en_US:en", "zh", {"打开 " + dev + ": 没有那个文件或目录", "无应答: 拒绝连接"}},
        {"de_DE:de", "zh", {"打开 " + dev + ": 没有那个文件或目录", "无应答: 拒绝连接"}},
        {"de_DE:de",
         "en",
         {"Opening " + dev + ": No such file or directory", "No answer: Connection refused"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("LANGUAGE=") + c.language + " -lang=" + c.code);
        TProgramSetup setup;
        setup.options = {QStringLiteral("-lang=") + c.code, "-connect"};
        setup.environment = {QStringLiteral("LANGUAGE=") + c.language};
        const QStringList shown = Started(project, setup);
        QStringList failed;
        for (const QString& line : shown)
            if (line.startsWith("failed: ")) failed << line.mid(8);
        EXPECT_EQ(failed, c.reasons) << shown.join('\n').toStdString();
    }
}

// An untitled project's first sheet is named in the language the program starts in, as a new
// project's is.
TEST(ProgramLanguage, TheUntitledProjectsFirstSheetTakesTheStartLanguage) {
    const struct {
        const char* option;
        QString sheet;
    } cases[] = {{"-lang=en", "Sheet 1"}, {"-lang=zh", "页面 1"}, {"-lang=de", "Blatt 1"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.option);
        TProgramSetup setup;
        setup.options = {c.option};
        setup.withProject = false;
        EXPECT_EQ(Started("", setup).value(0), "sheet: " + c.sheet);
    }
}

// A settings file that cannot be written (a folder in its place) is named at start on standard
// error with the reason, in the language the command line chose.
TEST(ProgramLanguage, TheSettingsWarningAtStartNamesItsReasonInTheStartLanguage) {
    for (const char* name : {"de_DE.UTF-8", "zh_CN.UTF-8"})
        if (!testsupport::HasLocale(name))
            PREREQUISITE_MISSING() << "no locale " << name << " (scripts/install-deps.sh makes it)";
    const struct {
        const char* option;
        QString text;
    } cases[] = {
        {"-lang=en", "The settings cannot be saved; the file cannot be written:\n%1\nIs a directory\n"},
        {"-lang=zh", "无法保存设置；无法写入文件：\n%1\n是一个目录\n"},
        {"-lang=de", "Die Einstellungen können nicht gespeichert werden; die Datei kann nicht geschrieben "
                     "werden:\n%1\nIst ein Verzeichnis\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.option);
        TProgramSetup setup;
        setup.program = QStringLiteral("orvelan_probe");
        setup.readOutput = true;
        setup.options = {c.option};
        setup.withProject = false;
        setup.settingsWritable = false;
        TProgram program("", setup);
        EXPECT_TRUE(program.process.waitForFinished(testsupport::ScaledMs(20000))) << "the probe did not end";
        QFile errors(QDir(program.home.path()).filePath("output"));
        ASSERT_TRUE(errors.open(QIODevice::ReadOnly));
        // Beside what Qt says of the platform.
        const std::string said = errors.readAll().toStdString();
        const std::string text =
            c.text.arg(QDir(program.home.path()).filePath("orvelan.settings")).toStdString();
        EXPECT_NE(said.find(text), std::string::npos) << said;
        EXPECT_EQ(said.find(text, said.find(text) + 1), std::string::npos) << "named once";
    }
}

} // namespace
