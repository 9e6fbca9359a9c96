#pragma once

#include "channels/uTerminal.h"
#include "channels/uTerminalHooks.h"
#include "instruments/uElementHooks.h"
#include "instruments/uOVElementBasis.h"
#include "persistence/uFileChooser.h"
#include "persistence/uMessageSink.h"
#include "persistence/uProgressSink.h"
#include "persistence/uProjectsettings.h"
#include "tests/support/ScriptedChooser.h"

#include <QTemporaryDir>
#include <QWidget>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace projtest {

// An instrument of the tests' own kind, "OVTESTGAUGE": a few shared keys, two texts of its
// own (one a file name), and a hidden curve element that its section carries.
class TTestGauge : public TOVElement {
public:
    explicit TTestGauge(QWidget* owner);
    static TPersistent* ElemCreate();
    static void DefineSet();

    std::string Unit = "V";
    std::string PicFile;
    TOVElement* Curve;
};

// Keeps every call, as "start <title> <steps>", "step", "pos <percent>" and "hide".
class RecordingProgress : public TProgressSink {
public:
    void Start(const std::string& title, int steps) override;
    void Step() override { calls.push_back("step"); }
    void Position(int percent) override { calls.push_back("pos " + std::to_string(percent)); }
    void Hide() override { calls.push_back("hide"); }
    int Count(const std::string& call) const;

    std::vector<std::string> calls;
};

class RecordingMessages : public TMessageSink {
public:
    void ShowMessage(const std::string& text) override { shown.push_back(text); }
    std::vector<std::string> shown;
};

// Keeps the mode tabs selected.
class RecordingMainWindow : public TMainWindowHooks {
public:
    void SelectModeTab(int index) override { modeTabs.push_back(index); }
    std::vector<int> modeTabs;
};

// What start-up leaves for the project files: a run sheet with the start sheet and its tab
// row, the project sections in start-up order with the test instrument's, the settings
// section, a channel store, and the dialogs answered by the test.
// Saves the lines of the file `from` to `file` as the program saves, in a process of its own (the
// helper's "resave"), and kills it (SIGKILL) at the save's step-th step that changes a file, a
// write there done in part. "stopped" once killed there, "saved" when the save was done before;
// else why not, "cannot hold ..." where the system cannot stop it.
std::string KillSaveAtStep(const std::string& from, const std::string& file, int step);

class ProjectTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // A file in the test's folder (and the folder with its separator).
    std::string Path(const std::string& name) const;
    std::string Folder() const;
    // Saves to ProjectFile and returns the file's lines (without their "\r\n").
    std::vector<std::string> SaveLines();
    static std::vector<std::string> ReadLines(const std::string& path);
    static std::string ReadAll(const std::string& path);
    static void WriteFile(const std::string& path, const std::string& content);
    // A picture file of w x h pixels.
    static void WritePicture(const std::string& path, int w, int h);
    // The tags of a file's sections in order.
    static std::vector<std::string> Tags(const std::vector<std::string>& lines);
    // The test instruments on a sheet (attached elements left out).
    static std::vector<TTestGauge*> Gauges(int sheet);

    QTemporaryDir dir;
    std::unique_ptr<QWidget> runSheet;
    std::unique_ptr<TTerminal> terminal;
    TConsoleSettings console;
    RecordingProgress progress;
    RecordingMessages messages;
    ScriptedChooser chooser;
    RecordingMainWindow mainWindow;

private:
    std::unique_ptr<TSheetHooks> sheetBridge;
};

} // namespace projtest
