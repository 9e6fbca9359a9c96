/*
 * Tests the lookup-table instrument TOVLUT, which reads x/y rows from a text file and answers a
 * lookup either stepped or interpolated. Each test builds tables with the Table helper. It then
 * calls PrepareLUT or runs a full CompileAndInit pass to load and check them. Finally it inspects
 * the status text, the loaded columns, the frame colours painted on the sheet, or the values of
 * instruments whose sources call a table by name. Name checks happen in the compile pass: tables
 * whose names collide or begin with a formula function stay uncompiled, and so do the sources that
 * call them. The peer tests add a loopback station that sends arguments and reads back the
 * forwarded answers.
 */
#include "tests/instruments/SheetFixture.h"

#include "channels/uNumConvert.h"
#include "instruments/uOVInOut.h"
#include "instruments/uOVLUT.h"
#include "instruments/uPaintedLabel.h"
#include "interfaces/uOVPorts.h"
#include "tests/support/LoopbackPeer.h"
#include "tests/support/LoopbackServer.h"

#include <QDir>
#include <QTemporaryDir>
#include <cmath>
#include <fstream>
#include <limits>

namespace {

using insttest::Lines;
using insttest::PixelAt;
using insttest::RecordingMessages;
using insttest::SheetTest;
using insttest::TestInstrument;

// These texts are compared byte for byte with Status(). The file-problem test shows that
// PrepareLUT returns true only with StatusOK and that StatusLine() puts "Wertetabelle: " before
// each of them.
constexpr const char* StatusOK = "Anforderungen erfüllt.";
constexpr const char* StatusNoFile = "Keine Datei angegeben!";
constexpr const char* StatusOpen = "Fehler beim Öffnen der Datei.";
constexpr const char* StatusLoad = "Fehler beim Laden der Datei";
constexpr const char* StatusAscending = "Fehler: Indexwerte müssen aufsteigend sein.";

class LUTTest : public SheetTest {
protected:
    // A table named name reading a file of the test's folder that holds rows.
    TOVLUT* Table(const std::string& name, const std::string& rows, bool interpolate = false) {
        TOVLUT* t = TOVLUT::ElemCreate();
        t->SetName(name);
        // The name is relative, so it is resolved against the project folder and not the working
        // folder, as the relative-name test shows.
        t->SetFileName(name + ".txt");
        t->SetInterpolate(interpolate);
        WriteFile(name + ".txt", rows);
        return t;
    }
};

// One lookup: the argument, the stepped answer (the y of the last row at or below x, or the first
// row's y below the table) and the interpolated answer.
struct LookupCase {
    double x;
    double stepped;
    double interpolated;
};

// The Part's table and its uneven neighbour: rounding down, interpolation, ends held.
TEST_F(LUTTest, LooksUpSteppedAndInterpolatedWithTheEndsHeld) {
    // Each table is loaded by a stepped and an interpolating TOVLUT. The second table has CRLF
    // line ends and a wide last gap. The third has one row with a decimal comma, so it answers 7
    // everywhere. The fourth mixes comma and point, uses an exponent, and stops at its blank line.
    const struct {
        const char* rows;
        std::vector<LookupCase> cases;
    } tables[] = {
        {"0 0\n10 100\n20 400\n",
         {{15, 100, 250},
          {-5, 0, 0},
          {25, 400, 400},
          {10, 100, 100},
          {0, 0, 0},
          {20, 400, 400},
          {19.999, 100, 399.97}}},
        {"0 5\r\n1 6\r\n2 7\r\n100 8\r\n",
         {{50, 7, 7 + 48.0 / 98}, {1.5, 6, 6.5}, {100, 8, 8}, {99.9, 7, 7 + 97.9 / 98}}},
        {"3,5 7\n", {{-1e9, 7, 7}, {3.5, 7, 7}, {1e9, 7, 7}}},
        {"1,5 2\n2.5 3e1\n\nthis line and the ones after it are not read\n", {{2, 2, 16}, {2.5, 30, 30}}},
    };
    for (const auto& table : tables) {
        SCOPED_TRACE(table.rows);
        TOVLUT* stepped = Table("stepped", table.rows);
        TOVLUT* smooth = Table("smooth", table.rows, true);
        ASSERT_TRUE(stepped->PrepareLUT());
        ASSERT_TRUE(smooth->PrepareLUT());
        EXPECT_EQ(stepped->Status().Utf8(), StatusOK);
        // Worked interpolation: x = 15 lies halfway between (10, 100) and (20, 400), giving 100 +
        // 0.5 * 300 = 250. x = 19.999 gives 100 + 0.9999 * 300 = 399.97. In the fourth table, x =
        // 2 is halfway between (1.5, 2) and (2.5, 30), giving 16, while the stepped lookup keeps
        // row 1.5's 2.
        for (const LookupCase& c : table.cases) {
            EXPECT_DOUBLE_EQ(stepped->Lookup(c.x), c.stepped) << "x = " << c.x;
            EXPECT_NEAR(smooth->Lookup(c.x), c.interpolated, 1e-9) << "x = " << c.x;
        }
        // NaN is not clamped to an end row: both modes pass it through.
        EXPECT_TRUE(std::isnan(stepped->Lookup(std::numeric_limits<double>::quiet_NaN())));
        EXPECT_TRUE(std::isnan(smooth->Lookup(std::numeric_limits<double>::quiet_NaN())));
        // The next pass reuses the names and rewrites the same files, so both tables are deleted
        // first.
        delete stepped;
        delete smooth;
    }
}

// Every x of a large uneven table finds its own row, and points between rows the one below.
TEST_F(LUTTest, LargeUnevenTableFindsEveryRow) {
    // Builds 2000 rows from x = -50 with y equal to the row index. After every seventh row (i = 0,
    // 7, 14, ...) x jumps by 10.5, and otherwise it steps by 0.01 * (i % 13 + 1). So the first
    // rows are -50, -39.5 and -39.48.
    std::string rows;
    std::vector<double> xs;
    double x = -50;
    for (int i = 0; i < 2000; ++i) {
        xs.push_back(x);
        rows += FloatToStrPoint(x) + " " + std::to_string(i) + "\n";
        x += (i % 7 == 0) ? 10.5 : 0.01 * (i % 13 + 1);
    }
    TOVLUT* t = Table("big", rows);
    ASSERT_TRUE(t->PrepareLUT());
    for (std::size_t i = 0; i < xs.size(); ++i) {
        // Exact equality holds because a stepped lookup returns the stored whole-number y, not a
        // computed one. The midpoint check below would catch a search that lands one row off.
        ASSERT_EQ(t->Lookup(xs[i]), double(i)) << "on row " << i;
        if (i + 1 < xs.size()) {
            ASSERT_EQ(t->Lookup((xs[i] + xs[i + 1]) / 2), double(i)) << "after row " << i;
        }
    }
}

// What the file holds decides the status, the columns and whether the table can be called.
TEST_F(LUTTest, FileProblemsShowThePartsStatusTexts) {
    // "folder.txt" is made a directory, so a name that exists but is no readable file gives the
    // same open error as a missing one.
    QDir(dir.path()).mkdir("sub");
    QDir(dir.path()).mkdir("folder.txt");
    WriteFile("sub/nested.txt", "1 10\n2 20\n");
    WriteFile("empty.txt", "");
    WriteFile("blank.txt", "\n1 2\n");
    WriteFile("semicolon.txt", "0 0\n1;2\n");
    WriteFile("descending.txt", "0 1\n0 2\n");
    WriteFile("falling.txt", "5 1\n4 2\n");
    WriteFile("word.txt", "1 zwei\n");
    WriteFile("infinite.txt", "0 0\n1e999 1\n");
    // A backslash works as a folder separator, and spaces and tabs around the name are trimmed. An
    // empty file, a leading blank line, a semicolon, a word or an x overflowing to infinity all
    // give the load error and keep no rows. Equal or falling x values give the ascending error but
    // keep both rows read.
    const struct {
        const char* file;
        const char* status;
        std::size_t rows;
    } cases[] = {
        {"", StatusNoFile, 0},
        {"missing.txt", StatusOpen, 0},
        {"folder.txt", StatusOpen, 0},
        {"sub\\nested.txt", StatusOK, 2},
        {"  sub/nested.txt\t", StatusOK, 2},
        {"empty.txt", StatusLoad, 0},
        {"blank.txt", StatusLoad, 0},
        {"semicolon.txt", StatusLoad, 0},
        {"word.txt", StatusLoad, 0},
        {"infinite.txt", StatusLoad, 0},
        {"descending.txt", StatusAscending, 2},
        {"falling.txt", StatusAscending, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        TOVLUT* t = TOVLUT::ElemCreate();
        t->SetFileName(c.file);
        // PrepareLUT returns true exactly for the StatusOK cases.
        EXPECT_EQ(t->PrepareLUT(), std::string(c.status) == StatusOK);
        EXPECT_EQ(t->Status().Utf8(), c.status);
        EXPECT_EQ(t->XColumn().size(), c.rows);
        EXPECT_EQ(t->StatusLine(), std::string("Wertetabelle: ") + c.status);
        delete t;
    }
    // A table that loaded once and fails later does not keep the old verdict.
    TOVLUT* t = Table("changing", "1 1\n2 2\n");
    ASSERT_TRUE(t->PrepareLUT());
    WriteFile("changing.txt", "");
    EXPECT_FALSE(t->PrepareLUT());
    EXPECT_EQ(t->Status().Utf8(), StatusLoad);
}

// Only tables that loaded and whose names a source can tell apart are callable; the compiled
// flags and frames say which.
// A relative name lies in the project folder only, not in the folder the program was started from.
TEST_F(LUTTest, ARelativeNameIsReadFromTheProjectFolderOnly) {
    // The working folder is switched to a fresh folder holding elsewhere.txt, then restored right
    // after the attempt so later checks and tests run in the old folder again.
    QTemporaryDir current;
    const QString oldCurrent = QDir::currentPath();
    QDir::setCurrent(current.path());
    std::ofstream(current.filePath("elsewhere.txt").toStdString(), std::ios::binary) << "0 0\n1 1\n";
    TOVLUT* t = TOVLUT::ElemCreate();
    t->SetFileName("elsewhere.txt");
    EXPECT_FALSE(t->PrepareLUT());
    QDir::setCurrent(oldCurrent);
    EXPECT_EQ(t->Status().Utf8(), StatusOpen);
}

// The calls "lut(#1)", "LUT(2)" and "Lut (1)" all reach the table LUT, so call names ignore case
// and allow a space before the parenthesis, while "lut2" is a separate table. The three case
// variants of kennlinie collide, as do the two long names that differ only in their twenty-first
// character. Calls with two arguments, to a disabled table, to one whose file is missing, or to an
// unknown name fail.
TEST_F(LUTTest, PublishesUsableTablesWithNamesASourceCanTellApart) {
    const std::string rows = "0 0\n10 100\n";
    TOVLUT* plain = Table("LUT", rows);
    TOVLUT* twin1 = Table("kennlinie", rows);
    TOVLUT* twin2 = Table("Kennlinie", rows);
    TOVLUT* twin3 = Table("KENNLINIE", rows);
    TOVLUT* long1 = Table("abcdefghijklmnopqrstX", rows);
    TOVLUT* long2 = Table("abcdefghijklmnopqrstY", rows);
    TOVLUT* prefix = Table("lut2", rows);
    TOVLUT* disabled = Table("aus", rows);
    disabled->SetDisabled(true);
    TOVLUT* missing = Table("fehlt", rows);
    missing->SetFileName("nirgends.txt");
    TOVLUT* unnamed = Table("", rows);

    const struct {
        const char* source;
        bool compiles;
    } sources[] = {
        {"lut(#1)", true},
        {"LUT(2) + lut2(3)", true},
        {"Lut (1)", true},
        {"kennlinie(1)", false},
        {"abcdefghijklmnopqrst(1)", false},
        {"aus(1)", false},
        {"fehlt(1)", false},
        {"lut(1, 2)", false},
        {"lutx(1)", false},
    };
    // Each source gets its own number instrument so its Compiled flag can be checked alone.
    std::vector<TOVElement*> users;
    for (const auto& s : sources)
        users.push_back(Add(skNumber, s.source));
    CompileAndInit();
    for (std::size_t i = 0; i < users.size(); ++i)
        EXPECT_EQ(users[i]->Compiled, sources[i].compiles) << sources[i].source;

    // ShowCompileStateAll paints the frames, read at pixel (1, 30): CompiledFrameColor for
    // callable tables, ErrorFrameColor for refused or unloadable ones, and InactiveFrameColor for
    // disabled and unnamed ones.
    TOVElement::ShowCompileStateAll();
    const struct {
        TOVLUT* table;
        TColor frame;
    } frames[] = {
        {plain, CompiledFrameColor},   {prefix, CompiledFrameColor}, {twin1, ErrorFrameColor},
        {twin2, ErrorFrameColor},      {twin3, ErrorFrameColor},     {long1, ErrorFrameColor},
        {long2, ErrorFrameColor},      {missing, ErrorFrameColor},   {disabled, InactiveFrameColor},
        {unnamed, InactiveFrameColor},
    };
    for (const auto& f : frames) {
        SCOPED_TRACE(f.table->GetName());
        EXPECT_EQ(PixelAt(*f.table, 1, 30), f.frame);
    }

    // Renaming one twin away makes the other two still collide, and the renamed one callable.
    twin1->SetName("kurve");
    users.push_back(Add(skNumber, "kurve(1)"));
    CompileAndInit();
    EXPECT_TRUE(users.back()->Compiled);
    EXPECT_FALSE(twin2->Compiled);
    EXPECT_FALSE(twin3->Compiled);
}

// A table whose name a built-in or memory function begins is refused, since a source calling it
// would get the function; so are tables of one name. The frame turns red and the status line of
// the table's page says why.
TEST_F(LUTTest, ANameASourceCannotCallIsRefusedWithTheReason) {
    // Each reason is one of these prefixes followed by the quoted function name or, for twins, the
    // table's own name in its own case.
    const std::string function = "Eine Funktion der Formelsprache geht diesem Namen vor, die Tabelle ist so "
                                 "nicht aufrufbar; bitte umbenennen. Funktion: ";
    const std::string twin = "Eine andere Lookup-Tabelle hat schon diesen Namen. Tabellen gleichen Namens "
                             "sind nicht aufrufbar; bitte umbenennen: ";
    const struct {
        const char* name;
        std::string reason;
    } cases[] = {
        {"abs", function + "\"abs\""},
        {"Sinus", function + "\"sin\""},
        {"lastvalue", function + "\"last\""},
        {"zone", function + "\"z\""},
        {"kennlinie", twin + "\"kennlinie\""},
        {"Kennlinie", twin + "\"Kennlinie\""},
        {"si", ""},
        {"kurve", ""},
    };
    std::vector<TOVLUT*> tables;
    for (const auto& c : cases)
        tables.push_back(Table(c.name, "0 0\n10 100\n"));
    CompileAndInit();
    TOVElement::ShowCompileStateAll();
    for (std::size_t i = 0; i < tables.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        // An empty reason marks a callable table, which then shows StatusOK and the compiled
        // frame.
        const bool callable = cases[i].reason.empty();
        EXPECT_EQ(tables[i]->Compiled, callable);
        EXPECT_EQ(PixelAt(*tables[i], 1, 30), callable ? CompiledFrameColor : ErrorFrameColor);
        EXPECT_EQ(tables[i]->Status().Utf8(), callable ? StatusOK : cases[i].reason);
        EXPECT_EQ(tables[i]->StatusLine(), "Wertetabelle: " + (callable ? StatusOK : cases[i].reason));
    }
    // With #1 = 10, both stepped tables answer 100 from the row at x = 10, so the sum is 200.
    TestInstrument* user = Add(skNumber, "si(#1) + kurve(#1)");
    CompileAndInit();
    ASSERT_TRUE(user->Compiled);
    Parse("#1F10;");
    EXPECT_EQ(user->Value(), 200);
}

TEST_F(LUTTest, SourcesCallTheTableWithTheirValues) {
    // Interpolating: #1 = 15 lies halfway between (10, 100) and (20, 400), giving 250, and the
    // source adds 1 for 251.
    Table("kurve", "0 0\n10 100\n20 400\n", true);
    TestInstrument* user = Add(skNumber, "kurve(#1) + 1");
    CompileAndInit();
    ASSERT_TRUE(user->Compiled);
    Parse("#1F15;");
    EXPECT_EQ(user->Value(), 251);
}

// Code compiled against a table that was deleted since gives NaN until the next pass.
TEST_F(LUTTest, DeletedTableAnswersNaNUntilTheNextPass) {
    TOVLUT* t = Table("kurve", "0 0\n10 100\n");
    TestInstrument* user = Add(skNumber, "kurve(#1)");
    CompileAndInit();
    Parse("#1F10;");
    EXPECT_EQ(user->Value(), 100);
    // The user stays compiled against the deleted table: the next Parse yields NaN, and only the
    // following compile pass marks the source as not compiled.
    delete t;
    Parse("#1F5;");
    EXPECT_TRUE(std::isnan(user->Value()));
    CompileAndInit();
    EXPECT_FALSE(user->Compiled);
}

// A pasted table carries its name, which then collides: the user is told so at once.
TEST_F(LUTTest, PastedTableWarnsThatItsNameIsTaken) {
    // RecordingMessages collects the messages that would be shown to the user, so their count and
    // text can be checked.
    RecordingMessages messages;
    TOVLUT* original = Table("kurve", "0 0\n");
    original->Duplicate();
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_NE(messages.shown[0].find("\"kurve\""), std::string::npos) << messages.shown[0];
    auto* copy = dynamic_cast<TOVLUT*>(sheets.list.back());
    ASSERT_NE(copy, nullptr);
    // The copy keeps the file name, so it reads the same rows.
    EXPECT_EQ(copy->GetFileName(), "kurve.txt");
    copy->SetName("andere");
    // The duplicate of the renamed copy collides with that copy, so a second message appears.
    copy->Duplicate();
    EXPECT_EQ(messages.shown.size(), 2u);
}

// In the default 160 x 40 instrument, both labels are 157 wide: the name at (28, 0) and the file
// name at (3, 20). A file name too long for its label is right-aligned so its end stays visible.
// At width 1000 it fits and is left-aligned again. Hiding the name empties its caption.
TEST_F(LUTTest, ShowsItsNameAndTheEndOfALongFileName) {
    TOVLUT* t = TOVLUT::ElemCreate();
    EXPECT_EQ(t->NameLabel().Caption(), "LUT");
    EXPECT_EQ(t->NameLabel().geometry(), QRect(28, 0, 157, 20));
    EXPECT_EQ(t->FileLabel().geometry(), QRect(3, 20, 157, 20));
    t->SetFileName("kurz.txt");
    EXPECT_EQ(t->FileLabel().Alignment() & Qt::AlignHorizontal_Mask, Qt::AlignLeft);
    t->SetFileName("/ein/sehr/langer/pfad/zu/einer/tabelle/mit/vielen/ordnern/kennlinie.txt");
    EXPECT_EQ(t->FileLabel().Alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
    t->SetWidth(1000);
    EXPECT_EQ(t->FileLabel().Alignment() & Qt::AlignHorizontal_Mask, Qt::AlignLeft);
    t->SetShowDenom(false);
    EXPECT_EQ(t->NameLabel().Caption(), "");
}

TEST_F(LUTTest, SavesItsDefaultsAndRoundTrips) {
    TOVLUT* t = TOVLUT::ElemCreate();
    EXPECT_EQ(Save({t}),
              Lines({"OVLUT", "disabled false", "denom \"LUT\"", "showDenom true", "position x=0 y=0",
                     "size x=160 y=40", "filename \"\"", "interpolate false", "hideInRun false"}));
    t->SetName("Kennlinie");
    t->SetShowDenom(false);
    // The backslash is kept as written through save and load, as the check after Load shows.
    t->SetFileName("daten\\kurve.txt");
    t->SetInterpolate(true);
    t->HideInRun = true;
    const std::string saved = Save({t});
    delete t;
    const std::vector<TOVElement*> loaded = Load();
    ASSERT_EQ(loaded.size(), 1u);
    auto* copy = dynamic_cast<TOVLUT*>(loaded[0]);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetFileName(), "daten\\kurve.txt");
    EXPECT_EQ(Save({copy}), saved);
}

// The remote station sends the argument; forwarding elements send the tables' answers back.
class LUTPeerTest : public LUTTest {
protected:
    // InitPorts comes before any port use. The loopback server then listens on a free port that
    // the station connects to.
    void SetUp() override {
        LUTTest::SetUp();
        InitPorts();
        port = loopback::FreePort();
        server = testsupport::LoopbackServer(port);
    }
    // Undoes SetUp in reverse order before the base fixture tears down the sheet.
    void TearDown() override {
        terminal->Disconnect();
        TOVPort::DisconnectAll();
        TOVPort::FreeAllPorts();
        LUTTest::TearDown();
    }
    // An in/out element whose in source is evaluated and sent to the out channel; the exchanges
    // below show the answers arriving there.
    TOVInOut* Forward(const char* in, const char* out) {
        TOVInOut* e = TOVInOut::ElemCreate();
        e->SetInSource(in);
        e->SetOutSource(out);
        return e;
    }

    int port = 0;
    TTCPServer* server = nullptr;
};

TEST_F(LUTPeerTest, ForwardedLookupsReachTheStation) {
    const std::string rows = "0 0\n10 100\n20 400\n";
    Table("lut", rows);
    Table("glatt", rows, true);
    Table("eins", "5 7\n");
    // "fallend" has equal x values, "kaputt" a semicolon row, and the two "doppelt" names differ
    // only in case. So the compile pass run by Connect refuses the forwards calling them, while
    // the first three compile.
    TOVLUT* falling = Table("fallend", "0 1\n0 2\n");
    TOVLUT* bad = Table("kaputt", "0 0\n1;2\n");
    Table("doppelt", rows);
    Table("DOPPELT", rows);
    Forward("lut(#1)", "#2");
    Forward("glatt(#1)", "#3");
    Forward("eins(#1)", "#4");
    TOVInOut* usesFalling = Forward("fallend(#1)", "#5");
    TOVInOut* usesBad = Forward("kaputt(#1)", "#6");
    TOVInOut* usesTwin = Forward("doppelt(#1)", "#7");
    Connect();
    EXPECT_FALSE(usesFalling->Compiled);
    EXPECT_FALSE(usesBad->Compiled);
    EXPECT_FALSE(usesTwin->Compiled);
    EXPECT_EQ(falling->StatusLine(), std::string("Wertetabelle: ") + StatusAscending);
    EXPECT_EQ(bad->StatusLine(), std::string("Wertetabelle: ") + StatusLoad);

    loopback::TPeer station;
    ASSERT_TRUE(station.Connect(port));
    ASSERT_TRUE(testsupport::WaitFor([&] { return server->ClientCount() == 1; }));
    // #2 is stepped, #3 interpolated, and #4 the one-row table, always 7. For #1 = 2,5 with a
    // decimal comma, the stepped answer stays at row 0's 0, and interpolation gives 0 + 0.25 * 100
    // = 25.
    const struct {
        const char* sent;
        const char* back;
    } exchanges[] = {
        {"#1F15;", "#2F100;#3F250;#4F7;"}, {"#1F-5;", "#2F0;#3F0;#4F7;"},   {"#1F25;", "#2F400;#3F400;#4F7;"},
        {"#1F10;", "#2F100;#3F100;#4F7;"}, {"#1F2,5;", "#2F0;#3F25;#4F7;"},
    };
    for (const auto& e : exchanges) {
        SCOPED_TRACE(e.sent);
        // The received text is cleared before each send, so ReadUntil waits only for this
        // exchange's answers.
        station.received.clear();
        ASSERT_TRUE(station.Send(e.sent));
        EXPECT_EQ(station.ReadUntil(e.back), e.back);
    }
}

} // namespace
