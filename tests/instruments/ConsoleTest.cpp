/*
 * Tests the console instrument, which lists each value its source receives as a line in a text
 * box, trims the box to a line limit and can put a running number and a time, in a separate tag
 * colour, before each value. The ConsoleTest fixture extends the sheet fixture with a fixed '.'
 * decimal mark, a helper that builds a console from a source text and a heartbeat that refreshes
 * every element. Most tests connect, parse frames, run a heartbeat and then read the lines,
 * colours or geometry back. The last test saves a console, deletes it and loads it again.
 */
#include "tests/instruments/SheetFixture.h"

#include "channels/uNumConvert.h"
#include "instruments/uOVConsole.h"
#include "instruments/uPaintedLabel.h"

#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <regex>

namespace {

using insttest::Lines;
using insttest::SheetTest;

class ConsoleTest : public SheetTest {
protected:
    void SetUp() override {
        SheetTest::SetUp();
        // Fixes the decimal mark so that numbers are printed as "2.5" and "-0.125", as the
        // expectations spell them, whatever mark the user had set.
        SetUserDecimalMark('.');
    }
    // Builds a console through its factory and gives it the source; each test then connects and
    // feeds frames to it.
    TOVConsole* Console(const char* source) {
        TOVConsole* c = TOVConsole::ElemCreate();
        c->SetSource(source);
        return c;
    }
    // RefreshAll redraws every changed element, which is the step that moves values received since
    // the last beat into the console's box.
    void Heartbeat() { TOVElement::RefreshAll(); }
    // The foreground colour of every character of the line, as TColor.
    static std::vector<TColor> Colours(const TOVConsole& c, int line) {
        // One entry per character, so index i is the colour of character i; for "1|0.00|Wert"
        // indices 0 to 6 are the prefix and 7 to 10 are the value.
        std::vector<TColor> colours;
        const QTextBlock block = c.Box().document()->findBlockByNumber(line);
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment f = it.fragment();
            for (int i = 0; i < f.length(); ++i)
                colours.push_back(FromQColor(f.charFormat().foreground().color()));
        }
        return colours;
    }
};

// With a limit of three, five values each followed by a beat leave 3, 4 and 5. Seven values parsed
// before a single beat still leave only the last three.
TEST_F(ConsoleTest, KeepsTheLastLinesUpToTheLimit) {
    TOVConsole* c = Console("#1");
    c->SetMaxLineQty(3);
    Connect();
    for (int i = 1; i <= 5; ++i) {
        Parse("#1F" + std::to_string(i) + ";");
        Heartbeat();
    }
    EXPECT_EQ(c->Lines(), (std::vector<std::string>{"3", "4", "5"}));
    // More values within one heartbeat than the box keeps: the last ones stay.
    for (int i = 6; i <= 12; ++i)
        Parse("#1F" + std::to_string(i) + ";");
    Heartbeat();
    EXPECT_EQ(c->Lines(), (std::vector<std::string>{"10", "11", "12"}));
    // A limit of 0 reads back as 1, and lowering the limit trims the shown lines at once, before
    // any heartbeat.
    c->SetMaxLineQty(0);
    EXPECT_EQ(c->GetMaxLineQty(), 1);
    EXPECT_EQ(c->Lines(), (std::vector<std::string>{"12"}));
    Parse("#1F13;");
    Heartbeat();
    EXPECT_EQ(c->Lines(), (std::vector<std::string>{"13"}));
}

