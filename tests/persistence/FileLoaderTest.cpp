/*
 * Tests the section-based project file format. TFLSet sections open with a tag line and hold TFLE
 * entries that bind keys to fields or to getter/setter pairs of a persistent class.
 * SectionFileTest declares the probe section before each test and writes probes through SaveSet
 * into a temporary project file. It reads them back with ReadFile, LoadSections and ClearLines,
 * after which loaded holds one probe per OVPROBE section read. The cases pin the exact lines
 * written, round trips of extreme values, which malformed values leave a field unchanged, how
 * stray lines and unknown tags are skipped, custom sections, and copying without text.
 */
#include "FileTestSupport.h"
#include "ProbeSection.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>

namespace {

// Not derived from TPersistent, so any binding to its members must be refused.
struct TNotPersistent {
    int Count = 0;
    int Get() const { return Count; }
};

// Bindings that would narrow a value or act on a class that is not persistent do not compile.
static_assert(std::is_constructible_v<TFLGetter<std::int32_t>, int (TProbe::*)() const>);
static_assert(std::is_constructible_v<TFLSetter<std::int32_t>, void (TProbe::*)(TSep)>);
// Refused here: a double getter and a bool setter for an int32 entry, a bool field for a string
// entry, and below, any member of TNotPersistent.
static_assert(!std::is_constructible_v<TFLGetter<std::int32_t>, double (TProbe::*)() const>);
static_assert(!std::is_constructible_v<TFLSetter<std::int32_t>, void (TProbe::*)(bool)>);
static_assert(!std::is_constructible_v<TFLGetter<std::string>, bool TProbe::*>);
static_assert(!std::is_constructible_v<TFLGetter<std::int32_t>, int (TNotPersistent::*)() const>);
static_assert(!std::is_constructible_v<TFLSetter<std::int32_t>, int TNotPersistent::*>);

class SectionFileTest : public ::testing::Test {
protected:
    // InitFileLoader leaves no section declared, so DefineProbeSection starts the list afresh;
    // ProjectFile points into this test's temporary folder.
    void SetUp() override {
        InitFileLoader();
        DefineProbeSection(loaded);
        TFileLoad::ProjectFile = files.Path("project.visu");
    }
    void TearDown() override { InitFileLoader(); }

    // Writes the probes' sections into the project file and returns its bytes.
    std::string Save(std::initializer_list<TProbe*> probes) {
        bool ok = false;
        TFileLoad::OpenWrite(ok);
        EXPECT_TRUE(ok);
        for (TProbe* probe : probes) {
            TFileLoad::CurrentObject = probe;
            TProbe::Section->SaveSet();
        }
        EXPECT_TRUE(TFileLoad::CloseWrite());
        return TTempFiles::ReadAll(TFileLoad::ProjectFile);
    }

    // onTag runs at each tag line LoadSections meets, including unknown ones; ClearLines drops the
    // read lines so the next Load starts empty.
    void Load(const std::string& text, const std::function<void()>& onTag = {}) {
        files.Write("project.visu", text);
        bool ok = false;
        TFileLoad::ReadFile(ok);
        ASSERT_TRUE(ok);
        TFileLoad::LoadSections([&] {
            if (onTag) onTag();
            return true;
        });
        TFileLoad::ClearLines();
    }

