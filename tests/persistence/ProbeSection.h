#pragma once

#include "persistence/uFileLoader.h"

#include <array>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

// A persistent class with one key of every kind, a governing mode, and numbered keys governed
// by a count: the section "OVPROBE" the file format tests read and write.
enum class TSep { System, Point, Komma };

class TProbe : public TPersistent {
public:
    int Count = 7;
    double Ratio = 1.5;
    TColor Fill = clBtnFace;
    std::string Caption = "initial";
    TFontData Font{"Arial", 10, clRed, true, false, false, true};
    TSep Sep = TSep::Point;
    std::string FreeText = "free";
    double FreeNumber = 2.5;
    std::array<std::string, 4> Labels{"l0", "l1", "l2", "l3"};

    bool IsOn() const { return on; }
    void SetOn(bool value) { on = value; }
    int GetX() const { return x; }
    void SetX(int value) { x = value; }
    int GetY() const { return y; }
    void SetY(int value) { y = value; }
    const std::string& GetCaption() const { return Caption; }
    void SetCaption(std::string_view value) { Caption = value; }
    TSep GetSep() const { return Sep; }
    void SetSep(TSep value) { Sep = value; }
    // 0 standard, 1 free text, 2 free number: decides which of the two free keys is written.
    int GetMode() const;
    void SetMode(int value);
    // How many of the numbered labels are written (1..4).
    int GetLabelQty() const;
    void SetLabelQty(int value);
    // Label CurrentItemIndex.
    std::string GetLabel() const;
    void SetLabel(const std::string& value);

    auto Fields() const {
        return std::tie(Count, Ratio, on, Fill, x, y, Caption, Font, Sep, mode, FreeText, FreeNumber,
                        labelQty, Labels);
    }
    friend bool operator==(const TProbe& a, const TProbe& b) { return a.Fields() == b.Fields(); }
    friend void PrintTo(const TProbe& p, std::ostream* os);

    static inline TFLSet* Section = nullptr;
    static inline TFLEintrag* FreeTextKey = nullptr;
    static inline TFLEintrag* FreeNumberKey = nullptr;
    static inline std::array<TFLEintrag*, 4> LabelKeys{};

private:
    void UpdateModeKeys() const;
    void UpdateLabelKeys() const;

    bool on = false;
    int x = 1;
    int y = 2;
    int mode = 0;
    int labelQty = 1;
};

// Declares "OVPROBE"; loaded probes are created in store.
void DefineProbeSection(std::vector<std::unique_ptr<TProbe>>& store);
