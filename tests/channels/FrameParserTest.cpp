/*
 * Checks how the terminal parses one received frame, written as '#', channel digits, the type
 * letter F or S, a payload and ';'. The checks cover which channel value or text gets stored, who
 * is notified, and when the frame is refused. Rows of FrameCase drive a parameterized test that
 * runs each frame directly and again through a TValuesBatch, and resets every channel and receiver
 * record between the two runs. Further tests cover channel 0 going to the console, registration
 * and removal of elements, receivers added during a delivery, and CalculateLocked holding the
 * values lock.
 */
#include "tests/channels/TerminalFakes.h"

#include <cmath>

namespace {

using fakes::TerminalTest;

// How a case sets up the receiving port's filter: None passes no filter at all, Off passes an
// inactive one, and the On variants pass an active filter with low 100 or 300 and high 200.
enum class Filter { None, Off, On100To200, On300To200 };

// One table row: the frame and its setup, then the expected ok, the single changed channel with
// its number or text, and the total count of receiver notifications.
struct FrameCase {
    const char* frame;
    bool notify;
    Filter filter;
    bool receivers; // one receiver on every channel
    // Expected ok after parsing; each run presets ok to the opposite, so a flag the parser never
    // writes fails the check.
    bool ok;
    int channel; // the one channel that changes, -1 for none
    double number;
    const char* text; // null: a number frame
    // Total notifications expected across all receivers, 0 or 1 in this table.
    int notified;
};

// Lets gtest print a failing parameter as its frame text.
std::ostream& operator<<(std::ostream& os, const FrameCase& c) {
    return os << c.frame;
}

// Sentinels written into every channel before each run; a channel still holding them afterwards
// was left alone by the parser.
constexpr double Old = -1;
constexpr const char* OldText = "old";

// With receivers false, a valid frame still stores its value but ok ends false; with notify false,
// the frame stores, ok is true and nobody is told. A text runs up to the final ';', so '#3Sx;y;'
// stores 'x;y'. Channels 0 to 999 accept up to three digits with leading zeros. Under the 100 to
// 200 filter, 49 and 100 through 200 pass while 60, 99 and 201 are refused. With low above high,
// 250 is refused and 10 passes.
const FrameCase frameCases[] = {
    // accepted numbers and texts
    {"#1F10;", true, Filter::None, true, true, 1, 10, nullptr, 1},
    {"#1F10;", true, Filter::None, false, false, 1, 10, nullptr, 0},
    {"#1F10;", false, Filter::None, true, true, 1, 10, nullptr, 0},
    {"#1F1,5;", true, Filter::None, true, true, 1, 1.5, nullptr, 1},
    {"#1F1.5;", true, Filter::None, true, true, 1, 1.5, nullptr, 1},
    {"#1F1e2;", true, Filter::None, true, true, 1, 100, nullptr, 1},
    {"#1F-0.25;", true, Filter::None, true, true, 1, -0.25, nullptr, 1},
    {"#005F1;", true, Filter::None, true, true, 5, 1, nullptr, 1},
    {"#999F3;", true, Filter::None, true, true, 999, 3, nullptr, 1},
    {"#1S;", true, Filter::None, true, true, 1, 0, "", 1},
    {"#7Sa b;", true, Filter::None, true, true, 7, 0, "a b", 1},
    {"#7Sa b;", false, Filter::None, true, true, 7, 0, "a b", 0},
    {"#7Sa b;", true, Filter::None, false, false, 7, 0, "a b", 0},
    {"#12SS;", true, Filter::None, true, true, 12, 0, "S", 1},
    {"#3Sx;y;", true, Filter::None, true, true, 3, 0, "x;y", 1},
    // rejected: nothing changes, nobody is told
    {"#1F;", true, Filter::None, true, false, -1, 0, nullptr, 0},
    {"#1Fabc;", true, Filter::None, true, false, -1, 0, nullptr, 0},
    {"#1F1,5,5;", true, Filter::None, true, false, -1, 0, nullptr, 0},
    {"#1234F5;", true, Filter::None, true, false, -1, 0, nullptr, 0},
    {"#1000F5;", true, Filter::None, true, false, -1, 0, nullptr, 0},
    {"#-5F1;", true, Filter::None, true, false, -1, 0, nullptr, 0},
    {"#-F1;", true, Filter::None, true, false, -1, 0, nullptr, 0},
    {"#+5F1;", true, Filter::None, true, false, -1, 0, nullptr, 0},
    {"#1f2;", true, Filter::None, true, false, -1, 0, nullptr, 0},
    {"#1X2;", true, Filter::None, true, false, -1, 0, nullptr, 0},
    {"#F1;", true, Filter::None, true, false, -1, 0, nullptr, 0},
    {"#1F;x", true, Filter::None, true, false, -1, 0, nullptr, 0},
    {"1F2;", true, Filter::None, true, false, -1, 0, nullptr, 0},
    {"#1F2", true, Filter::None, true, false, -1, 0, nullptr, 0},
    {"#;", true, Filter::None, true, false, -1, 0, nullptr, 0},
    {"#", true, Filter::None, true, false, -1, 0, nullptr, 0},
    {"", true, Filter::None, true, false, -1, 0, nullptr, 0},
    {"#12F", true, Filter::None, true, false, -1, 0, nullptr, 0},
    // the receiving port's channel filter
    {"#60F1;", true, Filter::On100To200, true, false, -1, 0, nullptr, 0},
    {"#99F1;", true, Filter::On100To200, true, false, -1, 0, nullptr, 0},
    {"#201S1;", true, Filter::On100To200, true, false, -1, 0, nullptr, 0},
    {"#49F1;", true, Filter::On100To200, true, true, 49, 1, nullptr, 1},
    {"#100F1;", true, Filter::On100To200, true, true, 100, 1, nullptr, 1},
    {"#150F1;", true, Filter::On100To200, true, true, 150, 1, nullptr, 1},
    {"#200S1;", true, Filter::On100To200, true, true, 200, 0, "1", 1},
    {"#250F1;", true, Filter::On300To200, true, false, -1, 0, nullptr, 0},
    {"#10F1;", true, Filter::On300To200, true, true, 10, 1, nullptr, 1},
    {"#60F1;", true, Filter::Off, true, true, 60, 1, nullptr, 1},
    {"#60F1;", true, Filter::None, true, true, 60, 1, nullptr, 1},
};

// Parameterized over frameCases; ExpectOutcome holds the checks shared by the run alone and the
// run in a block.
class FrameParser : public TerminalTest, public ::testing::WithParamInterface<FrameCase> {
protected:
    void ExpectOutcome(const FrameCase& c, bool ok);
};

// Each frame alone, and as a receive thread parses the frames of a block under one hold of the
// values lock: the same outcome.
TEST_P(FrameParser, StoresAndNotifiesOnlyWhatTheFrameSays) {
    const FrameCase& c = GetParam();
    // Every channel gets one receiver, so the total notification count reveals any delivery to a
    // wrong channel.
    if (c.receivers)
        for (int ch = 0; ch < ChannelCount; ++ch)
            AddReceiver(ch);
    TChannelFilter filter;
    filter.Active = c.filter == Filter::On100To200 || c.filter == Filter::On300To200;
    filter.Low = c.filter == Filter::On300To200 ? 300 : 100;
    filter.High = 200;
    // The filter is built for every case but handed over only when the case asks for one; None
    // gives the parser a null pointer.
    const TChannelFilter* portFilter = c.filter == Filter::None ? nullptr : &filter;

    // Both runs start from the same sentinels and empty receiver records, so the batch path must
    // give exactly the outcome of a lone frame.
    for (const bool inBlock : {false, true}) {
        SCOPED_TRACE(inBlock ? "in a block" : "alone");
        for (TKanal& k : terminal->Kanal) {
            k.Value = Old;
            k.Text = OldText;
        }
        for (const auto& r : receivers) {
            r->numbers.clear();
            r->texts.clear();
        }
        bool ok = !c.ok;
        if (inBlock) {
            // The batch stands in for a receive thread's block; its ParseFrame must match the
            // terminal's own.
            TValuesBatch batch(*terminal);
            batch.ParseFrame(c.frame, portFilter, c.notify, ok);
        } else {
            terminal->ParseFrame(c.frame, portFilter, c.notify, ok);
        }
        ExpectOutcome(c, ok);
    }
}

void FrameParser::ExpectOutcome(const FrameCase& c, bool ok) {
    EXPECT_EQ(ok, c.ok);

    for (int ch = 0; ch < ChannelCount; ++ch) {
        const TKanal& k = terminal->Kanal[ch];
        // A number frame changes only Value and a text frame only Text, so on the named channel
        // the other field must keep its sentinel.
        const bool numberHere = ch == c.channel && !c.text;
        const bool textHere = ch == c.channel && c.text;
        EXPECT_EQ(k.Value, numberHere ? c.number : Old) << "channel " << ch;
        EXPECT_EQ(k.Text, textHere ? c.text : OldText) << "channel " << ch;
    }
    int notified = 0;
    for (const auto& r : receivers) {
        // Summed over all receivers before the channel filter below, so a stray notification on
        // any channel raises the total.
        notified += int(r->numbers.size() + r->texts.size());
        if (r->channel != c.channel) continue;
        if (c.text) {
            EXPECT_EQ(r->texts, c.notified ? std::vector<std::string>{c.text} : std::vector<std::string>{});
        } else {
            EXPECT_EQ(r->numbers, c.notified ? std::vector<double>{c.number} : std::vector<double>{});
        }
    }
    EXPECT_EQ(notified, c.notified);
    // A delivered notification also makes the frame's channel the current one.
    if (c.notified > 0) {
        EXPECT_EQ(terminal->CurrentChannel, c.channel);
    }
}

INSTANTIATE_TEST_SUITE_P(Frames, FrameParser, ::testing::ValuesIn(frameCases));

// Channel 0 hands its payload, type letter included, to the console and stores nothing;
// ok says whether the console took it, whatever the notify flag.
TEST_F(TerminalTest, ConsoleChannelGoesToTheConsoleOnly) {
    AddReceiver(0);
    struct {
        const char* frame;
        bool notify;
        bool active;
        const char* payload;
    } cases[] = {{"#0STest;", true, true, "STest"},
                 {"#0F12,3;", false, true, "F12,3"},
                 {"#000Sx;", true, false, "Sx"},
                 {"#0S;", true, true, "S"}};
    for (const auto& c : cases) {
        console.active = c.active;
        console.texts.clear();
        // ok starts opposite to the expected result; it must end equal to whether the console was
        // active.
        bool ok = !c.active;
        terminal->ParseFrame(c.frame, nullptr, c.notify, ok);
        EXPECT_EQ(ok, c.active) << c.frame;
        // The console gets the payload even when inactive or with notify false; for example,
        // '#000Sx;' hands over 'Sx' with ok false.
        EXPECT_EQ(console.texts, std::vector<std::string>{c.payload}) << c.frame;
    }
    // After all four frames, channel 0 still holds 0 and an empty text, and its receiver has heard
    // nothing.
    EXPECT_EQ(terminal->Kanal[0].Value, 0);
    EXPECT_EQ(terminal->Kanal[0].Text, "");
    EXPECT_TRUE(receivers[0]->numbers.empty());
    EXPECT_TRUE(receivers[0]->texts.empty());
}

TEST_F(TerminalTest, RegistrationKeepsEachElementOnceInOrder) {
    fakes::Receiver a, b;
    terminal->AddReceiver(3, a.Element());
    terminal->AddReceiver(3, b.Element());
    // A second add of the same element to the same list changes nothing, and order stays that of
    // the first registration.
    terminal->AddReceiver(3, a.Element());
    terminal->AddSender(3, b.Element());
    terminal->AddSender(3, b.Element());
    terminal->AddReceiver(1000, a.Element()); // no such channel: ignored
    // A negative channel is ignored for senders too.
    terminal->AddSender(-1, a.Element());
    EXPECT_EQ(terminal->Kanal[3].Receivers.Items, (std::vector<TOVElement*>{a.Element(), b.Element()}));
    EXPECT_EQ(terminal->Kanal[3].Senders.Items, (std::vector<TOVElement*>{b.Element()}));

    terminal->Kanal[3].Value = 7;
    terminal->Kanal[3].Text = "t";
    terminal->Kanal[3].Comment = "c";
    // ClearValues resets only Value; the text and comment stay.
    terminal->ClearValues();
    EXPECT_EQ(terminal->Kanal[3].Value, 0);
    EXPECT_EQ(terminal->Kanal[3].Text, "t");
    EXPECT_EQ(terminal->Kanal[3].Comment, "c");
    terminal->ClearComments();
    EXPECT_EQ(terminal->Kanal[3].Comment, "");
    // Clearing receivers leaves the senders of the same channel untouched.
    terminal->ClearReceivers();
    EXPECT_EQ(terminal->Kanal[3].Receivers.Count(), 0);
    EXPECT_EQ(terminal->Kanal[3].Senders.Count(), 1);
    terminal->ClearSenders();
    EXPECT_EQ(terminal->Kanal[3].Senders.Count(), 0);
}

// An element that goes leaves every list it was registered on since the lists were last emptied,
// and no other; the others keep their order.
TEST_F(TerminalTest, ALeavingElementLeavesExactlyTheListsItWasRegisteredOn) {
    fakes::Receiver a, b, c;
    for (fakes::Receiver* r : {&a, &b, &c})
        terminal->AddReceiver(3, r->Element());
    terminal->AddReceiver(4, b.Element());
    terminal->AddReceiver(4, b.Element());
    terminal->AddSender(5, b.Element());
    terminal->AddSender(5, a.Element());
    // b sits on three lists: the receivers of 3 and 4 and the senders of 5. Its repeated add on 4
    // was refused, so one removal empties that list.
    terminal->RemoveElement(b.Element());
    EXPECT_EQ(terminal->Kanal[3].Receivers.Items, (std::vector<TOVElement*>{a.Element(), c.Element()}));
    EXPECT_EQ(terminal->Kanal[4].Receivers.Count(), 0);
    EXPECT_EQ(terminal->Kanal[5].Senders.Items, std::vector<TOVElement*>{a.Element()});

    // The next compile pass empties the lists and registers anew.
    terminal->ClearReceivers();
    terminal->ClearSenders();
    terminal->AddReceiver(7, a.Element());
    terminal->AddReceiver(8, a.Element());
    terminal->AddReceiver(8, c.Element());
    terminal->AddSender(8, c.Element());
    terminal->RemoveElement(a.Element());
    terminal->RemoveElement(b.Element()); // registered nowhere now
    EXPECT_EQ(terminal->Kanal[7].Receivers.Count(), 0);
    EXPECT_EQ(terminal->Kanal[8].Receivers.Items, std::vector<TOVElement*>{c.Element()});
    EXPECT_EQ(terminal->Kanal[8].Senders.Items, std::vector<TOVElement*>{c.Element()});
    // Channel 3 stays empty because clearing dropped its entries and nothing added them again.
    EXPECT_EQ(terminal->Kanal[3].Receivers.Count(), 0);
}

// A receiver registered from inside a notification is not told the value being delivered.
TEST_F(TerminalTest, NotificationWalksTheReceiversItStartedWith) {
    fakes::Receiver& first = AddReceiver(4);
    fakes::Receiver late;
    late.terminal = terminal.get();
    late.channel = 4;
    // The first receiver registers late on the same channel while it is being notified.
    first.onValue = [&](fakes::Receiver&) { terminal->AddReceiver(4, late.Element()); };
    bool ok = false;
    terminal->ParseFrame("#4F2;", nullptr, true, ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(first.numbers, std::vector<double>{2});
    // late was added during the delivery of 2, so it is not among the receivers walked for that
    // frame.
    EXPECT_TRUE(late.numbers.empty());
    terminal->ParseFrame("#4F3;", nullptr, true, ok);
    // By the next frame, late is on the list and hears 3.
    EXPECT_EQ(late.numbers, std::vector<double>{3});
}

TEST_F(TerminalTest, CalculateLockedEvaluatesUnderTheValuesLock) {
    fakes::Receiver& r = AddReceiver(9);
    bool heldElsewhere = true;
    r.onValue = [&](fakes::Receiver&) {
        // The probe needs its own thread, because only a try_lock that fails from another thread
        // shows the lock is held during the calculation.
        std::thread probe([&] {
            heldElsewhere = !terminal->ValuesLock.try_lock();
            if (!heldElsewhere) terminal->ValuesLock.unlock();
        });
        probe.join();
    };
    // Reset just before the call, so only the probe inside the notification can set it again.
    heldElsewhere = false;
    terminal->CalculateLocked(r.Element());
    EXPECT_TRUE(heldElsewhere);
    // CalculateLocked delivered exactly one value to the element.
    EXPECT_EQ(r.numbers.size(), 1u);
}

} // namespace
