#pragma once

#include "persistence/uPersistent.h"
#include "platform/uColors.h"
#include "platform/uFont.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// The section file format of the project and the settings file. Every persistent class
// declares, once at start-up, a section: a tag line ("OV...") followed by typed key lines,
// each key bound to a getter and a setter of the class. A declaration reads:
//
//   class TOVLed : public QWidget, public TPersistent {
//   public:
//       static TOVLed* ElemCreate(); // a new LED on the current sheet
//       static void DefineSet();
//       std::string Caption;
//       int GetColorQty() const;
//       void SetColorQty(int n); // clamps, stores, switches the write flags of ColorKeys
//       TColor GetColor() const; // colour number CurrentItemIndex
//       void SetColor(TColor c);
//   private:
//       static inline TFLEintrag* ColorKeys[11];
//   };
//
//   void TOVLed::DefineSet() {
//       TFLSet::Create("OVLED", &TOVLed::ElemCreate);
//       TFLEString::Create("caption", &TOVLed::Caption);
//       TFLEInteger::Create("colorQty", &TOVLed::GetColorQty, &TOVLed::SetColorQty);
//       for (int n = 1; n <= 10; ++n)
//           ColorKeys[n] = &TFLEColor::Create("ledColor" + std::to_string(n), &TOVLed::GetColor,
//                                             &TOVLed::SetColor).SetIndex(n);
//   }
//
// Entries join the section created last; their order is the order of the key lines.
// Getters and setters run on TFileLoad::CurrentObject with CurrentItemIndex set to the
// entry's index. The getter and the setter of a governing key (a mode, a count) switch the
// Write flags of the keys that depend on it; since the governing key comes first, each
// object saves exactly the keys it uses. Main thread only.

class TFLSet;
class TFLEintrag;

// Class-level state of the project file: the sections, the object being saved or loaded,
// and the line writer and reader of TFileLoad::ProjectFile.
class TFileLoad {
public:
    // The object whose getters and setters the entries call.
    static inline TPersistent* CurrentObject = nullptr;
    // The sub-item (curve, axis, switch...) that indexed accessors act on.
    static inline std::int32_t CurrentItemIndex = 0;
    // The section that new entries join: the one created last.
    static inline TFLSet* CurrentSet = nullptr;
    // The project file (full path) and its folder with a trailing separator.
    static inline std::string ProjectFile;
    static inline std::string ProjectPath;
    // A save or load starts only while both are false.
    static inline bool Loading = false;
    static inline bool Saving = false;

    // The project sections in registration order.
    static const std::vector<std::unique_ptr<TFLSet>>& Sections();
    // The first project section whose tag begins the line, or null.
    static TFLSet* FindSection(std::string_view line);
    // The project section with exactly this tag, or null.
    static TFLSet* SectionByTag(std::string_view tag);
    // Reads the remaining lines: each known section loads; lines before the first tag and
    // sections with an unknown tag are skipped. onTag runs at every tag line first, and reading
    // stops when it returns false. Returns the number of sections that loaded.
    static int LoadSections(const std::function<bool()>& onTag = {});

    // Writes ProjectFile: the general section, the channel comments, every port, and every
    // sheet followed by its instruments. ok is false when the file cannot be written (the old
    // file then stays as it was, unless a write in place failed midway, see TFileSave) or a save
    // or load is running.
    static void SaveProject(bool& ok);
    // Why the last SaveProject failed: whether the file could not be created (else a write
    // failed), and the system's error number; 0 when a save or load was running. The folder is
    // named where it is the cause (missing, or no new file may be made in it). Whether the old
    // file stays as it was.
    static inline bool SaveOpenFailed = false;
    static inline int SaveError = 0;
    static inline std::string SaveErrorFolder;
    static inline bool SaveKeptOldFile = false;
    // The project as SaveProject would write it, made in memory without the progress dialog;
    // empty while a save or load is running.
    static std::string ProjectText();
    // Whether the project differs from how it was when last loaded, saved, made new or marked
    // unchanged.
    static bool ProjectChanged();
    static void MarkUnchanged();
    // The most interfaces and instruments (attached elements not counted) a project may hold: far
    // above any real project, and below what the program could no longer load, connect or paint
    // smoothly. Tens of thousands of overlapping instruments overflow Qt's painting; edit mode
    // draws every instrument's picture at a cost that grows with the whole window (2000 load in
    // about two seconds); connecting takes up to 100 ms per serial port.
    static constexpr int MaxPorts = 32;
    static constexpr int MaxInstruments = 2000;

