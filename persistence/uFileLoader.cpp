/*
 * Keeps the section list, the line writer and the line reader of the project file, and maps
 * sections and their typed key lines to the getters and setters of persistent objects. Sections
 * and entries are declared at start-up: TFLSet::Create makes a section current, and each entry's
 * Create appends to that section, so a section must be created before its entries. Saving walks a
 * section's entries and writes "key value" lines through TFileLoad::WriteLine. Loading reads the
 * file with ReadFile, and LoadSections then finds each tag line's section; that section creates
 * its object and sends each key line to an entry through MatchEntry. An entry sets
 * CurrentItemIndex to its Index before each getter or setter call, and the entry kinds differ only
 * in how they turn a value into text and back.
 */
#include "persistence/uFileLoader.h"

#include "channels/uNumConvert.h"
#include "persistence/uLineFile.h"

#include <stdexcept>

namespace {

// Tags and keys are cut to this many characters, so two keys that differ only after the 16th
// character end up equal.
constexpr std::size_t MaxNameLength = 16;

// Function-local statics are built on first use, so start-up code in other files can register
// sections whatever order static initialisation runs in.
std::vector<std::unique_ptr<TFLSet>>& ProjectSections() {
    static std::vector<std::unique_ptr<TFLSet>> sections;
    return sections;
}

TLineWriter& ProjectWriter() {
    static TLineWriter writer;
    return writer;
}

TLineReader& ProjectReader() {
    static TLineReader reader;
    return reader;
}

std::string CutName(std::string_view name) {
    return std::string(name.substr(0, MaxNameLength));
}

// Every byte up to and including a space counts as blank, and an empty string is blank; ReadFile
// refuses such a name.
bool IsBlank(std::string_view s) {
    for (char c : s)
        if (static_cast<unsigned char>(c) > ' ') return false;
    return true;
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// Folds only ASCII letters, so "Komma" equals "komma" but non-ASCII bytes must match exactly.
bool EqualNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = char(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = char(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

// The characters after the first occurrence of name up to the next blank or the end;
// false when name does not occur.
bool FieldAfter(std::string_view value, std::string_view name, std::string_view& field) {
    const std::size_t p = value.find(name);
    if (p == std::string_view::npos) return false;
    // Example: in `name="A" size=10 color=$FF`, the name "size=" gives the field "10".
    field = value.substr(p + name.size());
    field = field.substr(0, field.find(' '));
    return true;
}

// An optional "-" and a run of digits from pos; pos ends after it. False without a digit.
bool ScanSignedDigits(std::string_view s, std::size_t& pos, std::int32_t& value) {
    // The start is kept so that the sign is part of the converted text. Example: "x=-12 y=5" with
    // pos 2 converts "-12" and leaves pos at 5; a lone "-" returns false.
    const std::size_t start = pos;
    if (pos < s.size() && s[pos] == '-') ++pos;
    const std::size_t digits = pos;
    while (pos < s.size() && IsDigit(s[pos]))
        ++pos;
    if (pos == digits) return false;
    bool ok = false;
    value = TryStrToIntDigits(s.substr(start, pos - start), ok);
    return ok;
}

} // namespace

// TFileLoad

const std::vector<std::unique_ptr<TFLSet>>& TFileLoad::Sections() {
    return ProjectSections();
}

// Matches by prefix and the first registered section wins, so the line "OVLEDX" also matches a
// section tagged "OVLED" if that one is found first.
TFLSet* TFileLoad::FindSection(std::string_view line) {
    for (const auto& set : ProjectSections())
        if (set->TagBegins(line)) return set.get();
    return nullptr;
}

TFLSet* TFileLoad::SectionByTag(std::string_view tag) {
    for (const auto& set : ProjectSections())
        if (set->Tag == tag) return set.get();
    return nullptr;
}

// Non-tag lines reaching this loop are lines before the first tag or lines of unknown sections,
// and they are skipped. LoadSet consumes its key lines and pushes the next tag line back, so the
// loop sees that tag. onTag runs before the lookup and so also sees unknown tags.
int TFileLoad::LoadSections(const std::function<bool()>& onTag) {
    std::string line;
    bool got = false;
    int loaded = 0;
    for (;;) {
        ReadLine(line, got);
        if (!got) break;
        if (!TFLSet::IsTagLine(line)) continue;
        if (onTag && !onTag()) break;
        if (TFLSet* set = FindSection(line)) {
            set->LoadSet();
            ++loaded;
        }
    }
    return loaded;
}

void TFileLoad::OpenWrite(bool& ok) {
    ok = ProjectWriter().Open(ProjectFile);
}

// In captured text every line ends with CR LF.
void TFileLoad::WriteLine(std::string_view text) {
    if (CapturedText) {
        CapturedText->append(text);
        CapturedText->append("\r\n");
        return;
    }
    ProjectWriter().WriteLine(text);
}

bool TFileLoad::CloseWrite() {
    return ProjectWriter().Close();
}

int TFileLoad::WriteError() {
    return ProjectWriter().Error();
}

std::string TFileLoad::WriteErrorFolder() {
    return ProjectWriter().ErrorFolder();
}

bool TFileLoad::WriteKeptOldFile() {
    return ProjectWriter().OldFileKept();
}

// The reader is cleared before the blank-name check, so a refused name leaves no lines from an
// earlier read.
void TFileLoad::ReadFile(bool& ok) {
    ProjectReader().Clear();
    ok = !IsBlank(ProjectFile) && ProjectReader().ReadFile(ProjectFile);
}

std::string TFileLoad::StoppedSaveCopy() {
    return ProjectReader().StoppedSaveCopy();
}

void TFileLoad::ReadLine(std::string& text, bool& got) {
    got = ProjectReader().ReadLine(text);
}

void TFileLoad::PushBackLine() {
    ProjectReader().PushBackLine();
}

void TFileLoad::ClearLines() {
    ProjectReader().Clear();
}

int TFileLoad::LineIndex() {
    return ProjectReader().LineIndex();
}

int TFileLoad::LineCount() {
    return ProjectReader().LineCount();
}

// Clearing the list destroys every section, and each destructor already resets CurrentSet when it
// points at that section.
void InitFileLoader() {
    ProjectSections().clear();
    ProjectReader().Clear();
    TFileLoad::CurrentSet = nullptr;
    TFileLoad::CurrentObject = nullptr;
    TFileLoad::CurrentItemIndex = 0;
    TFileLoad::Loading = false;
    TFileLoad::Saving = false;
}

// TFLSet

TFLSet::TFLSet(std::string_view tag) : Tag(CutName(tag)) {
    // Blanks at the end are trimmed after cutting, so "OVLED " and "OVLED" give the same tag.
    while (!Tag.empty() && Tag.back() == ' ')
        Tag.pop_back();
    // Entries created from now on join this section.
    TFileLoad::CurrentSet = this;
}

TFLSet::~TFLSet() {
    // Keeps AddToCurrentSet from appending to a destroyed section.
    if (TFileLoad::CurrentSet == this) TFileLoad::CurrentSet = nullptr;
}

TFLSet& TFLSet::Create(std::string_view tag, TCreateObject createObject) {
    auto& sections = ProjectSections();
    // Built with new because the constructor is protected and std::make_unique cannot reach it.
    sections.push_back(std::unique_ptr<TFLSet>(new TFLSet(tag)));
    sections.back()->CreateObject = std::move(createObject);
    return *sections.back();
}

void TFLSet::SetCustomIO(TCustomSave save, TCustomLoad load) {
    Custom = true;
    CustomSave = std::move(save);
    CustomLoad = std::move(load);
}

void TFLSet::SaveSet() {
    // A custom section writes only its tag here, and CustomSave writes the rest.
    PutLine(Tag);
    if (Custom) {
        if (CustomSave) CustomSave();
        return;
    }
    std::string text;
    for (const auto& entry : Entries) {
        // Checked here, not before the loop: a governing key's getter has just set it.
        if (!entry->Write) continue;
        // When a getter returns false the line is just the key and a blank; Load ignores that
        // empty value except for fonts, which then load the default font.
        text.clear();
        entry->Save(text);
        lineBuffer.assign(entry->Key);
        lineBuffer += ' ';
        lineBuffer += text;
        PutLine(lineBuffer);
    }
}

void TFLSet::LoadSet() {
    // With no CreateObject, CurrentObject is null and LoadLines reads the section's lines but
    // applies none of them.
    TFileLoad::CurrentObject = CreateObject ? CreateObject() : nullptr;
    LoadLines();
}

void TFLSet::LoadLines() {
    // Reset for each section, so the fast path in MatchEntry starts again at the first entry.
    expectedEntry = 0;
    while (GetLine(lineBuffer)) {
        if (lineBuffer.empty()) continue;
        if (IsTagLine(lineBuffer)) {
            // The tag line belongs to the next section, and LoadSections must read it again.
            UngetLine();
            return;
        }
        if (!TFileLoad::CurrentObject) continue;
        if (Custom) {
            if (CustomLoad) CustomLoad(lineBuffer);
        } else {
            MatchEntry(lineBuffer);
        }
    }
}

void TFLSet::MatchEntry(std::string_view line) {
    const auto keyBegins = [line](const TFLEintrag& entry) {
        // The size check comes first so that line[Key.size()] stays in range. The key must be
        // followed by a blank, so "ledColor1" does not take the line "ledColor10 $000000FF".
        return line.size() > entry.Key.size() && line[entry.Key.size()] == ' ' && line.starts_with(entry.Key);
    };
    // With lines in declaration order each line matches here in one step.
    if (expectedEntry < Entries.size() && keyBegins(*Entries[expectedEntry])) {
        Entries[expectedEntry++]->Load(line);
        return;
    }
    // A line out of order falls back to the first entry that matches, and matching resumes after
    // that entry; a line whose key no entry has is ignored.
    for (std::size_t i = 0; i < Entries.size(); ++i) {
        if (keyBegins(*Entries[i])) {
            expectedEntry = i + 1;
            Entries[i]->Load(line);
            return;
        }
    }
}

void TFLSet::ValueCopy(TPersistent* target, TPersistent* source) {
    // Write flags are not checked, so every entry's value is copied.
    for (const auto& entry : Entries)
        entry->ValueCopy(target, source);
}

void TFLSet::PutLine(std::string_view text) {
    // Goes through TFileLoad::WriteLine so that CapturedText takes the line when it is set.
    TFileLoad::WriteLine(text);
}

bool TFLSet::GetLine(std::string& text) {
    bool got = false;
    TFileLoad::ReadLine(text, got);
    return got;
}

void TFLSet::UngetLine() {
    TFileLoad::PushBackLine();
}

// TFLEintrag

TFLEintrag::TFLEintrag(std::string_view key) : Key(CutName(key)) {}

TFLEintrag& TFLEintrag::SetIndex(std::int32_t index) {
    // Returns the entry so that the call can follow Create. An entry without SetIndex still sets
    // CurrentItemIndex to 0 before its accessors.
    Index = index;
    Indexed = true;
    return *this;
}

std::string_view TFLEintrag::ValueOf(std::string_view line) const {
    // Skips the key and the single blank that MatchEntry checked. Example: "colorQty 3" gives "3",
    // and a line of only the key gives an empty value.
    return line.size() > Key.size() ? line.substr(Key.size() + 1) : std::string_view();
}

TFLEintrag& TFLEintrag::AddToCurrentSet(std::unique_ptr<TFLEintrag> entry) {
    // Throws std::logic_error when no section exists yet; otherwise the section owns the entry.
    if (!CurrentSet) throw std::logic_error("section entry '" + entry->Key + "' declared before its section");
    CurrentSet->Entries.push_back(std::move(entry));
    return *CurrentSet->Entries.back();
}

// The kinds

void TFLEInteger::Format(std::int32_t value, std::string& text) const {
    // Appends to text, which SaveSet has cleared beforehand.
    text += std::to_string(value);
}

bool TFLEInteger::Parse(std::string_view text, std::int32_t& value) const {
    bool ok = false;
    value = TryStrToIntDigits(text, ok);
    return ok;
}

void TFLEReal::Format(double value, std::string& text) const {
    text += FloatToStrComma(value);
}

bool TFLEReal::Parse(std::string_view text, double& value) const {
    bool ok = false;
    value = TryStrToRealAnySep(text, ok);
    return ok;
}

void TFLEBool::Format(bool value, std::string& text) const {
    text += BoolToWord(value);
}

bool TFLEBool::Parse(std::string_view text, bool& value) const {
    bool ok = false;
    value = StrToBoolWord(text, ok);
    return ok;
}

void TFLEColor::Format(TColor value, std::string& text) const {
    text += ColorToHexStr(value);
}

bool TFLEColor::Parse(std::string_view text, TColor& value) const {
    bool ok = false;
    // TryStrToIntAny takes both the hexadecimal form that Format writes and decimal, and the
    // result is cast to TColor.
    value = static_cast<TColor>(TryStrToIntAny(text, ok));
    return ok;
}

void TFLEString::Format(const std::string& value, std::string& text) const {
    text += '"';
    text += value;
    text += '"';
}

bool TFLEString::Parse(std::string_view text, std::string& value) const {
    // Quotes inside the value are not escaped, and reading strips only the outer pair, so `"a"b"`
    // reads as a"b. A lone quote is refused because the size is below 2.
    if (text.size() < 2 || text.front() != '"' || text.back() != '"') return false;
    value.assign(text.substr(1, text.size() - 2));
    return true;
}

void TFLEFont::Format(const TFontData& value, std::string& text) const {
    text += "name=\"";
    text += value.Name;
    text += "\" size=";
    text += std::to_string(value.Size);
    text += " color=";
    text += ColorToHexStr(value.Color);
    const std::pair<bool, const char*> styles[] = {{value.Bold, "bold"},
                                                   {value.Italic, "italic"},
                                                   {value.StrikeOut, "strikeout"},
                                                   {value.Underline, "underline"}};
    // " style=" is written only before the first set flag, and commas come before later ones. Bold
    // and Underline give " style=bold,underline"; with no flag set there is no style field.
    const char* separator = " style=";
    for (const auto& [set, word] : styles) {
        if (!set) continue;
        text += separator;
        text += word;
        separator = ",";
    }
}

bool TFLEFont::Parse(std::string_view text, TFontData& value) const {
    // Starts from the default font, and because Parse always returns true the setter always runs;
    // a field that is missing or does not convert keeps its default.
    value = TFontData();
    const std::size_t name = text.find("name=\"");
    if (name != std::string_view::npos) {
        // 6 is the length of `name="`. The name ends at the next quote, and an empty name keeps
        // the default.
        const std::size_t start = name + 6;
        const std::size_t end = text.find('"', start);
        if (end != std::string_view::npos && end > start) value.Name.assign(text.substr(start, end - start));
    }
    std::string_view field;
    bool ok = false;
    if (FieldAfter(text, "size=", field)) {
        const std::int32_t size = TryStrToIntDigits(field, ok);
        if (ok) value.Size = size;
    }
    if (FieldAfter(text, "color=", field)) {
        const std::int32_t color = TryStrToIntAny(field, ok);
        if (ok) value.Color = static_cast<TColor>(color);
    }
    if (FieldAfter(text, "style=", field)) {
        // Each word is searched for anywhere in the field, in any order.
        value.Bold = field.find("bold") != std::string_view::npos;
        value.Italic = field.find("italic") != std::string_view::npos;
        value.StrikeOut = field.find("strikeout") != std::string_view::npos;
        value.Underline = field.find("underline") != std::string_view::npos;
    }
    return true;
}

TFLEEnum& TFLEEnum::Create(std::string_view key, TFLGetter<std::int32_t> getter,
                           TFLSetter<std::int32_t> setter, std::vector<std::string> words) {
    // Words is filled after the entry has joined the section; a word's position in the list is the
    // value it stands for.
    TFLEEnum& entry = TFLETyped::Create(key, std::move(getter), std::move(setter));
    entry.Words = std::move(words);
    return entry;
}

void TFLEEnum::Format(std::int32_t value, std::string& text) const {
    // A value outside the list writes nothing, so the line holds only the key and is skipped on
    // load.
    if (value >= 0 && std::size_t(value) < Words.size()) text += Words[std::size_t(value)];
}

bool TFLEEnum::Parse(std::string_view text, std::int32_t& value) const {
    for (std::size_t i = 0; i < Words.size(); ++i) {
        if (EqualNoCase(text, Words[i])) {
            value = std::int32_t(i);
            return true;
        }
    }
    return false;
}

TFLEIntXY& TFLEIntXY::Create(std::string_view key, TFLGetter<std::int32_t> getterX,
                             TFLSetter<std::int32_t> setterX, TFLGetter<std::int32_t> getterY,
                             TFLSetter<std::int32_t> setterY) {
    auto entry = std::make_unique<TFLEIntXY>(key);
    entry->GetterX = std::move(getterX);
    entry->SetterX = std::move(setterX);
    entry->GetterY = std::move(getterY);
    entry->SetterY = std::move(setterY);
    return static_cast<TFLEIntXY&>(AddToCurrentSet(std::move(entry)));
}

void TFLEIntXY::Save(std::string& text) {
    std::int32_t x = 0, y = 0;
    CurrentItemIndex = Index;
    // When either getter fails, the value text stays empty and Load then rejects the line.
    if (!GetterX(CurrentObject, x) || !GetterY(CurrentObject, y)) return;
    text += "x=";
    text += std::to_string(x);
    text += " y=";
    text += std::to_string(y);
}

void TFLEIntXY::Load(std::string_view line) {
    const std::string_view text = ValueOf(line);
    if (text.empty() || text.front() != 'x') return;
    // The text is taken as fixed layout: "x=" is not checked past the 'x'. Example: "x=120 y=-8"
    // scans "120" from 2 to 5, skips the separator at 5, finds 'y' at 6, and scans "-8" from 8.
    std::size_t pos = 2;
    std::int32_t x = 0, y = 0;
    if (!ScanSignedDigits(text, pos, x)) return;
    ++pos; // the separator, normally a blank
    if (pos >= text.size() || text[pos] != 'y') return;
    pos += 2; // "y="
    if (!ScanSignedDigits(text, pos, y)) return;
    // The index is set only once both numbers have converted, just before the two setters run.
    CurrentItemIndex = Index;
    SetterX(CurrentObject, x);
    SetterY(CurrentObject, y);
}

void TFLEIntXY::ValueCopy(TPersistent* target, TPersistent* source) {
    std::int32_t x = 0, y = 0;
    // Copies only when both getters succeed, so target never gets a half-copied pair.
    CurrentItemIndex = Index;
    if (!GetterX(source, x) || !GetterY(source, y)) return;
    SetterX(target, x);
    SetterY(target, y);
}
