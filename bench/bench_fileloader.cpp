/*
 * Times writing and reading a project file of SectionCount sections through the file loader.
 * DefineBenchSection registers one section type whose factory hands out pool elements, along with
 * 20 keys bound to TBenchElement members. TBenchProject owns a temporary directory, the element
 * pool and the next index that the factory advances. Save writes each pool element through the
 * first registered section. Load reads the file back, so every section read calls the factory
 * once, and next ends as the count of sections read.
 */
#include "persistence/uFileLoader.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

// A project of 1000 sections of 20 keys each, written and read through the section format.

namespace {

constexpr int SectionCount = 1000;

// The 20 keys below map onto these fields. The position key goes through the GetX/SetX and
// GetY/SetY accessors rather than straight to the fields.
class TBenchElement : public TPersistent {
public:
    int Left = 120, Top = 80, Width = 200, Height = 60, Source = 17, Output = 18, Decimals = 2,
        FrameWidth = 1;
    double Min = -10.5, Max = 250.25, Value = 0.125;
    bool Visible = true, ShowUnit = false;
    TColor BackColor = clBtnFace, FrameColor = 0x00C0C0C0;
    std::string Name = "Anzeige 12", Unit = "°C";
    TFontData Font{"DejaVu Sans", 10, clBlack, true, false, false, false};
    int Align = 1;

    int GetX() const { return Left; }
    void SetX(int v) { Left = v; }
    int GetY() const { return Top; }
    void SetY(int v) { Top = v; }
};

// The factory reuses pool[next] and appends a new element only when next has reached the pool's
// end. Because the pool starts with SectionCount elements, reading 1000 sections reuses elements 0
// to 999 and never grows it.
void DefineBenchSection(std::vector<std::unique_ptr<TBenchElement>>& pool, std::size_t& next) {
    TFLSet::Create("OVDIGITAL", [&pool, &next]() -> TPersistent* {
        if (next == pool.size()) pool.push_back(std::make_unique<TBenchElement>());
        return pool[next++].get();
    });
    TFLEIntXY::Create("position", &TBenchElement::GetX, &TBenchElement::SetX, &TBenchElement::GetY,
                      &TBenchElement::SetY);
    TFLEInteger::Create("width", &TBenchElement::Width);
    TFLEInteger::Create("height", &TBenchElement::Height);
    TFLEInteger::Create("source", &TBenchElement::Source);
    TFLEInteger::Create("output", &TBenchElement::Output);
    TFLEInteger::Create("decimals", &TBenchElement::Decimals);
    TFLEInteger::Create("frameWidth", &TBenchElement::FrameWidth);
    TFLEInteger::Create("left", &TBenchElement::Left);
    TFLEInteger::Create("top", &TBenchElement::Top);
    TFLEReal::Create("scaleMin", &TBenchElement::Min);
    TFLEReal::Create("scaleMax", &TBenchElement::Max);
    TFLEReal::Create("initVal", &TBenchElement::Value);
    TFLEBool::Create("visible", &TBenchElement::Visible);
    TFLEBool::Create("showUnit", &TBenchElement::ShowUnit);
    TFLEColor::Create("backColor", &TBenchElement::BackColor);
    TFLEColor::Create("frameColor", &TBenchElement::FrameColor);
    TFLEString::Create("denom", &TBenchElement::Name);
    TFLEString::Create("unit", &TBenchElement::Unit);
    TFLEFont::Create("font", &TBenchElement::Font);
    TFLEEnum::Create("align", &TBenchElement::Align, &TBenchElement::Align, {"left", "center", "right"});
}

struct TBenchProject {
    // The loader is initialised before the section is defined. ProjectFile points into the
    // temporary directory, so each run writes a fresh bench.visu.
    TBenchProject() {
        InitFileLoader();
        DefineBenchSection(pool, next);
        TFileLoad::ProjectFile = dir.filePath("bench.visu").toStdString();
        for (int i = 0; i < SectionCount; ++i)
            pool.push_back(std::make_unique<TBenchElement>());
    }
    ~TBenchProject() { InitFileLoader(); }

    // The ok flag from OpenWrite is not checked. CurrentObject must be set before each SaveSet
    // call, because that is the element whose fields get written.
    void Save() {
        bool ok = false;
        TFileLoad::OpenWrite(ok);
        for (const auto& element : pool) {
            TFileLoad::CurrentObject = element.get();
            TFileLoad::Sections().front()->SaveSet();
        }
        TFileLoad::CloseWrite();
    }

    // Resetting next to 0 makes the factory hand out the pool from its start again. ClearLines
    // runs after LoadSections has consumed the read lines.
    void Load() {
        next = 0;
        bool ok = false;
        TFileLoad::ReadFile(ok);
        TFileLoad::LoadSections();
        TFileLoad::ClearLines();
    }

    QTemporaryDir dir;
    std::vector<std::unique_ptr<TBenchElement>> pool;
    std::size_t next = 0;
};

// Items count sections, so each Save adds 1000.
void BM_WriteProject1000x20(benchmark::State& state) {
    TBenchProject project;
    for (auto _ : state)
        project.Save();
    state.SetItemsProcessed(state.iterations() * SectionCount);
}
BENCHMARK(BM_WriteProject1000x20)->Unit(benchmark::kMillisecond);

// Saves once before timing so that the file exists. After the last Load, next must equal
// SectionCount, otherwise the run is marked as failed.
void BM_ReadProject1000x20(benchmark::State& state) {
    TBenchProject project;
    project.Save();
    for (auto _ : state)
        project.Load();
    if (project.next != SectionCount) state.SkipWithError("not every section was read");
    state.SetItemsProcessed(state.iterations() * SectionCount);
}
BENCHMARK(BM_ReadProject1000x20)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
