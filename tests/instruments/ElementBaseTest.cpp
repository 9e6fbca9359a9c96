/*
 * Tests the behaviour that all instruments share through their base element: the heartbeat redraw,
 * the compile-state frame colours, the drawing of the frame band, the shared project-file keys and
 * the order in which element records are registered. It also covers attached control elements, the
 * editing and web-visualisation hooks, the cleanup when an element is destroyed and the stream
 * start on connect. Most tests add a TestInstrument through the fixture, which counts its updates,
 * starts and received values, then compile, parse frames and check those counters, pixels or
 * lists. The recording hook classes install themselves in their constructor and remove themselves
 * in their destructor, so each hook lasts for one test's scope.
 */
#include "tests/instruments/InstrumentFixture.h"

#include "instruments/uElementHooks.h"
#include "persistence/uFileLoader.h"

#include <algorithm>

namespace {

using insttest::InstrumentTest;
using insttest::PixelAt;
using insttest::RecordingSheets;
using insttest::RecordingWebVisu;
using insttest::TestInstrument;

// Concatenates text the given number of times; zero or a negative count gives an empty string.
std::string Repeat(const std::string& text, int times) {
    std::string all;
    for (int i = 0; i < times; ++i)
        all += text;
    return all;
}

// The heartbeat redraws an instrument once per change, and only instruments of the refresh list.
TEST_F(InstrumentTest, RefreshAllUpdatesEachChangedInstrumentOnce) {
    // Two frames before one heartbeat give one update that shows the last value, 11. A second beat
    // with no change adds no update.
    TestInstrument* e = Add(skNumber, "#1");
    TestInstrument* silent = Add(skNumber, "#1");
    // With RefreshFlag off, the instrument still takes each value from the channel, but the
    // heartbeat never redraws it.
    silent->RefreshFlag = false;
    CompileAndInit();

    Parse("#1F10;");
    Parse("#1F11;");
    EXPECT_TRUE(e->Changed());
    TOVElement::RefreshAll();
    EXPECT_EQ(e->updates, 1);
    EXPECT_EQ(e->shownNumber, 11);
    EXPECT_FALSE(e->Changed());
    TOVElement::RefreshAll();
    EXPECT_EQ(e->updates, 1);
    EXPECT_EQ(silent->updates, 0);
    EXPECT_EQ(silent->Value(), 11);

    Parse("#1F12;");
    TOVElement::RefreshAll();
    EXPECT_EQ(e->updates, 2);
    EXPECT_EQ(e->shownNumber, 12);
}

// A value that arrives while the display is drawn, after the value was read, is drawn by the
// next heartbeat.
TEST_F(InstrumentTest, ValueArrivingDuringUpdateIsNotLost) {
    // The update hook clears itself before parsing "Zwei", so only the first draw injects a frame.
    TestInstrument* e = Add(skText, "#7");
    CompileAndInit();
    Parse("#7SEins;");
    e->onUpdate = [&] {
        e->onUpdate = nullptr;
        Parse("#7SZwei;");
    };
    // The first draw shows "Eins", read before the new frame came in. The instrument must still
    // count as changed afterwards, or the second beat would not draw "Zwei" and the update count
    // would stay at 1.
    TOVElement::RefreshAll();
    EXPECT_EQ(e->shownText, "Eins");
    TOVElement::RefreshAll();
    EXPECT_EQ(e->shownText, "Zwei");
    EXPECT_EQ(e->updates, 2);
}

struct StateCase {
    const char* source;
    bool disabled;
    TColor frame;
};

// The compile-state display colours the frames; hiding it restores the user's frame colour.
TEST_F(InstrumentTest, CompileStateFramesShowTheOutcome) {
    // A compiling source, a syntax error, an empty source and a disabled instrument. The last two
    // both use the inactive colour.
    const StateCase cases[] = {
        {"#1 + 1", false, CompiledFrameColor},
        {"#1 +", false, ErrorFrameColor},
        {"", false, InactiveFrameColor},
        {"#1", true, InactiveFrameColor},
    };
    std::vector<TestInstrument*> elements;
    for (const StateCase& c : cases) {
        TestInstrument* e = Add(skNumber, c.source);
        e->Disabled = c.disabled;
        e->SetFrameColor(clNavy);
        e->SetBckGndColor(clWhite);
        elements.push_back(e);
    }
    CompileAndInit();
    TOVElement::ShowCompileStateAll();
    ASSERT_TRUE(TOVElement::CompileStateShown());
    for (std::size_t i = 0; i < elements.size(); ++i) {
        SCOPED_TRACE(cases[i].source);
        // With the default frame width of 6 on an element 200 pixels wide, columns 0 to 5 and 194
        // to 199 are frame. Column 6 and the middle are background; row 20 lies halfway down the
        // 40-pixel height.
        EXPECT_EQ(PixelAt(*elements[i], 2, 20), cases[i].frame);
        EXPECT_EQ(PixelAt(*elements[i], 5, 20), cases[i].frame);
        EXPECT_EQ(PixelAt(*elements[i], 6, 20), clWhite);
        EXPECT_EQ(PixelAt(*elements[i], 194, 20), cases[i].frame);
        EXPECT_EQ(PixelAt(*elements[i], 100, 20), clWhite);
    }
    // Hiding the state draws every frame in the navy colour the test set again.
    TOVElement::HideCompileStateAll();
    for (TestInstrument* e : elements)
        EXPECT_EQ(PixelAt(*e, 2, 20), clNavy);
}

// Reports edit mode as active for as long as an instance exists.
class EditModeOn : public TEditingHooks {
public:
    EditModeOn() { InstallEditingHooks(this); }
    ~EditModeOn() override { InstallEditingHooks(nullptr); }
    bool EditModeActive() override { return true; }
};

// The state shows only with the option on, while disconnected and outside edit mode; while it
// shows, the elements that are normally hidden show too.
TEST_F(InstrumentTest, CompileStateShowsOnlyWhenAllowed) {
    // The option being off, edit mode and a connection each keep the state from showing; it shows
    // only once all three are clear.
    TestInstrument* e = Add(skNumber, "#1");
    TestInstrument* hidden = Add(skNumber, "#1");
    hidden->HideInRun = true;
    TestInstrument* attached = Add(skNumber, "#1");
    attached->MakeAttached("curve");
    sheet->show();
    CompileAndInit();
    // Hides the HideInRun elements first, so that the check at the end can see the state make them
    // visible.
    SetHiddenElementsVisible(false);
    ASSERT_FALSE(hidden->isVisible());

    TOVElement::ShowCompileStateOption = false;
    TOVElement::ShowCompileStateAll();
    EXPECT_FALSE(TOVElement::CompileStateShown());
    // The option is turned back on here so that the later checks test only the other conditions.
    TOVElement::ShowCompileStateOption = true;

    {
        // Edit mode lasts until the closing brace.
        EditModeOn editMode;
        TOVElement::ShowCompileStateAll();
    }
    EXPECT_FALSE(TOVElement::CompileStateShown());

    terminal->Connect();
    TOVElement::ShowCompileStateAll();
    EXPECT_FALSE(TOVElement::CompileStateShown());
    terminal->Disconnect();

    TOVElement::ShowCompileStateAll();
    EXPECT_TRUE(TOVElement::CompileStateShown());
    EXPECT_EQ(e->FramePen(), CompiledFrameColor);
    // While the state shows, a HideInRun element is shown as well. The attached element stays
    // hidden, but its frame pen is the inactive colour.
    EXPECT_TRUE(hidden->isVisible());
    EXPECT_FALSE(attached->isVisible());
    EXPECT_EQ(attached->FramePen(), InactiveFrameColor);

    // Connecting hides the state again.
    terminal->Connect();
    EXPECT_FALSE(TOVElement::CompileStateShown());
    EXPECT_FALSE(hidden->isVisible());
    EXPECT_EQ(e->FramePen(), InactiveFrameColor);
}

// The frame is a band of the frame width inside the edges, filled with the background inside.
TEST_F(InstrumentTest, FrameIsABandOfTheFrameWidth) {
    // For a frame width w on a 200 by 40 element, columns 0 to w-1 and 200-w to 199 are frame, and
    // so are rows 0 to w-1 and 40-w to 39. For w = 11, x 10 and x 189 are red, while x 11, x 188
    // and row 28 are yellow.
    TestInstrument* e = Add(skNone, "");
    e->SetFrameColor(clRed);
    e->SetBckGndColor(clYellow);
    for (int width : {1, 6, 11}) {
        e->SetFrameWidth(width);
        const QImage img = e->grab().toImage();
        SCOPED_TRACE(width);
        EXPECT_EQ(FromQColor(img.pixelColor(width - 1, 20)), clRed);
        EXPECT_EQ(FromQColor(img.pixelColor(width, 20)), clYellow);
        EXPECT_EQ(FromQColor(img.pixelColor(199 - width, 20)), clYellow);
        EXPECT_EQ(FromQColor(img.pixelColor(200 - width, 20)), clRed);
        EXPECT_EQ(FromQColor(img.pixelColor(100, width - 1)), clRed);
        EXPECT_EQ(FromQColor(img.pixelColor(100, 40 - width)), clRed);
        EXPECT_EQ(FromQColor(img.pixelColor(100, 39 - width)), clYellow);
    }
}

// A project file line, and a check that must hold on a fresh element once that line has been
// loaded.
struct KeyCase {
    std::string line;
    std::function<bool(const TestInstrument&)> holds;
};

// The shared keys as a project file line sets them, through the accessors the sections bind.
TEST_F(InstrumentTest, SharedKeysApplyTheirRules) {
    // Resets the loader and opens a section before the key entries are declared; the entries are
    // then looked up by their key word.
    InitFileLoader();
    TFLSet::Create("OVTEST");
    std::vector<TFLEintrag*> keys = {&TOVElement::DeclareDisabled(),    &TOVElement::DeclareName(),
                                     &TOVElement::DeclareSource(),      &TOVElement::DeclarePosition(),
                                     &TOVElement::DeclareSize(),        &TOVElement::DeclareBckGndColor(),
                                     &TOVElement::DeclareFrameColor(),  &TOVElement::DeclareFrameWidth(),
                                     &TOVElement::DeclareInit(),        &TOVElement::DeclareInitVal(),
                                     &TOVAnimElement::DeclareShowAnim()};
    // A 40-character name is cut to 32 characters. The two cases after it show that the cut counts
    // characters, not bytes.
    const std::string longName(40, 'n');
    // Out-of-range values are ignored or clamped. An x of 9001 is rejected, so x stays at 10 while
    // y = -20 is taken; a width of -5 becomes 0 and a height of 9001 leaves 40. Colours read with
    // red in the low byte. "2,5" takes a decimal comma. The init value rounds half to even, 2.5 to
    // 2 and 3.5 to 4, and 1e300 clamps to 2147483647. initVal sets the value without marking it
    // changed.
    const KeyCase cases[] = {
        {"disabled true", [](const TestInstrument& e) { return e.Disabled; }},
        {"denom \"" + longName + "\"",
         [&](const TestInstrument& e) { return e.GetName() == longName.substr(0, 32); }},
        // Characters, not bytes: 31 letters and a two-byte letter stay whole, and of 33 two-byte
        // letters the first 32 stay.
        {"denom \"" + std::string(31, 'a') + "\xc3\xa4\"",
         [](const TestInstrument& e) { return e.GetName() == std::string(31, 'a') + "\xc3\xa4"; }},
        {"denom \"" + Repeat("\xc3\xa4", 33) + "\"",
         [](const TestInstrument& e) { return e.GetName() == Repeat("\xc3\xa4", 32); }},
        {"source \"#3 + 1\"", [](const TestInstrument& e) { return e.GetSource() == "#3 + 1"; }},
        {"position x=9001 y=-20", [](const TestInstrument& e) { return e.x() == 10 && e.y() == -20; }},
        {"position x=9000 y=5", [](const TestInstrument& e) { return e.x() == 9000 && e.y() == 5; }},
        {"size x=-5 y=9001", [](const TestInstrument& e) { return e.width() == 0 && e.height() == 40; }},
        {"size x=300 y=60", [](const TestInstrument& e) { return e.width() == 300 && e.height() == 60; }},
        {"bckGndColor $000000FF", [](const TestInstrument& e) { return e.GetBckGndColor() == clRed; }},
        {"frameColor $00FF0000", [](const TestInstrument& e) { return e.FramePen() == clBlue; }},
        {"framewidth 3", [](const TestInstrument& e) { return e.GetFrameWidth() == 3; }},
        {"init 2,5", [](const TestInstrument& e) { return e.DefaultValue == 2.5 && e.GetInitVal() == 2; }},
        {"init 3.5", [](const TestInstrument& e) { return e.Value() == 3.5 && e.GetInitVal() == 4; }},
        {"init 1e300", [](const TestInstrument& e) { return e.GetInitVal() == 2147483647; }},
        {"initVal -7", [](const TestInstrument& e) { return e.Value() == -7 && !e.Changed(); }},
        {"showAnim false", [](const TestInstrument& e) { return !e.GetShowAnim(); }},
    };
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.line);
        // A fresh element at (10, 10) for each case lets a rejected position show up as an
        // unchanged x. CurrentObject tells the key entry which element to write to.
        auto e = std::make_unique<TestInstrument>(sheet.get(), skNone, "");
        e->move(10, 10);
        TFileLoad::CurrentObject = e.get();
        const std::string_view line(c.line);
        // Picks the entry whose Key equals the word before the first space of the line.
        auto key = std::find_if(keys.begin(), keys.end(),
                                [&](TFLEintrag* k) { return line.substr(0, line.find(' ')) == k->Key; });
        ASSERT_NE(key, keys.end());
        (*key)->Load(line);
        EXPECT_TRUE(c.holds(*e));
    }
    // Clears the current object and the loader, so that later tests start from an empty loader.
    TFileLoad::CurrentObject = nullptr;
    InitFileLoader();
}