// A value holding line breaks shows as several lines, and the limit counts the lines shown.
TEST_F(ConsoleTest, ValuesWithLineBreaksCountAsTheLinesTheyShow) {
    // "\r", "\r\n", "\n" and U+2028 each break a line. With a limit of two, "a\rb\rc\rd" makes
    // four lines, of which c and d stay.
    TOVConsole* c = Console("#5");
    c->SetMaxLineQty(2);
    Connect();
    Parse("#5Sa\rb\rc\rd;");
    Heartbeat();
    EXPECT_EQ(c->Lines(), (std::vector<std::string>{"c", "d"}));
    // The CR LF pair breaks only once, so this value makes three lines; with "7" from the next
    // frame the last two lines are g and 7.
    Parse("#5Se\r\nf\ng;");
    Parse("#5F7;");
    Heartbeat();
    EXPECT_EQ(c->Lines(), (std::vector<std::string>{"g", "7"}));
    // A line separator breaks the line as well.
    Parse("#5Sx\u2028y;");
    Heartbeat();
    EXPECT_EQ(c->Lines(), (std::vector<std::string>{"x", "y"}));
}

// The running number and the time stand before the value in the second font colour.
TEST_F(ConsoleTest, PrefixesInTheTagColour) {
    TOVConsole* c = Console("#1");
    c->SetOrdinal(true);
    c->SetTimestamp(true);
    c->SetSeparator("|");
    c->SetTagColor(clRed);
    Connect();
    Parse("#1SWert;");
    Parse("#1F2.5;");
    Heartbeat();
    const std::vector<std::string> lines = c->Lines();
    ASSERT_EQ(lines.size(), 2u);
    // The running number, the relative time with two decimals and the value are joined by the
    // separator. The second line is matched by pattern because some time may have passed before it
    // arrived.
    EXPECT_EQ(lines[0], "1|0.00|Wert");
    EXPECT_TRUE(std::regex_match(lines[1], std::regex(R"(2\|0\.\d\d\|2\.5)"))) << lines[1];
    // "1|0.00|" is seven characters in the tag colour, separators included; the four letters of
    // "Wert" take the font colour 0xECFFFF, the same colour the saved defaults give as font
    // colour.
    std::vector<TColor> expected(7, clRed);
    expected.resize(11, 0xECFFFF);
    EXPECT_EQ(Colours(*c, 0), expected);

    c->SetOrdinal(false);
    c->SetTimestamp(false);
    Parse("#1SOhne;");
    Heartbeat();
    EXPECT_EQ(c->Lines().back(), "Ohne");
    EXPECT_EQ(Colours(*c, 2), std::vector<TColor>(4, 0xECFFFF));

    c->SetTimestamp(true);
    // tmTime turns the stamp into an hh:mm:ss clock time. The running number stays off, so the
    // line is the time, the separator and the value.
    c->SetTimeMode(tmTime);
    Parse("#1F1;");
    Heartbeat();
    EXPECT_TRUE(std::regex_match(c->Lines().back(), std::regex(R"(\d\d:\d\d:\d\d\|1)"))) << c->Lines().back();
}

// A single channel brings texts and numbers; an expression only numbers. Texts stay plain text.
TEST_F(ConsoleTest, ListsNumbersAndTextsAsReceived) {
    // The single-channel console lists both texts and numbers. The expression gets only the
    // numbers, doubled: 21 becomes 42 and -0.125 becomes -0.25.
    TOVConsole* single = Console("#1");
    TOVConsole* expression = Console("#1 * 2");
    Connect();
    Parse("#1SHallo;");
    Parse("#1F21;");
    Parse("#1S<b>fett</b> &amp;;");
    Parse("#1F-0.125;");
    Heartbeat();
    EXPECT_EQ(single->Lines(), (std::vector<std::string>{"Hallo", "21", "<b>fett</b> &amp;", "-0.125"}));
    EXPECT_EQ(expression->Lines(), (std::vector<std::string>{"42", "-0.25"}));
    // The plain text still holds the tags and the entity, so a text is never read as markup; lines
    // are joined by "\n".
    EXPECT_EQ(single->Box().toPlainText().toStdString(), "Hallo\n21\n<b>fett</b> &amp;\n-0.125");
}