    TTempFiles files;
    std::vector<std::unique_ptr<TProbe>> loaded;
};

// Keys are written in a fixed order, once per probe. The mode decides whether freeText or
// freeNumber is written, and labelQty decides how many labels: a holds four labels but labelQty 2,
// so only label0 and label1 are written.
TEST_F(SectionFileTest, WritesEachKindInItsLineFormAndOnlyTheKeysInUse) {
    TProbe a;
    a.Count = -42;
    // Fractions are written with a decimal comma, "0,5", and small values in exponent form,
    // "1E-7".
    a.Ratio = 0.5;
    a.SetOn(true);
    a.Fill = 0x000000FF;
    a.SetX(-20);
    a.SetY(35);
    a.Caption = "  blanks kept  ";
    // Only the style flags that are set are written, here bold and underline; a default font
    // writes no style at all.
    a.Font = TFontData{"Arial", 10, 0x000000FF, true, false, false, true};
    a.Sep = TSep::Komma;
    a.SetMode(1);
    a.FreeText = "hello";
    a.SetLabelQty(2);
    a.Labels = {"a", "b", "c", "d"};
    TProbe b;
    b.Ratio = 1e-7;
    // Each line break in a caption is written as a blank, so the embedded tag cannot start a line;
    // inner quotes stay unescaped.
    b.Caption = "say \"hi\"\nOVPROBE\r";
    b.Font = TFontData();
    // An out-of-range TSep is written as the bare key "sep" with no value.
    b.Sep = static_cast<TSep>(7);
    b.SetMode(2);
    b.FreeNumber = -3.25;
    // b's mode and count were set last; saving a must still follow a's own mode and count.
    EXPECT_EQ(Save({&a, &b}), "OVPROBE\r\n"
                              "count -42\r\n"
                              "ratio 0,5\r\n"
                              "on true\r\n"
                              "fill $000000FF\r\n"
                              "pos x=-20 y=35\r\n"
                              "caption \"  blanks kept  \"\r\n"
                              "font name=\"Arial\" size=10 color=$000000FF style=bold,underline\r\n"
                              "sep komma\r\n"
                              "mode 1\r\n"
                              "freeText \"hello\"\r\n"
                              "labelQty 2\r\n"
                              "label0 \"a\"\r\n"
                              "label1 \"b\"\r\n"
                              "OVPROBE\r\n"
                              "count 7\r\n"
                              "ratio 1E-7\r\n"
                              "on false\r\n"
                              "fill $8000000F\r\n"
                              "pos x=1 y=2\r\n"
                              "caption \"say \"hi\" OVPROBE \"\r\n"
                              "font name=\"default\" size=0 color=$20000000\r\n"
                              "sep\r\n"
                              "mode 2\r\n"
                              "freeNumber -3,25\r\n"
                              "labelQty 1\r\n"
                              "label0 \"l0\"\r\n");
}

// Extreme values must come back exactly: INT_MIN and INT_MAX for ints and positions, a huge
// negative double, and non-ASCII text with inner quotes. c checks that an all-default probe loads
// equal to a fresh one.
TEST_F(SectionFileTest, RoundTripRestoresEveryKind) {
    TProbe a;
    a.Count = INT_MIN;
    a.Ratio = -1.25e300;
    a.SetOn(true);
    a.Fill = clBtnFace;
    a.SetX(INT_MIN);
    a.SetY(INT_MAX);
    a.Caption = "Grüße \"quoted\" ✓ ";
    a.Font = TFontData{"DejaVu Sans", 72, 0x00123456, true, true, true, true};
    a.Sep = TSep::System;
    a.SetMode(2);
    a.FreeNumber = 1e-7;
    a.SetLabelQty(4);
    // An empty label and a label that is a lone quote must survive too; inner quotes are kept on
    // reading, as the "a\"b" caption case below shows.
    a.Labels = {"", " x ", "ü", "\""};
    TProbe b;
    b.Count = INT_MAX;
    b.Ratio = 0.1;
    b.Fill = 0xFFFFFFFF;
    b.SetX(0);
    b.SetY(-1);
    b.Caption = "";
    b.Font = TFontData();
    b.Sep = TSep::Komma;
    b.SetMode(1);
    b.FreeText = "t";
    TProbe c; // all defaults
    Load(Save({&a, &b, &c}));
    ASSERT_EQ(loaded.size(), 3u);
    EXPECT_EQ(*loaded[0], a);
    EXPECT_EQ(*loaded[1], b);
    EXPECT_EQ(*loaded[2], c);
}

// Each line is loaded alone into one fresh probe; a case without expect means the line must leave
// every field at its default.
TEST_F(SectionFileTest, ReadsValueFormsAndLeavesBadValuesUnchanged) {
    struct Case {
        std::string line;
        std::function<void(TProbe&)> expect; // applied to a fresh probe; none: unchanged
    };
    const auto font = [](auto change) {
        TFontData f;
        change(f);
        return f;
    };
    // Integers must fill the rest of the line after one blank, in decimal and within int range.
    // The key must match exactly, and a tab does not separate. "trueish" reads as true, while
    // "TRUE" and "yes" do not. Colors take $hex or decimal up to 32 bits. Sep names match in any
    // case but must be spelt as written.
    const Case cases[] = {
        {"count 12", [](TProbe& p) { p.Count = 12; }},
        {"count -0", [](TProbe& p) { p.Count = 0; }},
        {"count 1 2", {}},
        {"count 2147483648", {}},
        {"count 0x10", {}},
        {"count ", {}},
        {"countdown 5", {}},
        {"count\t5", {}},
        {"ratio 0.5", [](TProbe& p) { p.Ratio = 0.5; }},
        {"ratio 0,5", [](TProbe& p) { p.Ratio = 0.5; }},
        {"ratio 1E-7", [](TProbe& p) { p.Ratio = 1e-7; }},
        {"ratio 1,5,5", {}},
        {"ratio abc", {}},
        {"on true", [](TProbe& p) { p.SetOn(true); }},
        {"on trueish", [](TProbe& p) { p.SetOn(true); }},
        {"on TRUE", {}},
        {"on yes", {}},
        {"fill $000000FF", [](TProbe& p) { p.Fill = 0xFF; }},
        {"fill 255", [](TProbe& p) { p.Fill = 0xFF; }},
        {"fill $1FFFFFFFF", {}},
        {"fill red", {}},
        {"pos x=-20 y=35",
         [](TProbe& p) {
             p.SetX(-20);
             p.SetY(35);
         }},
        {"pos x=3 y=4abc",
         [](TProbe& p) {
             // Trailing text after y's digits is ignored, yet a missing, empty or swapped key, or
             // an x out of int range, leaves both coordinates unchanged.
             p.SetX(3);
             p.SetY(4);
         }},
        {"pos x=5", {}},
        {"pos y=1 x=2", {}},
        {"pos x= y=4", {}},
        {"pos x=1 y=", {}},
        {"pos x=99999999999 y=1", {}},
        {"caption \"\"", [](TProbe& p) { p.Caption = ""; }},
        {"caption \"a\"b\"", [](TProbe& p) { p.Caption = "a\"b"; }},
        {"caption \"", {}},
        {"caption \"open", {}},
        {"caption plain", {}},
        {"font size=12", [&](TProbe& p) { p.Font = font([](TFontData& f) { f.Size = 12; }); }},
        {"font ", [](TProbe& p) { p.Font = TFontData(); }},
        {"font name=\"Courier New\" size=9",
         [&](TProbe& p) {
             p.Font = font([](TFontData& f) {
                 f.Name = "Courier New";
                 f.Size = 9;
             });
         }},
        {"font name=\"\" size=x color=$0000FF00 style=italic,strikeout",
         [&](TProbe& p) {
             // An empty name and an unreadable size keep their defaults, while color and style
             // from the same line still apply.
             p.Font = font([](TFontData& f) {
                 f.Color = 0xFF00;
                 f.Italic = true;
                 f.StrikeOut = true;
             });
         }},
        {"sep Komma", [](TProbe& p) { p.Sep = TSep::Komma; }},
        {"sep SYSTEM", [](TProbe& p) { p.Sep = TSep::System; }},
        {"sep comma", {}},
        {"freeText \"x\"", [](TProbe& p) { p.FreeText = "x"; }}, // written only in mode 1, read in any
        {"label2 \"z\"", [](TProbe& p) { p.Labels[2] = "z"; }},
    };
    // loaded is cleared per case so loaded[0] is this case's probe; SCOPED_TRACE names the failing
    // line.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        loaded.clear();
        Load("OVPROBE\n" + c.line + "\n");
        ASSERT_EQ(loaded.size(), 1u);
        TProbe expected;
        if (c.expect) c.expect(expected);
        EXPECT_EQ(*loaded[0], expected);
    }
}

