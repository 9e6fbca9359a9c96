/*
 * Tests the switch bar instrument: the frames it sends for clicks in each mode, how it takes
 * values from the control channel, how a reset applies the initial value, how its switch faces are
 * painted, and how it lays out, titles, saves and loads itself. NewBar builds a bar, Click drives
 * one switch through Qt's mouse events, and Down reads back the pressed state of every switch in
 * use. Tests that check the wire create their bars before ConnectStation, then compare Wire() with
 * the frames each case expects.
 */
#include "tests/instruments/WireFixture.h"

#include "instruments/uOVSwitch.h"
#include "instruments/uPaintedLabel.h"
#include "instruments/uSwitch.h"
#include "platform/uHandOver.h"

#include <QTest>
#include <chrono>
#include <cmath>
#include <thread>

namespace {

using insttest::Bar;
using insttest::Lines;
using insttest::SheetTest;
using insttest::WireTest;
using Frames = std::vector<std::string>;
using States = std::vector<bool>;

// Every expected frame starts with "#5" because that is the default source. The count is set last,
// after the mode.
TOVSwitch* NewBar(int mode, int count, const char* source = "#5") {
    TOVSwitch* e = TOVSwitch::ElemCreate();
    e->SetSource(source);
    e->SetMode(mode);
    e->SetSwitchQty(count);
    return e;
}

// Reads only the first GetSwitchQty switches, so hidden switches beyond the count never appear in
// the result.
States Down(const TOVSwitch& e) {
    States states;
    for (int i = 0; i < e.GetSwitchQty(); ++i)
        states.push_back(e.Switch(i).Down());
    return states;
}

void Click(TOVSwitch& e, int i) {
    QTest::mouseClick(&e.Switch(i), Qt::LeftButton);
}

// Traces: in xor, clicking switch 2 sends "#5F2;", and clicking it again sends nothing. In
// switchbar, a frame is the index followed by the new state, so switch 3 going down sends "31" and
// switch 9 sends "91". In dipSwitch, the frame is the sum of the down bits: switch 0 starts down
// (1), so pressing 2 gives 1+4=5, pressing 3 gives 13, and releasing 0 gives 12.
TEST_F(WireTest, SwitchBarSendsByMode) {
    const struct {
        const char* what;
        int mode;
        int count;
        std::vector<int> clicks;
        Frames frames;
        States after;
    } cases[] = {
        {"xor: the index; the pressed one again sends nothing",
         TOVSwitch::Xor,
         3,
         {2, 2, 0},
         {"#5F2;", "#5F0;"},
         {1, 0, 0}},
        {"switchbar: index and new state",
         TOVSwitch::SwitchBar,
         4,
         {3, 3, 0},
         {"#5F31;", "#5F30;", "#5F0;"},
         {0, 0, 0, 0}},
        {"switchbar: the tenth switch",
         TOVSwitch::SwitchBar,
         10,
         {9},
         {"#5F91;"},
         {1, 0, 0, 0, 0, 0, 0, 0, 0, 1}},
        {"dipSwitch: the bit sum",
         TOVSwitch::DipSwitch,
         4,
         {2, 3, 0},
         {"#5F5;", "#5F13;", "#5F12;"},
         {0, 0, 1, 1}},
        {"dipSwitch: all ten",
         TOVSwitch::DipSwitch,
         10,
         {1, 2, 3, 4, 5, 6, 7, 8, 9},
         {"#5F3;", "#5F7;", "#5F15;", "#5F31;", "#5F63;", "#5F127;", "#5F255;", "#5F511;", "#5F1023;"},
         States(10, true)},
    };
    // All bars exist before the station connects, so each one compiles its source against a live
    // connection.
    std::vector<TOVSwitch*> bars;
    for (const auto& c : cases)
        bars.push_back(NewBar(c.mode, c.count));
    ConnectStation();
    for (std::size_t i = 0; i < bars.size(); ++i) {
        SCOPED_TRACE(cases[i].what);
        for (int s : cases[i].clicks)
            Click(*bars[i], s);
        // Each case expects only its own frames, so every Wire() call is taken to yield just what
        // arrived since the previous call.
        EXPECT_EQ(Wire(), cases[i].frames);
        EXPECT_EQ(Down(*bars[i]), cases[i].after);
    }
    // The first bar, with a source that compiles, shows green while connected.
    EXPECT_EQ(Bar(*bars[0]), clGreen);
}

// The states change whether or not anything can be sent.
TEST_F(WireTest, SwitchBarChangesStateButSendsNothingWhileDisconnected) {
    // Yellow marks a compiled bar without a connection. The click still presses switch 1, and
    // switch 0 stays down in switchbar mode.
    TOVSwitch* e = NewBar(TOVSwitch::SwitchBar, 2);
    Click(*e, 1);
    EXPECT_EQ(Down(*e), (States{1, 1}));
    EXPECT_EQ(Bar(*e), clYellow);
    // The source "#5 +" does not compile, so the bar turns red. Its click changes the state but
    // puts no frame on the wire.
    TOVSwitch* broken = NewBar(TOVSwitch::Xor, 2, "#5 +");
    ConnectStation();
    Click(*broken, 1);
    EXPECT_EQ(Down(*broken), (States{0, 1}));
    EXPECT_EQ(Bar(*broken), clRed);
    EXPECT_EQ(Wire(), Frames{});
}

// The station sets the switches through the control channel, in the encoding of the mode; the
// states change on the main thread, never on the receive thread.
TEST_F(WireTest, ControlChannelSetsTheSwitchesInEachEncoding) {
    // Traces: xor "1.9999995" selects switch 2, and "0.4" selects switch 0. An index that is out
    // of range, negative or too large leaves the initial state. Switchbar "12" means switch 1
    // down, and "150" names a switch 15 that does not exist. DipSwitch "10" (binary 1010) presses
    // switches 1 and 3, and "5" on two switches keeps only the low bits 01.
    const struct {
        int mode;
        int count;
        const char* value;
        States after;
    } cases[] = {
        {TOVSwitch::Xor, 3, "2", {0, 0, 1}},           {TOVSwitch::Xor, 3, "1.9999995", {0, 0, 1}},
        {TOVSwitch::Xor, 3, "0.4", {1, 0, 0}},         {TOVSwitch::Xor, 3, "3", {1, 0, 0}}, // no such switch
        {TOVSwitch::Xor, 3, "-1", {1, 0, 0}},                                               // negative
        {TOVSwitch::Xor, 3, "1e300", {1, 0, 0}}, // beyond the integer range
        {TOVSwitch::SwitchBar, 4, "12", {1, 1, 0, 0}}, {TOVSwitch::SwitchBar, 4, "0", {0, 0, 0, 0}},
        {TOVSwitch::SwitchBar, 4, "31", {1, 0, 0, 1}}, {TOVSwitch::SwitchBar, 4, "150", {1, 0, 0, 0}},
        {TOVSwitch::DipSwitch, 2, "5", {1, 0}},        {TOVSwitch::DipSwitch, 4, "10", {0, 1, 0, 1}},
        {TOVSwitch::DipSwitch, 4, "0", {0, 0, 0, 0}},
    };
    std::vector<TOVSwitch*> bars;
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        bars.push_back(NewBar(cases[i].mode, cases[i].count));
        // Each bar listens on its own channel, 10 + i, so a value sent for one case cannot reach
        // another bar.
        bars.back()->SetControlSource("#" + std::to_string(10 + i));
    }
    ConnectStation();
    for (std::size_t i = 0; i < bars.size(); ++i) {
        const auto& c = cases[i];
        SCOPED_TRACE(std::to_string(c.mode) + " " + c.value);
        const int channel = int(10 + i);
        {
            std::lock_guard guard(terminal->ValuesLock);
            // Setting NaN under the values lock lets the wait below tell when the new value has
            // arrived.
            terminal->Kanal[channel].Value = NAN;
        }
        station.Send("#" + std::to_string(channel) + "F" + c.value + ";");
        // The receive thread has stored the value and handed it on once the channel holds it.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
        // This polls under the same lock with a 3 s deadline, so a lost frame fails the test
        // instead of hanging it.
        for (;;) {
            {
                std::lock_guard guard(terminal->ValuesLock);
                if (!std::isnan(terminal->Kanal[channel].Value)) break;
            }
            ASSERT_LT(std::chrono::steady_clock::now(), deadline);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // The expected state here is the initial one, with only switch 0 down.
        States before(std::size_t(c.count), false);
        before[0] = true;
        EXPECT_EQ(Down(*bars[i]), before) << "not yet: the value waits for the main thread";
        // Delivering the posted queued-call events on this thread is what applies the stored value
        // to the switches.
        QCoreApplication::sendPostedEvents(nullptr, QueuedCallEvent());
        EXPECT_EQ(Down(*bars[i]), c.after);
    }
    EXPECT_EQ(Wire(), Frames{}) << "control values send nothing";
}

// None of NaN, the two infinities or 2^32 is applied, even once posted events are delivered. A
// finite 6 (binary 110) called on the main thread presses switches 1 and 2 at once, without going
// through the event queue.
TEST_F(SheetTest, ControlValuesThatAreNoNumbersAreIgnored) {
    TOVSwitch* e = NewBar(TOVSwitch::DipSwitch, 3);
    for (double v : {double(NAN), double(INFINITY), -double(INFINITY), 4294967296.0})
        e->ControlValue(v);
    QCoreApplication::sendPostedEvents(nullptr, QueuedCallEvent());
    EXPECT_EQ(Down(*e), (States{1, 0, 0}));
    e->ControlValue(6);
    EXPECT_EQ(Down(*e), (States{0, 1, 1})) << "on the main thread the value applies at once";
}

// A value reset gives the switches the initial value as a bit pattern.
TEST_F(SheetTest, ResetAppliesTheInitialValue) {
    // Traces: in xor, 6 (binary 110) presses only switch 2, and 0 presses switch 0. DipSwitch -3
    // on two switches keeps the low bits 01, giving {1,0}, and 15 on three switches presses all
    // three.
    const struct {
        int mode;
        int count;
        int initVal;
        States after;
    } cases[] = {
        {TOVSwitch::Xor, 3, 0, {1, 0, 0}},        {TOVSwitch::Xor, 3, 6, {0, 0, 1}},
        {TOVSwitch::Xor, 3, 2, {0, 1, 0}},        {TOVSwitch::DipSwitch, 4, 5, {1, 0, 1, 0}},
        {TOVSwitch::SwitchBar, 3, 6, {0, 1, 1}},  {TOVSwitch::DipSwitch, 2, -3, {1, 0}},
        {TOVSwitch::DipSwitch, 3, 15, {1, 1, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.mode) + " " + std::to_string(c.initVal));
        TOVSwitch* e = NewBar(c.mode, c.count);
        e->SetInitVal(c.initVal);
        // Clicking switch 1 gives the bar a state different from the initial value, so the reset
        // has to change it.
        Click(*e, 1); // a state of its own first
        for (TOVElement* element : sheets.list)
            element->ResetValue();
        EXPECT_EQ(Down(*e), c.after);
        // In xor mode, a click after the reset is judged against the index the reset chose, so
        // switch 0 ends up down.
        if (c.mode == TOVSwitch::Xor) {
            Click(*e, 0);
            EXPECT_EQ(Down(*e)[0], true) << "the pressed index follows the reset";
        }
        delete e;
    }
}

// The default switch is 54x38. On the up face, white is drawn along the top and left edges and
// grey 0xA0 along the right and bottom edges. With integer division, row 7 is 245 - 144/13 = 234,
// and row 25 is 220 - 150/21 = 213.
TEST_F(SheetTest, SwitchFacesAreDrawnAsSpecified) {
    TOVSwitch* e = TOVSwitch::ElemCreate();
    TSwitch& s = e->Switch(1);
    ASSERT_EQ(s.size(), QSize(54, 38));
    const QImage up = s.PaintUpImage(54, 38);
    auto at = [](const QImage& image, int x, int y) { return FromQColor(image.pixelColor(x, y)); };
    auto grey = [](int level) { return RGBToColor(level, level, level); };
    // Edges, then the two bands: k = 14 rows from 245 down to 221, then 220 down to 205.
    EXPECT_EQ(at(up, 0, 0), clWhite);
    EXPECT_EQ(at(up, 0, 20), clWhite);
    EXPECT_EQ(at(up, 20, 0), clWhite);
    EXPECT_EQ(at(up, 53, 0), grey(0xA0));
    EXPECT_EQ(at(up, 53, 20), grey(0xA0));
    EXPECT_EQ(at(up, 20, 37), grey(0xA0));
    EXPECT_EQ(at(up, 3, 1), grey(245));
    EXPECT_EQ(at(up, 3, 7), grey(245 - 6 * 24 / 13));
    EXPECT_EQ(at(up, 3, 14), grey(221));
    EXPECT_EQ(at(up, 3, 15), grey(220));
    EXPECT_EQ(at(up, 3, 25), grey(220 - 10 * 15 / 21));
    EXPECT_EQ(at(up, 3, 36), grey(205));

    const QImage down = s.PaintDownImage(54, 38);
    EXPECT_EQ(at(down, 0, 0), TColor(0xB09C82));
    EXPECT_EQ(at(down, 0, 20), TColor(0xB09C82));
    EXPECT_EQ(at(down, 53, 20), TColor(0xF5EDE2));
    EXPECT_EQ(at(down, 20, 37), TColor(0xF5EDE2));
    EXPECT_EQ(at(down, 1, 20), TColor(0xB8A78F));
    EXPECT_EQ(at(down, 20, 1), TColor(0xB8A78F));
    EXPECT_EQ(at(down, 52, 20), TColor(0xEBDBC7));
    EXPECT_EQ(at(down, 20, 36), TColor(0xEBDBC7));
    EXPECT_EQ(at(down, 3, 10), TColor(0xFAB387));

    // The caption is centred on both faces; the switch shows the face of its state.
    EXPECT_TRUE(insttest::InkIn(up, QRect(17, 12, 20, 14), grey(220)));
    EXPECT_FALSE(insttest::InkIn(up, QRect(3, 12, 10, 14), grey(220)));
    // Switch 1 starts up, so the widget shows the up face.
    EXPECT_EQ(s.grab().toImage(), up.convertToFormat(s.grab().toImage().format()));
    // Offset 6 is the frame width: switch 0 sits at (6,6) and is down at the start.
    EXPECT_EQ(insttest::PixelAt(*e, 6 + 3, 6 + 10), TColor(0xFAB387)) << "switch 0 is down";
    // A width or height of zero or less gives a null image instead of a face.
    EXPECT_TRUE(s.PaintUpImage(0, 38).isNull());
    EXPECT_TRUE(s.PaintDownImage(54, -1).isNull());
    // Tiny switches keep their two bands of at least two rows without dividing by zero.
    EXPECT_EQ(at(e->Switch(2).PaintUpImage(5, 3), 1, 1), grey(245));
}

// A paint draws only the part asked for, as the whole face shows it, in the state, caption and
// size of the moment; nothing of a face is kept between paints.
TEST_F(SheetTest, SwitchPaintsThePartAskedForInItsPresentState) {
    TOVSwitch* e = TOVSwitch::ElemCreate();
    TSwitch& s = e->Switch(1);
    // The whole grab must match the painted face for the current state. Each partial grab must
    // also match the same rectangle of the whole, which covers a top strip, an inner block and the
    // right edge.
    const auto showsFace = [&s] {
        const QImage face =
            s.Down() ? s.PaintDownImage(s.width(), s.height()) : s.PaintUpImage(s.width(), s.height());
        const QImage shown = s.grab().toImage();
        if (shown != face.convertToFormat(shown.format())) return false;
        const QRect parts[] = {{0, 0, s.width(), 5}, {10, 10, 30, 15}, {s.width() - 3, 0, 3, s.height()}};
        for (const QRect& part : parts)
            if (s.grab(part).toImage() != shown.copy(part)) return false;
        return true;
    };
    EXPECT_TRUE(showsFace());
    s.SetDown(true);
    EXPECT_TRUE(showsFace());
    EXPECT_EQ(FromQColor(s.grab().toImage().pixelColor(3, 10)), TColor(0xFAB387));
    s.SetCaption("Neu");
    EXPECT_TRUE(showsFace());
    s.resize(60, 40);
    EXPECT_TRUE(showsFace());
    EXPECT_EQ(s.grab().size(), QSize(60, 40));
    // The requested rectangle reaches 10 pixels past the 60x40 face on both sides, so the part is
    // cut to 10x10.
    const QImage part = s.PaintUpImage(60, 40, QRect(50, 30, 20, 20));
    EXPECT_EQ(part.size(), QSize(10, 10)) << "a part is cut at the face's edges";
    EXPECT_EQ(part, s.PaintUpImage(60, 40).copy(50, 30, 10, 10));
}

// Defaults: the frame is 6, so two switches get (120-12)/2 = 54 by 50-12 = 38 each. Three switches
// get 108/3 = 36 each, at x 6, 42 and 78.
TEST_F(SheetTest, SwitchBarLayoutOrientationAndTitle) {
    TOVSwitch* e = TOVSwitch::ElemCreate();
    EXPECT_EQ(e->size(), QSize(120, 50));
    EXPECT_EQ(e->Switch(0).geometry(), QRect(6, 6, 54, 38));
    EXPECT_EQ(e->Switch(1).geometry(), QRect(60, 6, 54, 38));
    EXPECT_EQ(e->Switch(0).Caption(), "Aus");
    EXPECT_EQ(e->Switch(1).Caption(), "Ein");
    EXPECT_FALSE(e->Switch(2).isVisible());
    EXPECT_EQ(insttest::PixelAt(*e, 3, 25), InactiveFrameColor);

    e->SetSwitchQty(3);
    EXPECT_EQ(e->Switch(0).geometry(), QRect(6, 6, 36, 38));
    EXPECT_EQ(e->Switch(2).geometry(), QRect(78, 6, 36, 38));
    // At 122 the inner width is 110, which is 3x36 with 2 left over, so switches 0 and 1 get 37
    // each.
    e->SetWidth(122);
    EXPECT_EQ(e->Switch(0).width(), 37) << "the first switches take the remainder";
    EXPECT_EQ(e->Switch(1).width(), 37);
    EXPECT_EQ(e->Switch(2).width(), 36);
    e->SetWidth(120);
    e->SetSwitchQty(2);

    // Vertically, the bar is 12+54 = 66 wide and 12+2x38 = 88 high. Switch 1 starts at y 6+38.
    e->SetIsVert(1);
    EXPECT_EQ(e->size(), QSize(66, 88));
    EXPECT_EQ(e->Switch(1).geometry(), QRect(6, 44, 54, 38));
    e->SetIsVert(0);
    EXPECT_EQ(e->size(), QSize(120, 50));

    e->SetName("Pumpe");
    e->SetSource("#5");
    e->SetShowDenom(true);
    // The title shows the name, then "=" and the source. The "=" remains when only the source is
    // shown.
    const int h = e->TitleHeight();
    ASSERT_GT(h, 4);
    EXPECT_EQ(e->TitleLabel().Caption(), "Pumpe");
    EXPECT_EQ(e->size(), QSize(120, 50 + h)) << "the bar grows by the title";
    EXPECT_EQ(e->Switch(0).geometry(), QRect(6, 6 + h, 54, 38));
    e->SetShowSource(true);
    EXPECT_EQ(e->TitleLabel().Caption(), "Pumpe=#5");
    e->SetShowDenom(false);
    EXPECT_EQ(e->TitleLabel().Caption(), "=#5");
    e->SetShowSource(false);
    EXPECT_EQ(e->size(), QSize(120, 50));

    // The last value in the loop, -4, leaves a single switch that spans the full inner width of
    // 108.
    for (int n : {0, 11, -4})
        e->SetSwitchQty(n);
    EXPECT_EQ(e->GetSwitchQty(), 1);
    EXPECT_EQ(e->Switch(0).geometry(), QRect(6, 6, 108, 38));
}

// SetCaption writes to the switch chosen by TFileLoad::CurrentItemIndex. Index 3 lies beyond the
// three switches, so "ignored" is never saved.
TEST_F(SheetTest, SwitchBarSavesTheCaptionsOfItsSwitchesOnly) {
    TOVSwitch* three = TOVSwitch::ElemCreate();
    three->SetSwitchQty(3);
    TFileLoad::CurrentItemIndex = 2;
    three->SetCaption("Auto");
    TFileLoad::CurrentItemIndex = 3;
    three->SetCaption("ignored");
    three->SetControlSource("#9");
    three->SetMode(TOVSwitch::DipSwitch);
    three->SetIsVert(1);
    TOVSwitch* plain = TOVSwitch::ElemCreate();
    const std::string saved = Save({three, plain});
    EXPECT_NE(saved.find("switchQty 3\r\ncaption0 \"Aus\"\r\ncaption1 \"Ein\"\r\ncaption2 \"Auto\"\r\nfont"),
              std::string::npos);
    // The second saved element is the default bar, written in full as the reference layout of an
    // OVSWITCH block.
    EXPECT_EQ(saved.substr(saved.find("OVSWITCH", 10)), Lines({"OVSWITCH",
                                                               "disabled false",
                                                               "denom \"\"",
                                                               "source \"\"",
                                                               "showDenom false",
                                                               "showSource false",
                                                               "orientation horz",
                                                               "mode xor",
                                                               "position x=0 y=0",
                                                               "size x=120 y=50",
                                                               "switchQty 2",
                                                               "caption0 \"Aus\"",
                                                               "caption1 \"Ein\"",
                                                               "font name=\"default\" size=0 color=$20000000",
                                                               "bckGndColor $00EEEEEE",
                                                               "frameColor $00C0C0C0",
                                                               "framewidth 6",
                                                               "showAnim true",
                                                               "controlSource \"\"",
                                                               "initVal 1"}));
    delete three;
    delete plain;

    // A caption beyond the count is ignored on loading.
    std::ofstream(TFileLoad::ProjectFile, std::ios::binary)
        << Lines({"OVSWITCH", "switchQty 2", "caption0 \"A\"", "caption1 \"B\"", "caption5 \"F\"",
                  "controlSource \"#3\""});
    // caption5 lies beyond switchQty 2 and is dropped, so Switch(5) keeps an empty caption. The
    // control source still loads.
    std::vector<TOVElement*> loaded = Load();
    ASSERT_EQ(loaded.size(), 1u);
    auto* e = dynamic_cast<TOVSwitch*>(loaded[0]);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->Switch(1).Caption(), "B");
    EXPECT_EQ(e->Switch(5).Caption(), "");
    EXPECT_EQ(e->GetControlSource(), "#3");
    delete e;

    std::ofstream(TFileLoad::ProjectFile, std::ios::binary) << saved;
    loaded = Load();
    ASSERT_EQ(loaded.size(), 2u);
    auto* copy = dynamic_cast<TOVSwitch*>(loaded[0]);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->Switch(2).Caption(), "Auto");
    // The loaded three-switch vertical bar keeps switches of 36x38 and stacks them: 12+36 wide and
    // 3x38+12 high.
    EXPECT_EQ(copy->size(), QSize(2 * 6 + 36, 3 * 38 + 2 * 6));
    EXPECT_EQ(Down(*copy), (States{1, 0, 0})) << "states are not saved";
    // Saving the loaded elements again reproduces the first save text exactly.
    EXPECT_EQ(Save(loaded), saved);
}

} // namespace