// Lines stay across reconnects; the value reset empties the box and numbering starts again.
TEST_F(ConsoleTest, ValueResetEmptiesTheBoxAndRestartsTheNumbering) {
    // Numbering goes on across a disconnect and reconnect. The default separator is a space, which
    // gives "1 7" and "2 8".
    TOVConsole* c = Console("#1");
    c->SetOrdinal(true);
    Connect();
    Parse("#1F7;");
    Heartbeat();
    terminal->Disconnect();
    terminal->Connect();
    Parse("#1F8;");
    terminal->Disconnect();
    // "2 8" is listed although no heartbeat ran between its frame and the disconnect.
    EXPECT_EQ(c->Lines(), (std::vector<std::string>{"1 7", "2 8"}));
    // ResetValue empties both the box and the string value, and the next value is numbered 1
    // again.
    c->ResetValue();
    EXPECT_EQ(c->Lines(), std::vector<std::string>{});
    EXPECT_EQ(c->GetStringValue(), "");
    terminal->Connect();
    Parse("#1F9;");
    Heartbeat();
    EXPECT_EQ(c->Lines(), (std::vector<std::string>{"1 9"}));
}

TEST_F(ConsoleTest, BoxAndLabelLayOutInsideTheFrame) {
    TOVConsole* c = Console("#1");
    // The default 400 by 250 size less a frame of 6 on each side gives a box of 388 by 238 at (6,
    // 6).
    EXPECT_EQ(c->Box().geometry(), QRect(6, 6, 388, 238));
    EXPECT_TRUE(c->NameLabel().isHidden());
    c->SetName("Log");
    c->SetShowName(true);
    c->SetShowSource(true);
    // The caption is the name, "=" and the source. With the name hidden only "=#1" stays, and the
    // label hides once neither part is shown.
    EXPECT_EQ(c->NameLabel().Caption(), "Log=#1");
    const int a = c->NameLabel().height() + 5;
    // The box moves down by the label's height plus 5 and loses the same amount of height.
    EXPECT_EQ(c->Box().geometry(), QRect(6, 6 + a, 388, 238 - a));
    EXPECT_EQ(c->NameLabel().geometry().topLeft(), QPoint(11, 9));
    c->SetShowName(false);
    EXPECT_EQ(c->NameLabel().Caption(), "=#1");
    c->SetShowSource(false);
    EXPECT_TRUE(c->NameLabel().isHidden());
    c->SetFrameWidth(10);
    // A frame of 10 gives (10, 10) and 400 - 20 by 250 - 20.
    EXPECT_EQ(c->Box().geometry(), QRect(10, 10, 380, 230));
}

TEST_F(ConsoleTest, SavesItsDefaultsAndRoundTrips) {
    TOVConsole* c = TOVConsole::ElemCreate();
    // The record holds every key in this fixed order, each with its default value.
    EXPECT_EQ(Save({c}), Lines({"OVCONSOLE", "disabled false", "denom \"\"", "source \"\"", "showName false",
                                "showSource false", "position x=0 y=0", "size x=400 y=250", "maxLineQty 200",
                                "ordinal false", "timestamp false", "timeMode relative", "separator \" \"",
                                "font name=\"Lucida Console\" size=10 color=$00ECFFFF", "fTagColor $00808080",
                                "bckGndColor $00474747", "frameColor $00C0C0C0", "framewidth 6"}));
    c->SetSource("#4");
    c->SetMaxLineQty(-4);
    c->SetTimeMode(tmDateTime);
    c->SetSeparator(";");
    c->SetBoxColor(clNavy);
    c->SetTagColor(clYellow);
    const std::string saved = Save({c});
    // A limit of -4 is saved as 1, the same floor of one line that SetMaxLineQty(0) shows. Each
    // saved line ends with "\r\n".
    EXPECT_NE(saved.find("maxLineQty 1\r\n"), std::string::npos);
    delete c;
    const std::vector<TOVElement*> loaded = Load();
    ASSERT_EQ(loaded.size(), 1u);
    // Loading the saved text and saving it again must give the same text byte for byte, so every
    // key survives the round trip.
    EXPECT_EQ(Save(loaded), saved);
}

} // namespace
