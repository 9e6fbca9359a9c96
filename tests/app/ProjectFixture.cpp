/*
 * Sets up and tears down the program state that the project save and load tests need. SetUp
 * creates the terminal and ports, defines the file-loader, sheet, comment, project, port and
 * test-gauge sections, and prepares the setting loader. It then installs the sheet bridge, a run
 * sheet with the start sheet and its tabs, and the fixture's recording sinks, chooser and
 * main-window hooks. TearDown disconnects and uninstalls all of these and resets the loaders and
 * decimal marks, so later tests in the process start from defaults. DefineSet must run before any
 * TTestGauge is built, because each gauge takes its section from gaugeSection.
 */
#include "ProjectFixture.h"

#include "channels/uNumConvert.h"
#include "interfaces/uOVPorts.h"
#include "persistence/uChannelComments.h"
#include "persistence/uFileHandling.h"
#include "persistence/uFileLoader.h"
#include "persistence/uGlobalSettings.h"
#include "persistence/uProjectHooks.h"
#include "persistence/uSettingLoader.h"
#include "platform/uFormatSettings.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/TestWait.h"
#include "workspace/uSheet.h"
#include "workspace/uSheetTabs.h"

#include <QDir>
#include <QImage>
#include <QProcess>
#include <algorithm>
#include <csignal>
#include <fstream>
#include <sstream>

