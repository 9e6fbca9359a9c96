#pragma once

#include <string>
#include <string_view>
#include <vector>

// The program's command line, read once on the first idle pass after the settings file:
//
//   orvelan [PROJECT.visu] [-lang=de|-lang=en|-lang=zh] [-windowmaximized] [-windowminimized]
//           [-fullscreen] [-fullwindow] [-runmode] [-connect]
//
// Options match by prefix regardless of case. A project file is opened only as the first
// argument, and "-runmode", "-connect" and the run mode of "-windowminimized" act only when
// the first argument is not an option; then "-windowminimized" also sends the window to the
// tray when the project's tray icon switched tray mode on. Arguments that do nothing are ignored
// and named on standard error.
// Main thread only.
class TCmdArgs {
public:
    // Processes the program's own arguments.
    static void Proceed();
    // Processes the arguments given (without the program's name).
    static void Proceed(const std::vector<std::string>& args);

    // True when some argument begins with the option, its capital letters taken as small ones
    // (options are written in small letters).
    static bool HasParam(std::string_view option);
    static bool HasParam(const std::vector<std::string>& args, std::string_view option);

    // The program's arguments without its name, as UTF-8.
    static std::vector<std::string> ProgramArguments();

    // The language the command line chose ("de", "en" or "zh"), empty when none. It switches
    // the user interface but does not become the choice saved in the settings file.
    static const std::string& Language() { return language; }
    // Whether the program was started to run unattended: a project with "-connect".
    static bool Unattended() { return unattended; }

private:
    // Opens the project and shows it in edit mode, or straight in run mode when run is true.
    static void OpenProject(const std::string& arg, bool run);
    static void ReportUnused(const std::vector<std::string>& args, bool projectFirst);

    static inline std::string language;
    static inline bool unattended = false;
};
