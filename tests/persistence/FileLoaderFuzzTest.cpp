/*
 * Feeds the loaders thousands of damaged project files to show that reading never fails, that
 * section loading consumes every line, and that no loaded text field holds a line break. A seed
 * file is first written with the project writers: a hand-written OVCOMMENT section and two probe
 * sections. Each round then either mutates that seed or replaces it with random bytes. The round
 * reads the result with TFileLoad, loads its sections, and then loads settings from the same file
 * through TSettingLoad.
 */
#include "FileTestSupport.h"
#include "ProbeSection.h"
#include "persistence/uSettingLoader.h"

#include <gtest/gtest.h>

#include <random>

namespace {

// Pieces that steer mutations toward the reader's branches.
const char* const Tokens[] = {"OVPROBE", "OVCOMMENT",   "\n",    "\r\n",    "\r",         "\"",
                              "x=",      "y=",          "-",     "name=\"", "size=",      "color=",
                              "style=",  "bold,italic", "$",     "count ",  "pos ",       "caption ",
                              "font ",   "sep ",        "mode ", "label3 ", "9999999999", "\xEF\xBB\xBF",
                              " ",       "0",           "komma", ",",       "."};

// Applies 1 to 8 random edits to a copy: overwrite one byte, insert a token, erase up to 40 chars,
// duplicate a slice of up to 200 chars, truncate, or insert a run of up to 20 equal bytes. pick(n)
// includes n, so at ranges over 0..size: an insert there appends, and a resize there keeps the
// whole string.
std::string Mutate(std::string s, std::mt19937& rng) {
    const auto pick = [&rng](std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n)(rng); };
    const int steps = 1 + int(pick(7));
    for (int i = 0; i < steps; ++i) {
        const std::size_t at = pick(s.size());
        switch (pick(5)) {
        case 0:
            // at may equal size, so it is clamped to the last byte; an empty string is left alone.
            if (!s.empty()) s[std::min(at, s.size() - 1)] = char(pick(255));
            break;
        case 1:
            s.insert(at, Tokens[pick(std::size(Tokens) - 1)]);
            break;
        case 2:
            s.erase(at, pick(40));
            break;
        case 3:
            s.insert(at, s.substr(pick(s.size()), pick(200)));
            break;
        case 4:
            s.resize(at);
            break;
        default:
            s.insert(at, std::string(pick(20), char(pick(255))));
            break;
        }
    }
    return s;
}

// Every tenth round uses 0 to 2000 uniformly random bytes instead of a mutation, reaching inputs
// that share nothing with the seed's shape.
std::string RandomBytes(std::mt19937& rng) {
    std::string s(std::uniform_int_distribution<std::size_t>(0, 2000)(rng), '\0');
    for (char& c : s)
        c = char(std::uniform_int_distribution<int>(0, 255)(rng));
    return s;
}

class ReaderFuzzTest : public ::testing::Test {
protected:
    // Resets both loaders before declaring anything. It then declares the probe section, an
    // OVCOMMENT section whose reader just collects raw lines, and a settings section OVPROBE bound
    // to settingsProbe, followed by font and pos entries. The settings loader is pointed at the
    // same file as the project loader.
    void SetUp() override {
        InitFileLoader();
        InitSettingLoader();
        DefineProbeSection(loaded);
        TFLSet::Create("OVCOMMENT", [this] {
            return &comments;
        }).SetCustomIO({}, [this](std::string_view line) { comments.lines.emplace_back(line); });
        TSLSet::Create("OVPROBE", &settingsProbe);
        TFLEFont::Create("font", &TProbe::Font);
        TFLEIntXY::Create("pos", &TProbe::GetX, &TProbe::SetX, &TProbe::GetY, &TProbe::SetY);
        TFileLoad::ProjectFile = files.Path("fuzz.visu");
        TSettingLoad::SetFileName(TFileLoad::ProjectFile);
    }
    // Clears the settings file name and resets both loaders so later tests start without these
    // sections.
    void TearDown() override {
        TSettingLoad::SetFileName("");
        InitSettingLoader();
        InitFileLoader();
    }

    // Writes a small valid file for the mutations to start from. The OVCOMMENT section is written
    // by hand with WriteLine, while the two probes go through SaveSet. Probe a uses mode 1, four
    // labels and a caption holding quotes; probe b uses mode 2.
    std::string Seed() {
        TProbe a;
        a.SetMode(1);
        a.SetLabelQty(4);
        a.Caption = "say \"hi\"";
        TProbe b;
        b.SetMode(2);
        bool ok = false;
        TFileLoad::OpenWrite(ok);
        TFileLoad::WriteLine("OVCOMMENT");
        TFileLoad::WriteLine("12 comment");
        for (TProbe* p : {&a, &b}) {
            // SaveSet writes the section of CurrentObject, so it is set before each call.
            TFileLoad::CurrentObject = p;
            TProbe::Section->SaveSet();
        }
        TFileLoad::CloseWrite();
        return TTempFiles::ReadAll(TFileLoad::ProjectFile);
    }

    // Owns the lines the OVCOMMENT reader collects, so each round can clear them.
    struct TComments : TPersistent {
        std::vector<std::string> lines;
    } comments;
    TTempFiles files;
    std::vector<std::unique_ptr<TProbe>> loaded;
    TProbe settingsProbe;
};

TEST_F(ReaderFuzzTest, RandomAndMutatedFilesNeverBreakTheReader) {
    const std::string seed = Seed();
    // The fixed seed makes every run produce the same 8000 inputs, so a failure repeats.
    std::mt19937 rng(20240611);
    for (int i = 0; i < 8000; ++i) {
        const std::string content = i % 10 == 0 ? RandomBytes(rng) : Mutate(seed, rng);
        files.Write("fuzz.visu", content);
        bool ok = false;
        TFileLoad::ReadFile(ok);
        ASSERT_TRUE(ok);
        TFileLoad::LoadSections();
        // After LoadSections the line index must have reached the line count, whatever the bytes
        // were.
        EXPECT_EQ(TFileLoad::LineIndex(), TFileLoad::LineCount());
        TFileLoad::ClearLines();
        TSettingLoad::LoadSettings();
        // Every probe loaded in this round is checked; an ASSERT ends the whole loop at the first
        // line break found.
        for (const auto& probe : loaded)
            for (const std::string* text : {&probe->Caption, &probe->FreeText, &probe->Font.Name})
                ASSERT_EQ(text->find('\n'), std::string::npos);
        // Loaded probes and comment lines are cleared so each round checks only its own results.
        loaded.clear();
        comments.lines.clear();
    }
}

} // namespace