// Records are set as Console, AnalogDisp, Button, but RegisterElementRecords creates their
// sections in its own fixed order: OVANALOGDISP, OVBUTTON, OVCONSOLE.
TEST_F(InstrumentTest, ElementRecordsRegisterInTheReadersOrder) {
    InitFileLoader();
    TOVElement::SetElementRecord(TElementRecord::Console, [] { TFLSet::Create("OVCONSOLE"); });
    TOVElement::SetElementRecord(TElementRecord::AnalogDisp, [] { TFLSet::Create("OVANALOGDISP"); });
    TOVElement::SetElementRecord(TElementRecord::Button, [] { TFLSet::Create("OVBUTTON"); });
    TOVElement::RegisterElementRecords();
    std::vector<std::string> tags;
    for (const auto& set : TFileLoad::Sections())
        tags.push_back(set->Tag);
    EXPECT_EQ(tags, (std::vector<std::string>{"OVANALOGDISP", "OVBUTTON", "OVCONSOLE"}));
    // Clearing each record with nullptr keeps these sections out of later tests.
    for (TElementRecord kind : {TElementRecord::Console, TElementRecord::AnalogDisp, TElementRecord::Button})
        TOVElement::SetElementRecord(kind, nullptr);
    InitFileLoader();
}

// A control element stores its values and hands each on to its host at once.
TEST_F(InstrumentTest, AttachedElementHandsValuesToItsHost) {
    // The control reads channel 9 as a number or a text and stays invisible inside its host. Each
    // value, text and reset is passed to the matching callback as it arrives.
    TestInstrument* host = Add(skNumber, "#1");
    auto* control = new TAttachedOVElement(host);
    control->SourceKind = skNumberOrText;
    control->SetSource("#9");
    std::vector<std::string> seen;
    control->OnValue = [&](double x) { seen.push_back("value " + std::to_string(int(x))); };
    control->OnText = [&](const std::string& s) { seen.push_back("text " + s); };
    control->OnReset = [&] { seen.push_back("reset"); };
    CompileAndInit();
    ASSERT_TRUE(control->Compiled);
    EXPECT_TRUE(control->Attached);
    EXPECT_FALSE(control->isVisibleTo(host));

    Parse("#9F4;");
    Parse("#9Sclear;");
    control->DefaultValue = 1;
    control->ResetValue();
    // ResetValue first hands on DefaultValue 1 and then the reset. The string value keeps "clear"
    // after the reset.
    EXPECT_EQ(seen, (std::vector<std::string>{"value 4", "text clear", "value 1", "reset"}));
    EXPECT_EQ(control->GetStringValue(), "clear");
}

