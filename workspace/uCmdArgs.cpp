#include "workspace/uCmdArgs.h"

#include "channels/uTerminal.h"
#include "channels/uTerminalHooks.h"
#include "interfaces/uWebVisuPort.h"
#include "persistence/uFileHandling.h"
#include "persistence/uFileLoader.h"
#include "persistence/uMessageSink.h"
#include "persistence/uProjectHooks.h"
#include "persistence/uRecordFile.h"
#include "platform/uProgramClose.h"
#include "platform/uResourceStrings.h"
#include "workspace/uSheetSelect.h"
#include "workspace/uSheetTabs.h"
#include "workspace/uWindowModes.h"

#include <QCoreApplication>
#include <QDir>
#include <QStringList>
#include <QTimer>
#include <array>
#include <cstdio>
#include <optional>
#include <vector>

namespace {

const TResourceString sopenerror{"ucmdargs.sopenerror", "Fehler beim Öffnen der Datei "};
const TResourceString sunknown{"ucmdargs.sunknown",
                               "Unbekannte Angaben in der Befehlszeile werden ignoriert: "};
const TResourceString sorder{"ucmdargs.sorder",
                             "Eine Projektdatei (*.visu) wird nur als erstes Argument geöffnet, und "
                             "\"-runmode\" und \"-connect\" wirken nur, wenn das erste Argument keine "
                             "Option ist."};

constexpr std::string_view ProjectExtension = ".visu";
constexpr std::array<std::string_view, 3> Languages = {"de", "en", "zh"};
constexpr std::array<std::string_view, 9> Options = {"-lang=de",         "-lang=en",         "-lang=zh",
                                                     "-windowmaximized", "-windowminimized", "-fullscreen",
                                                     "-fullwindow",      "-runmode",         "-connect"};
// Long arguments, and long lists of them, are cut in the message so that it stays readable.
constexpr int ShownArgumentLength = 100;
constexpr int ShownArguments = 10;

bool BeginsWith(std::string_view arg, std::string_view option) {
    if (arg.size() < option.size()) return false;
    for (std::size_t i = 0; i < option.size(); ++i) {
        char c = arg[i];
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
        if (c != option[i]) return false;
    }
    return true;
}

bool IsOption(std::string_view arg) {
    return !arg.empty() && arg.front() == '-';
}

bool IsProjectFile(std::string_view arg) {
    return arg.ends_with(ProjectExtension);
}

std::string_view MatchingOption(std::string_view arg) {
    for (std::string_view option : Options)
        if (BeginsWith(arg, option)) return option;
    return {};
}

void WriteError(const std::string& text) {
    std::fprintf(stderr, "%s\n", text.c_str());
}

void ShowMessage(const std::string& text) {
    WriteError(text);
    MessageSink().ShowMessage(text);
}

void SelectModeTab(TModeIndex mode) {
    MainWindowHooks().SelectModeTab(mode);
}

// The boxes of an unattended start (a project that failed to open, a tray icon without a tray)
// wait until its connect is done: shown before, they would keep the project from listening until
// somebody clicks.
class THeldMessages : public TMessageSink {
public:
    THeldMessages() : outer(MessageSink()) { InstallMessageSink(this); }
    ~THeldMessages() override {
        InstallMessageSink(&outer);
        if (held.empty() || ProgramClosing()) return;
        QTimer::singleShot(0, [texts = std::move(held)] {
            for (const std::string& text : texts)
                MessageSink().ShowMessage(text);
        });
    }
    THeldMessages(const THeldMessages&) = delete;
    THeldMessages& operator=(const THeldMessages&) = delete;

    void ShowMessage(const std::string& text) override { held.push_back(text); }
    bool Confirm(const std::string& question) override { return outer.Confirm(question); }

private:
    TMessageSink& outer;
    std::vector<std::string> held;
};

} // namespace

void TCmdArgs::Proceed() {
    Proceed(ProgramArguments());
}