TEST_F(SectionFileTest, MatcherSkipsStrayLinesAndUnknownSections) {
    std::vector<int> tagLines;
    // Lines before the first tag and inside OVUNKNOWN are skipped, and blank and unknown-key lines
    // inside a section are ignored. A repeated key keeps its last value (count 4), and the last
    // section loads without a trailing newline.
    Load("stray text before the first tag\n"
         "count 99\n"
         "OVUNKNOWN\n"
         "count 98\n"
         "OVPROBE\n"
         "\n"
         "ratio 2,5\n"
         "count 3\n"
         "unknownKey 5\n"
         "count 4\n"
         "pos x=5 y=6\n"
         "\r\n"
         "OVPROBE\n"
         "caption \"second\"",
         [&] { tagLines.push_back(TFileLoad::LineIndex()); });
    EXPECT_EQ(tagLines, (std::vector<int>{3, 5, 13}));
    ASSERT_EQ(loaded.size(), 2u);
    TProbe first;
    first.Ratio = 2.5;
    first.Count = 4;
    first.SetX(5);
    first.SetY(6);
    EXPECT_EQ(*loaded[0], first);
    TProbe second;
    second.Caption = "second";
    EXPECT_EQ(*loaded[1], second);
}

// A custom section writes and reads its own lines instead of entries. Trailing blanks are trimmed
// on writing ("999 last " becomes "999 last") while inner double blanks stay, and both lines up to
// the next tag reach the reader.
TEST_F(SectionFileTest, CustomSectionWritesAndReadsItsOwnLines) {
    struct TComments : TPersistent {
        std::vector<std::string> lines;
    } comments;
    TFLSet& set = TFLSet::Create("OVCHANNELCOMMENT", [&] { return &comments; });
    set.SetCustomIO(
        [] {
            TFileLoad::WriteLine("12 two  words");
            TFileLoad::WriteLine("999 last ");
        },
        [&](std::string_view line) { comments.lines.emplace_back(line); });
    bool ok = false;
    TFileLoad::OpenWrite(ok);
    // SaveSet writes the section of CurrentObject, so comments must be current before the custom
    // set is saved.
    TFileLoad::CurrentObject = &comments;
    set.SaveSet();
    TProbe probe;
    TFileLoad::CurrentObject = &probe;
    TProbe::Section->SaveSet();
    ASSERT_TRUE(TFileLoad::CloseWrite());
    const std::string text = TTempFiles::ReadAll(TFileLoad::ProjectFile);
    EXPECT_TRUE(text.starts_with("OVCHANNELCOMMENT\r\n12 two  words\r\n999 last\r\nOVPROBE\r\n")) << text;

    Load(text);
    EXPECT_EQ(comments.lines, (std::vector<std::string>{"12 two  words", "999 last"}));
    ASSERT_EQ(loaded.size(), 1u);
    EXPECT_EQ(*loaded[0], probe);
}