// Creates a plain widget as each element's edit image and records each refresh request.
class RecordingEditing : public TEditingHooks {
public:
    RecordingEditing() { InstallEditingHooks(this); }
    ~RecordingEditing() override { InstallEditingHooks(nullptr); }
    QWidget* CreateEditImage(TOVElement*) override {
        image = new QWidget;
        return image;
    }
    void RefreshEditImage(QWidget* refreshed, TOVElement*) override { refreshes.push_back(refreshed); }

    QWidget* image = nullptr;
    std::vector<QWidget*> refreshes;
};

// Property changes redraw the edit image, display updates reach the web visualisation only while
// connected, and a destroyed element frees its image.
TEST_F(InstrumentTest, EditImageAndWebVisualisationHooks) {
    RecordingEditing editing;
    RecordingWebVisu web;
    TestInstrument* e = Add(skNumber, "#1");
    // QPointer becomes null once the image widget is destroyed, which is what the final check
    // relies on.
    QPointer<QWidget> image = editing.image;
    ASSERT_EQ(e->EditImage(), image.data());
    // Creating the element may already have refreshed the image, so the list is cleared. After
    // that, each of the two property setters adds exactly one refresh.
    editing.refreshes.clear();

    e->SetName("Temp");
    e->SetFrameWidth(4);
    EXPECT_EQ(editing.refreshes, (std::vector<QWidget*>{image, image}));

    e->WebIndex = 3;
    // This notification comes while disconnected and is dropped; only the one sent after Connect
    // reaches the web visualisation, with index 3.
    TOVElement::NotifyWebVisu(e);
    terminal->Connect();
    TOVElement::NotifyWebVisu(e);
    EXPECT_EQ(web.changed, std::vector<int>{3});

    delete e;
    EXPECT_TRUE(image.isNull());
}

