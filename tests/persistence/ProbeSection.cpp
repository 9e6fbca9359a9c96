/*
 * Registers the OVPROBE section with the file loader. Its factory appends a new TProbe to the
 * caller's store, and one key is created per field. Some keys are written only when the probe's
 * state calls for them: mode chooses between freeText and freeNumber, and labelQty sets how many
 * label keys are written. The key objects are static and shared by every probe, so the mode and
 * labelQty getters and setters reset their Write flags from the probe at hand. Those keys are
 * registered before the keys they switch.
 */
#include "ProbeSection.h"

#include <algorithm>

int TProbe::GetMode() const {
    UpdateModeKeys();
    return mode;
}

void TProbe::SetMode(int value) {
    // Out-of-range values are pulled in, for example 5 becomes 2 and -1 becomes 0. Mode 0 writes
    // neither free key.
    mode = std::clamp(value, 0, 2);
    UpdateModeKeys();
}

void TProbe::UpdateModeKeys() const {
    FreeTextKey->Write = mode == 1;
    FreeNumberKey->Write = mode == 2;
}

int TProbe::GetLabelQty() const {
    UpdateLabelKeys();
    return labelQty;
}

void TProbe::SetLabelQty(int value) {
    // For example, 0 becomes 1 and 7 becomes 4.
    labelQty = std::clamp(value, 1, 4);
    UpdateLabelKeys();
}

void TProbe::UpdateLabelKeys() const {
    // label0 is always written. With labelQty 2, label0 and label1 are written and label2 and
    // label3 are not.
    for (int i = 1; i < 4; ++i)
        LabelKeys[std::size_t(i)]->Write = i < labelQty;
}

std::string TProbe::GetLabel() const {
    // All four label keys share this getter and setter, and the label is chosen by
    // TFileLoad::CurrentItemIndex. Outside 0..3 it reads empty, and a set is dropped.
    const int i = TFileLoad::CurrentItemIndex;
    return i >= 0 && i < 4 ? Labels[std::size_t(i)] : std::string();
}

void TProbe::SetLabel(const std::string& value) {
    const int i = TFileLoad::CurrentItemIndex;
    if (i >= 0 && i < 4) Labels[std::size_t(i)] = value;
}

void PrintTo(const TProbe& p, std::ostream* os) {
    *os << "{count " << p.Count << ", ratio " << p.Ratio << ", on " << p.on << ", fill " << p.Fill << ", pos "
        << p.x << "/" << p.y << ", caption \"" << p.Caption << "\", font " << p.Font.Name << "/"
        << p.Font.Size << "/" << p.Font.Color << "/" << p.Font.Bold << p.Font.Italic << p.Font.StrikeOut
        << p.Font.Underline << ", sep " << int(p.Sep) << ", mode " << p.mode << ", freeText \"" << p.FreeText
        << "\", freeNumber " << p.FreeNumber << ", labelQty " << p.labelQty << ", labels";
    for (const auto& label : p.Labels)
        *os << " \"" << label << "\"";
    *os << "}";
}

void DefineProbeSection(std::vector<std::unique_ptr<TProbe>>& store) {
    // The factory holds store by reference, so store must outlive every load through this section.
    TProbe::Section = &TFLSet::Create("OVPROBE", [&store] { return store.emplace_back(new TProbe).get(); });
    TFLEInteger::Create("count", &TProbe::Count);
    TFLEReal::Create("ratio", &TProbe::Ratio);
    TFLEBool::Create("on", &TProbe::IsOn, &TProbe::SetOn);
    TFLEColor::Create("fill", &TProbe::Fill);
    TFLEIntXY::Create("pos", &TProbe::GetX, &TProbe::SetX, &TProbe::GetY, &TProbe::SetY);
    TFLEString::Create("caption", &TProbe::GetCaption, &TProbe::SetCaption);
    TFLEFont::Create("font", &TProbe::Font);
    TFLEEnum::Create("sep", &TProbe::GetSep, &TProbe::SetSep, {"system", "point", "komma"});
    TFLEInteger::Create("mode", &TProbe::GetMode, &TProbe::SetMode);
    TProbe::FreeTextKey = &TFLEString::Create("freeText", &TProbe::FreeText);
    TProbe::FreeNumberKey = &TFLEReal::Create("freeNumber", &TProbe::FreeNumber);
    TFLEInteger::Create("labelQty", &TProbe::GetLabelQty, &TProbe::SetLabelQty);
    for (int i = 0; i < 4; ++i)
        TProbe::LabelKeys[std::size_t(i)] =
            &TFLEString::Create("label" + std::to_string(i), &TProbe::GetLabel, &TProbe::SetLabel)
                 .SetIndex(i);
    // Before any probe is seen, the flags match mode 0 and labelQty 1.
    TProbe::FreeTextKey->Write = false;
    TProbe::FreeNumberKey->Write = false;
    for (int i = 1; i < 4; ++i)
        TProbe::LabelKeys[std::size_t(i)]->Write = false;
}