TEST_F(SectionFileTest, SectionWithoutObjectOrOfAnotherClassChangesNothing) {
    struct TOther : TPersistent {
    } other;
    // count is declared right after OVNONE, and count and caption after OVOTHER, all bound to
    // TProbe members. OVNONE yields no object and OVOTHER's object is not a TProbe, so their lines
    // change nothing.
    TFLSet::Create("OVNONE", [] { return nullptr; });
    TFLEInteger::Create("count", &TProbe::Count);
    TFLSet::Create("OVOTHER", [&] { return &other; });
    TFLEInteger::Create("count", &TProbe::Count);
    TFLEString::Create("caption", &TProbe::GetCaption, &TProbe::SetCaption);
    Load("OVNONE\ncount 5\nOVOTHER\ncount 6\ncaption \"x\"\nOVPROBE\ncount 8\n");
    ASSERT_EQ(loaded.size(), 1u);
    EXPECT_EQ(loaded[0]->Count, 8);
}

TEST_F(SectionFileTest, ValueCopyCopiesAllEntriesWithoutText) {
    TProbe source;
    source.Count = 5;
    source.Ratio = 0.1 + 0.2; // its text form would read back as 0.3
    source.SetOn(true);
    source.SetX(-3);
    source.SetY(4);
    source.Caption = "line\nbreak";
    source.Font.Name = "Mono";
    source.Sep = TSep::Komma;
    source.SetMode(1);
    source.FreeNumber = 9.5; // not written in mode 1, still copied
    source.SetLabelQty(1);
    source.Labels = {"a", "b", "c", "d"}; // b..d not written, still copied
    TProbe target;
    // ValueCopy copies each entry's value straight from source to target, so the equality also
    // covers values the text form would change or leave out.
    TProbe::Section->ValueCopy(&target, &source);
    EXPECT_EQ(target, source);
}

TEST_F(SectionFileTest, EntryDeclaredBeforeAnySectionIsRefused) {
    // With no section declared, an entry has nothing to join, so Create throws std::logic_error.
    InitFileLoader();
    EXPECT_THROW(TFLEInteger::Create("count", &TProbe::Count), std::logic_error);
}

} // namespace