// A destroyed instrument leaves its sheet, the refresh list and every channel list.
TEST_F(InstrumentTest, DestroyedInstrumentLeavesNothingBehind) {
    // Records the sheet list; elements join it in the order they are created.
    RecordingSheets sheets;
    TestInstrument* reader = Add(skNumber, "#1 + #2");
    TestInstrument* sender = Add(skOutput, "#5");
    TestInstrument* other = Add(skNumber, "#1");
    EXPECT_EQ(sheets.list, (std::vector<TOVElement*>{reader, sender, other}));
    CompileAndInit();
    ASSERT_EQ(terminal->Kanal[1].Receivers.Count(), 2);

    // After the deletes, channel 1 lists only other, channel 2 and the sender's channel 5 are
    // empty, and the element list holds only other. A new frame then updates other exactly once.
    delete reader;
    delete sender;
    EXPECT_EQ(sheets.list, std::vector<TOVElement*>{other});
    EXPECT_EQ(terminal->Kanal[1].Receivers.Items, std::vector<TOVElement*>{other});
    EXPECT_EQ(terminal->Kanal[2].Receivers.Count(), 0);
    EXPECT_EQ(terminal->Kanal[5].Senders.Count(), 0);
    EXPECT_EQ(TOVElement::AllElements(), std::vector<TOVElement*>{other});
    Parse("#1F1;");
    TOVElement::RefreshAll();
    EXPECT_EQ(other->updates, 1);
}

// Stream hooks run on enabled elements that asked for them.
TEST_F(InstrumentTest, StreamStartReachesEnabledStreamingElements) {
    // On connect, only the enabled element with StreamFlag set gets a stream start. The disabled
    // one and the one without the flag get none.
    TestInstrument* streaming = Add(skNone, "");
    streaming->StreamFlag = true;
    TestInstrument* disabled = Add(skNone, "");
    disabled->StreamFlag = true;
    disabled->Disabled = true;
    TestInstrument* plain = Add(skNone, "");
    terminal->Connect();
    EXPECT_EQ(streaming->streamStarts, 1);
    EXPECT_EQ(disabled->streamStarts, 0);
    EXPECT_EQ(plain->streamStarts, 0);
}

} // namespace