    // Reads ProjectFile into the workspace, which the caller has reset. ok is false when the
    // name is blank, the file cannot be read, a save or load is running, no line of the file is
    // a known section tag (not a project: garbage, UTF-16, empty), or the project holds more than
    // MaxPorts interfaces or MaxInstruments instruments; reading stops at the first beyond the limit,
    // and the caller resets the workspace again. Reading also stops, with ok false, once the
    // program closes. Otherwise a file loads what it can with ok true.
    // A file whose save in place stopped part way loads the project as it was before that save,
    // from its copy, and says so in a message; the project keeps the file's name, so that the next
    // save writes it there. Without its copy it is refused, and LoadProblem says why.
    static void LoadProject(bool& ok);
    // Why the last LoadProject failed, for the user after the open-error message; empty when
    // the file could not be read at all, or the load succeeded.
    static inline std::string LoadProblem;

    // What the project looked like when it counted as unchanged.
    static inline std::string UnchangedText;
    // While set, WriteLine appends the lines here instead of writing the file.
    static inline std::string* CapturedText = nullptr;

    static void OpenWrite(bool& ok);
    static void WriteLine(std::string_view text);
    // False when a write failed (the file is incomplete).
    static bool CloseWrite();
    // Why OpenWrite or CloseWrite failed: the system's error number (or FileSaveReplaced), and the
    // folder at fault; and whether the old file stays as it was.
    static int WriteError();
    static std::string WriteErrorFolder();
    static bool WriteKeptOldFile();
    // Reads the whole project file into the line list; false when the name is blank or the
    // file is missing, not a regular file, unreadable or larger than 64 MiB. A file whose save in
    // place stopped part way is read from the copy of its old content (TLineReader).
    static void ReadFile(bool& ok);
    // The copy the file last read named because its save stopped part way; empty when none.
    static std::string StoppedSaveCopy();
    static void ReadLine(std::string& text, bool& got);
    static void PushBackLine();
    static void ClearLines();
    // The index of the next line to read, and the number of lines (progress).
    static int LineIndex();
    static int LineCount();
};

// Start-up: an empty section list and line list, both flags false.
void InitFileLoader();

// One section: a tag and its entries, or custom routines that write and read its lines.
class TFLSet {
public:
    using TCreateObject = std::function<TPersistent*()>;
    using TCustomSave = std::function<void()>;
    using TCustomLoad = std::function<void(std::string_view line)>;

    // Appends a project section and makes it the current section. createObject gives the
    // object a loaded section fills (null: the section's lines are ignored).
    static TFLSet& Create(std::string_view tag, TCreateObject createObject = {});
    virtual ~TFLSet();
    TFLSet(const TFLSet&) = delete;
    TFLSet& operator=(const TFLSet&) = delete;

    void SetCustomIO(TCustomSave save, TCustomLoad load);
    // Writes the tag line and the key lines of TFileLoad::CurrentObject.
    virtual void SaveSet();
    // Called after the tag line was read: fills a new object from the key lines, up to the
    // next tag line (pushed back) or the end.
    virtual void LoadSet();
    // Hands a key line to its entry: the expected next one, else the first that matches.
    void MatchEntry(std::string_view line);
    // Copies every entry's value from source to target (write flags do not matter).
    void ValueCopy(TPersistent* target, TPersistent* source);
    // Whether the line is a tag line, which begins a section: tags start with "O".
    static bool IsTagLine(std::string_view line) { return !line.empty() && line.front() == 'O'; }
    // Whether the line is this section's tag line: the tag begins it.
    bool TagBegins(std::string_view line) const { return !Tag.empty() && line.starts_with(Tag); }

    std::string Tag;
    std::vector<std::unique_ptr<TFLEintrag>> Entries;
    TCreateObject CreateObject;
    bool Custom = false;
    TCustomSave CustomSave;
    TCustomLoad CustomLoad;

protected:
    explicit TFLSet(std::string_view tag);
    // The key lines of a section, up to the next tag line.
    void LoadLines();
    virtual void PutLine(std::string_view text);
    virtual bool GetLine(std::string& text);
    virtual void UngetLine();

private:
    std::size_t expectedEntry = 0;
    std::string lineBuffer;
};

// One key of a section.
class TFLEintrag : public TFileLoad {
public:
    explicit TFLEintrag(std::string_view key);
    virtual ~TFLEintrag() = default;

    // Marks a numbered key: index goes to CurrentItemIndex before each getter or setter.
    TFLEintrag& SetIndex(std::int32_t index);

    // The value text of CurrentObject's value.
    virtual void Save(std::string& text) = 0;
    // Sets CurrentObject's value from a line "key value"; a bad value changes nothing.
    virtual void Load(std::string_view line) = 0;
    virtual void ValueCopy(TPersistent* target, TPersistent* source) = 0;

    std::string Key;
    std::int32_t Index = 0;
    bool Indexed = false;
    bool Write = true;
    // The value names a file the project reads (a picture, a table): saving the project into
    // another folder keeps it pointing at the same file. Names of files the project writes are
    // kept as stored, so a relative one writes into the new folder.
    bool FileName = false;

protected:
    std::string_view ValueOf(std::string_view line) const;
    static TFLEintrag& AddToCurrentSet(std::unique_ptr<TFLEintrag> entry);
};

