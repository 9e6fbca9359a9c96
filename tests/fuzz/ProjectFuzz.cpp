// Loads arbitrary bytes as a project file into the whole program (every section of start-up:
// general settings, channel comments, the interfaces, sheets and all instrument kinds), then
// checks that what it loaded saves and loads again to the same sections: the file written after
// loading it equals the file written after loading that file. A file that is no project, or is
// beyond the limits, is refused and leaves a project that saves. Nothing may crash or hang.

#include "FuzzApplication.h"
#include "FuzzCheck.h"

#include "app/uInit.h"
#include "persistence/uFileHandling.h"
#include "persistence/uFileLoader.h"
#include "persistence/uMessageSink.h"
#include "persistence/uProgressSink.h"
#include "persistence/uSettingLoader.h"
#include "workspace/uMain.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

using fuzzcheck::Printable;
using fuzzcheck::Require;

namespace {

class TNoMessages : public TMessageSink {
public:
    void ShowMessage(const std::string& text) override {
        Require(false, "a message box while loading or saving: " + text);
    }
};

struct TProgram {
    TProgram() {
        fuzzcheck::StartApplication("fuzz_project");
        // Saving syncs each file to its disk; in memory that costs nothing.
        const std::filesystem::path memory = "/dev/shm";
        const std::filesystem::path base =
            std::filesystem::is_directory(memory) ? memory : std::filesystem::temp_directory_path();
        std::string pattern = (base / "orvelan-fuzz-XXXXXX").string();
        Require(::mkdtemp(pattern.data()) != nullptr, "no folder for the project files");
        folder = pattern + "/";
        static const std::string made = pattern;
        std::atexit([] { std::filesystem::remove_all(made); });
        TSettingLoad::SetFileName(folder + "orvelan.settings");
        MainForm = new TMainForm();
        GlobalInit();
        InstallProgressSink(&progress);
        InstallMessageSink(&messages);
        TFileLoad::ProjectPath = folder;
        // The general settings as start-up leaves them, loaded again before every input.
        TFileHandling::New();
        Require(Save(folder + "start.visu"), "the empty project does not save");
    }
    bool Load(const std::string& file) {
        TFileLoad::ProjectFile = file;
        bool ok = false;
        TFileLoad::LoadProject(ok);
        return ok;
    }
    bool Save(const std::string& file) {
        TFileLoad::ProjectFile = file;
        bool ok = false;
        TFileLoad::SaveProject(ok);
        return ok;
    }
    // A new project with the general settings of start-up.
    void Reset() {
        TFileHandling::New();
        Load(folder + "start.visu");
        TFileHandling::New();
        QCoreApplication::sendPostedEvents();
    }

    std::string folder;
    TProgressSink progress;
    TNoMessages messages;
};

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void WriteAll(const std::string& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
}

// Where two saved files part: the section and the two lines.
std::string FirstDifference(const std::string& a, const std::string& b) {
    std::istringstream first(a), second(b);
    std::string lineA, lineB, tag;
    for (int n = 1;; ++n) {
        const bool gotA = bool(std::getline(first, lineA));
        const bool gotB = bool(std::getline(second, lineB));
        if (!gotA && !gotB) return "line ends";
        if (gotA && lineA.starts_with("OV")) tag = lineA;
        if (!gotA || !gotB || lineA != lineB)
            return "line " + std::to_string(n) + " in " + tag + ": first " +
                   (gotA ? Printable(lineA) : "(end)") + ", then " + (gotB ? Printable(lineB) : "(end)");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static TProgram& program = *new TProgram;
    const std::string& folder = program.folder;
    program.Reset();
    WriteAll(folder + "input.visu", fuzzcheck::AsText(data, size));
    if (!program.Load(folder + "input.visu")) {
        // A file without a project section, or beyond the limits, is refused; what remains must
        // still be a project that saves.
        Require(program.Save(folder + "first.visu"), "the workspace left by a refused file did not save");
        return 0;
    }
    Require(program.Save(folder + "first.visu"), "the loaded project did not save");

    TFileHandling::New();
    QCoreApplication::sendPostedEvents();
    Require(program.Load(folder + "first.visu"), "the saved project did not load");
    Require(program.Save(folder + "second.visu"), "the project loaded again did not save");
    const std::string first = ReadAll(folder + "first.visu");
    const std::string second = ReadAll(folder + "second.visu");
    Require(first.starts_with("OVGENERAL\r\n"), "a saved project does not begin with its general section");
    Require(first == second,
            "saving, loading and saving again changed the project: " + FirstDifference(first, second));
    return 0;
}