void TCmdArgs::Proceed(const std::vector<std::string>& args) {
    if (args.empty()) return;
    for (std::string_view code : Languages) {
        if (!HasParam(args, "-lang=" + std::string(code))) continue;
        language = code;
        CallHook(ProjectHooks.SetLanguage, language);
    }
    if (HasParam(args, "-windowmaximized")) WindowMaximize();
    if (HasParam(args, "-windowminimized")) WindowMinimize();
    if (HasParam(args, "-fullscreen")) FullScreenOn();
    if (HasParam(args, "-fullwindow")) FullWindowOn();

    const bool projectFirst = !IsOption(args.front());
    if (projectFirst) {
        const bool connect = HasParam(args, "-connect");
        std::optional<THeldMessages> heldMessages;
        if (connect) heldMessages.emplace();
        const bool run = HasParam(args, "-windowminimized") || HasParam(args, "-runmode") || connect;
        if (IsProjectFile(args.front())) OpenProject(args.front(), run);
        // Closed during the load: nothing is left to run or connect.
        if (ProgramClosing()) return;
        if (HasParam(args, "-windowminimized")) {
            SelectModeTab(miRun);
            // A project whose tray icon holds tray mode starts in the tray.
            SendToTray();
        }
        if (HasParam(args, "-runmode")) SelectModeTab(miRun);
        if (connect) {
            SelectModeTab(miRun);
            unattended = true;
            // Starting so counts as the user's consent to serve the web visualisation and to empty
            // the record files the project names: nobody waits for a question.
            TWebVisuPort::ConsentGiven = true;
            const TUnattendedConsent consent;
            if (Terminal) Terminal->Connect();
        }
    }
    ReportUnused(args, projectFirst);
}

bool TCmdArgs::HasParam(std::string_view option) {
    return HasParam(ProgramArguments(), option);
}

bool TCmdArgs::HasParam(const std::vector<std::string>& args, std::string_view option) {
    for (const std::string& arg : args)
        if (BeginsWith(arg, option)) return true;
    return false;
}

std::vector<std::string> TCmdArgs::ProgramArguments() {
    std::vector<std::string> args;
    if (!QCoreApplication::instance()) return args;
    const QStringList all = QCoreApplication::arguments();
    for (qsizetype i = 1; i < all.size(); ++i)
        args.push_back(all[i].toStdString());
    return args;
}

void TCmdArgs::OpenProject(const std::string& arg, bool run) {
    TFileHandling::New();
    // A name without a folder, or with a relative one, lies in the current folder; the project
    // keeps the whole path, so that its name in the settings file holds from any folder.
    const std::string file =
        QDir::cleanPath(QDir::current().absoluteFilePath(QString::fromStdString(arg))).toStdString();
    TFileLoad::ProjectFile = file;
    TFileLoad::ProjectPath = TFileHandling::ExtractPath(file);
    bool ok = false;
    TFileLoad::LoadProject(ok);
    if (!ok && ProgramClosing()) return;
    if (!ok) {
        // What a refused file left goes, and a later save must not go over the file.
        TFileHandling::New();
        std::string text = RSUtf8(sopenerror) + "\"" + file + "\"";
        if (!TFileLoad::LoadProblem.empty()) text += "\n" + TFileLoad::LoadProblem;
        ShowMessage(text);
    }
    SelectModeTab(run ? miRun : miEdit);
    if (SheetTabs) SheetTabs->SelectTab(0);
    TFileHandling::SetCaption(!TFileLoad::ProjectFile.empty());
    if (!run) CallHook(ProjectHooks.ShowEditPanel);
}

void TCmdArgs::ReportUnused(const std::vector<std::string>& args, bool projectFirst) {
    QStringList unknown;
    bool misplaced = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (i == 0 && projectFirst && IsProjectFile(arg)) continue;
        const std::string_view option = MatchingOption(arg);
        if (option.empty()) {
            if (unknown.size() < ShownArguments)
                unknown << QLatin1Char('"') + QString::fromStdString(arg).left(ShownArgumentLength) +
                               QLatin1Char('"');
            else if (unknown.size() == ShownArguments)
                unknown << QStringLiteral("...");
            misplaced = misplaced || (i > 0 && IsProjectFile(arg));
        } else if (!projectFirst && (option == "-runmode" || option == "-connect")) {
            misplaced = true;
        }
    }
    std::string text;
    if (!unknown.isEmpty()) text = RSUtf8(sunknown) + unknown.join(QStringLiteral(", ")).toStdString();
    if (misplaced) {
        if (!text.empty()) text += '\n';
        text += RSUtf8(sorder);
    }
    // Only named: a box would wait for a click, and an unattended start must go on.
    if (!text.empty()) WriteError(text);
}