// An entry of one value type. Kind supplies Format (value to text) and Parse (text to
// value, false when it does not convert).
template <class Kind, class T> class TFLETyped : public TFLEintrag {
public:
    using TFLEintrag::TFLEintrag;
    using ValueType = T;
    static constexpr bool LoadsEmptyValue = false;

    static Kind& Create(std::string_view key, TFLGetter<T> getter, TFLSetter<T> setter) {
        auto entry = std::make_unique<Kind>(key);
        entry->Getter = std::move(getter);
        entry->Setter = std::move(setter);
        return static_cast<Kind&>(AddToCurrentSet(std::move(entry)));
    }
    // Both accessors on one data member.
    template <flbinding::PersistentClass C, flbinding::FieldFor<T> F>
    static Kind& Create(std::string_view key, F C::*field) {
        return Create(key, TFLGetter<T>(field), TFLSetter<T>(field));
    }

    void Save(std::string& text) override {
        T value{};
        CurrentItemIndex = Index;
        if (Getter(CurrentObject, value)) self().Format(value, text);
    }
    void Load(std::string_view line) override {
        const std::string_view text = ValueOf(line);
        if (text.empty() && !Kind::LoadsEmptyValue) return;
        T value{};
        if (!self().Parse(text, value)) return;
        CurrentItemIndex = Index;
        Setter(CurrentObject, value);
    }
    void ValueCopy(TPersistent* target, TPersistent* source) override {
        T value{};
        CurrentItemIndex = Index;
        if (Getter(source, value)) Setter(target, value);
    }

    TFLGetter<T> Getter;
    TFLSetter<T> Setter;

private:
    const Kind& self() const { return static_cast<const Kind&>(*this); }
};

// 32-bit integer: decimal, "-" when negative.
class TFLEInteger final : public TFLETyped<TFLEInteger, std::int32_t> {
public:
    using TFLETyped::TFLETyped;
    void Format(std::int32_t value, std::string& text) const;
    bool Parse(std::string_view text, std::int32_t& value) const;
};

// Double: shortest text with "," as decimal mark; "," or "." read.
class TFLEReal final : public TFLETyped<TFLEReal, double> {
public:
    using TFLETyped::TFLETyped;
    void Format(double value, std::string& text) const;
    bool Parse(std::string_view text, double& value) const;
};

// "true" or "false"; a value beginning with either word is read.
class TFLEBool final : public TFLETyped<TFLEBool, bool> {
public:
    using TFLETyped::TFLETyped;
    void Format(bool value, std::string& text) const;
    bool Parse(std::string_view text, bool& value) const;
};

// "$" and 8 upper-case hexadecimal digits; decimal or "$" hexadecimal read.
class TFLEColor final : public TFLETyped<TFLEColor, TColor> {
public:
    using TFLETyped::TFLETyped;
    void Format(TColor value, std::string& text) const;
    bool Parse(std::string_view text, TColor& value) const;
};

// Text between double quotes; read back as everything between the first and the last quote.
class TFLEString final : public TFLETyped<TFLEString, std::string> {
public:
    using TFLETyped::TFLETyped;
    void Format(const std::string& value, std::string& text) const;
    bool Parse(std::string_view text, std::string& value) const;
};

// name="Arial" size=10 color=$000000FF style=bold,underline. Loading starts from the
// default font and always calls the setter, whatever was found.
class TFLEFont final : public TFLETyped<TFLEFont, TFontData> {
public:
    using TFLETyped::TFLETyped;
    static constexpr bool LoadsEmptyValue = true;
    void Format(const TFontData& value, std::string& text) const;
    bool Parse(std::string_view text, TFontData& value) const;
};

// An index into a word list, written as the word; read without regard to case.
class TFLEEnum final : public TFLETyped<TFLEEnum, std::int32_t> {
public:
    using TFLETyped::TFLETyped;
    static TFLEEnum& Create(std::string_view key, TFLGetter<std::int32_t> getter,
                            TFLSetter<std::int32_t> setter, std::vector<std::string> words);
    void Format(std::int32_t value, std::string& text) const;
    bool Parse(std::string_view text, std::int32_t& value) const;

    std::vector<std::string> Words;
};

// Two integers: x=120 y=-8. Both setters run (x first) only when both numbers convert.
class TFLEIntXY final : public TFLEintrag {
public:
    using TFLEintrag::TFLEintrag;
    static TFLEIntXY& Create(std::string_view key, TFLGetter<std::int32_t> getterX,
                             TFLSetter<std::int32_t> setterX, TFLGetter<std::int32_t> getterY,
                             TFLSetter<std::int32_t> setterY);

    void Save(std::string& text) override;
    void Load(std::string_view line) override;
    void ValueCopy(TPersistent* target, TPersistent* source) override;

    TFLGetter<std::int32_t> GetterX, GetterY;
    TFLSetter<std::int32_t> SetterX, SetterY;
};