namespace projtest {

namespace {

// Written by TTestGauge::DefineSet and read by every TTestGauge constructor; a gauge built before
// DefineSet gets a null Section.
TFLSet* gaugeSection = nullptr;

// Elements join the current sheet and leave whichever sheet holds them, as on the run sheet.
class SheetBridge : public TSheetHooks {
public:
    // With no current sheet the element joins no sheet at all.
    void AddElement(TOVElement* e) override {
        if (CurrentSheet) CurrentSheet->AddElement(e);
    }
    void RemoveElement(TOVElement* e) override {
        for (TSheet* sheet : SheetList.Items)
            sheet->RemoveElement(e);
    }
    // Collects the elements sheet by sheet, in SheetList order.
    std::vector<TOVElement*> Elements() override {
        std::vector<TOVElement*> all;
        for (const TSheet* sheet : SheetList.Items)
            all.insert(all.end(), sheet->Elements().Items.begin(), sheet->Elements().Items.end());
        return all;
    }
    bool OnCurrentSheet(const TOVElement* e) override {
        return CurrentSheet && CurrentSheet->Elements().Contains(e);
    }
};

} // namespace

std::string KillSaveAtStep(const std::string& from, const std::string& file, int step) {
    QProcess saver;
    testsupport::EndWithTest(saver);
    saver.start(
        QStringLiteral(ORVELAN_BINARY_DIR "/orvelan_other_user"),
        {"resave", QString::fromStdString(from), QString::fromStdString(file), QString::number(step)});
    // Polls in 100 ms waits for up to 60000 ms, until the helper has printed a whole line or has
    // ended.
    testsupport::WaitFor(
        [&saver] {
            saver.waitForReadyRead(100);
            return saver.canReadLine() || saver.state() == QProcess::NotRunning;
        },
        60000);
    const std::string said = saver.readLine().trimmed().toStdString();
    // The helper is killed only when it reports "stopped"; any other first line leaves it to end
    // by itself.
    if (said == "stopped") ::kill(pid_t(saver.processId()), SIGKILL);
    saver.waitForFinished(60000);
    // When the helper printed nothing, its trimmed standard error becomes the result.
    return said.empty() ? saver.readAllStandardError().trimmed().toStdString() : said;
}

// The curve is a second element made with the gauge as its owner and marked attached, so Gauges(),
// which keeps only TTestGauge objects, never counts it.
TTestGauge::TTestGauge(QWidget* owner) : TOVElement(owner) {
    Section = gaugeSection;
    Curve = new TOVElement(this);
    Curve->MakeAttached("curve");
}

// Called through the section, so a current sheet must exist; the new gauge is placed on that
// sheet's client.
TPersistent* TTestGauge::ElemCreate() {
    return new TTestGauge(CurrentSheet->Client());
}

void TTestGauge::DefineSet() {
    // Keeps the section for the constructor; the Declare calls and the two string keys are then
    // added to this section.
    gaugeSection = &TFLSet::Create("OVTESTGAUGE", &TTestGauge::ElemCreate);
    DeclareName();
    DeclareSource();
    DeclarePosition();
    DeclareSize();
    DeclareBckGndColor();
    DeclareInit();
    TFLEString::Create("unit", &TTestGauge::Unit);
    TFLEString::Create("picFile", &TTestGauge::PicFile).FileName = true;
}

void RecordingProgress::Start(const std::string& title, int steps) {
    calls.push_back("start " + title + " " + std::to_string(steps));
}

// Counts exact matches only, e.g. after Step, Position(50), Step, Count("step") is 2 and
// Count("pos 5") is 0.
int RecordingProgress::Count(const std::string& call) const {
    return int(std::count(calls.begin(), calls.end(), call));
}

void ProjectTest::SetUp() {
    ASSERT_TRUE(dir.isValid());
    terminal = std::make_unique<TTerminal>();
    // The global Terminal points at the fixture's terminal, which TearDown clears before freeing
    // it.
    Terminal = terminal.get();
    InitPorts();

    // Sections are defined in start-up order, with the test gauge's set after the port records.
    InitFileLoader();
    TSheet::DefineSection();
    TChannelComments::DefineSection();
    CreateProjectSettings();
    TOVPort::RegisterPortRecords();
    TTestGauge::DefineSet();
    InitSettingLoader();
    CreateGlobalSettings();
    TSettingLoad::SetFileName(Path("orvelan.settings"));

    sheetBridge = std::make_unique<SheetBridge>();
    InstallSheetHooks(sheetBridge.get());
    TSheet::IsAttachedElement = [](TOVElement* e) { return e->Attached; };
    TSheet::FreeElement = [](TOVElement* e) { delete e; };
    // The run sheet must exist before the start sheet and tab row are created on it.
    runSheet = std::make_unique<QWidget>();
    runSheet->resize(600, 321);
    TSheet::CreateStartSheet(runSheet.get());
    CreateSheetTabs(runSheet.get());

    InstallConsoleSettings(&console);
    InstallProgressSink(&progress);
    InstallMessageSink(&messages);
    InstallFileChooser(&chooser);
    InstallMainWindowHooks(&mainWindow);
    TOVElement::ShowCompileStateOption = true;
    // Every test starts without a project file, and file dialogs open in the test's temporary
    // folder.
    TFileLoad::ProjectFile.clear();
    TFileLoad::ProjectPath.clear();
    TFileHandling::DialogFolder = Folder();
    TFileHandling::SetCaption(false);
}

void ProjectTest::TearDown() {
    // Disconnects before the ports are freed, and all hooks are uninstalled before the fixture's
    // recording members are destroyed.
    terminal->Disconnect();
    TOVPort::FreeAllPorts();
    runSheet.reset();
    TSheet::IsAttachedElement = {};
    TSheet::FreeElement = {};
    TSheet::EditHooks = {};
    InstallSheetHooks(nullptr);
    InstallConsoleSettings(nullptr);
    InstallProgressSink(nullptr);
    InstallMessageSink(nullptr);
    InstallFileChooser(nullptr);
    InstallMainWindowHooks(nullptr);
    ProjectHooks = {};
    Terminal = nullptr;
    terminal.reset();
    TFileLoad::ProjectFile.clear();
    TFileLoad::ProjectPath.clear();
    TSettingLoad::SetFileName("");
    InitSettingLoader();
    InitFileLoader();
    // The decimal separator is restored to the system's mark for tests that changed it.
    DefaultFormatSettings().DecimalSeparator = SystemDecimalMark();
    SetUserDecimalMark(SystemDecimalMark());
}

std::string ProjectTest::Path(const std::string& name) const {
    return dir.filePath(QString::fromStdString(name)).toStdString();
}

std::string ProjectTest::Folder() const {
    return dir.path().toStdString() + "/";
}

std::vector<std::string> ProjectTest::SaveLines() {
    bool ok = false;
    TFileLoad::SaveProject(ok);
    EXPECT_TRUE(ok);
    return ReadLines(TFileLoad::ProjectFile);
}

std::string ProjectTest::ReadAll(const std::string& path) {
    // A missing file gives an empty string.
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<std::string> ProjectTest::ReadLines(const std::string& path) {
    const std::string text = ReadAll(path);
    std::vector<std::string> lines;
    std::size_t start = 0;
    // Splits only on CR LF; any text after the last CR LF is not returned and fails the check
    // below, e.g. "a\r\nb" gives {"a"} with start 3 against size 4.
    for (std::size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
        lines.push_back(text.substr(start, end - start));
    EXPECT_EQ(start, text.size()) << "every line ends with CR LF";
    return lines;
}

void ProjectTest::WriteFile(const std::string& path, const std::string& content) {
    std::ofstream out(path, std::ios::binary);
    out << content;
}

void ProjectTest::WritePicture(const std::string& path, int w, int h) {
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    // The ASSERT ends this helper, not the calling test, when saving the PNG fails.
    ASSERT_TRUE(image.save(QString::fromStdString(path), "PNG"));
}

std::vector<std::string> ProjectTest::Tags(const std::vector<std::string>& lines) {
    std::vector<std::string> tags;
    for (const std::string& line : lines)
        if (line.starts_with("OV")) tags.push_back(line);
    return tags;
}

std::vector<TTestGauge*> ProjectTest::Gauges(int sheet) {
    std::vector<TTestGauge*> gauges;
    // The index is not range-checked.
    for (TOVElement* e : SheetList[sheet]->Elements().Items)
        if (auto* gauge = dynamic_cast<TTestGauge*>(e)) gauges.push_back(gauge);
    return gauges;
}

} // namespace projtest
