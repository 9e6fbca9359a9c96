/*
 * Tests the push-button instrument built on a QPushButton. It covers the frames each mode sends
 * for each mouse action; the release value sent when a press is cut off by the window losing
 * activation or the button hiding; the bar colour for each outcome of a send; the caption and
 * layout under any frame width; and saving and loading every key. Sends are read through the
 * SheetTest collector: SentFrames for the frames, sent.Clear between cases and sent.carries to
 * decide whether a port takes them.
 */
#include "tests/instruments/SheetFixture.h"

#include "channels/uNumConvert.h"
#include "instruments/uOVButton.h"

#include <QPushButton>
#include <QTest>
#include <limits>

namespace {

using insttest::Lines;
using insttest::PixelAt;
using insttest::SheetTest;

enum class Action { Click, PressRelease, RightPressRelease, PressHold, ReleaseOutside };

struct FrameCase {
    const char* what;
    std::int32_t mode;
    const char* freeText;
    double freeNumber;
    Action action;
    std::vector<std::string> frames;
};

// ReleaseOutside lets go 20 pixels beyond the bottom-right corner, so the press ends off the
// button.
void Operate(QPushButton& b, Action action) {
    const QPoint inside = b.rect().center();
    switch (action) {
    case Action::Click:
        QTest::mouseClick(&b, Qt::LeftButton, {}, inside);
        break;
    case Action::PressRelease:
        QTest::mousePress(&b, Qt::LeftButton, {}, inside);
        QTest::mouseRelease(&b, Qt::LeftButton, {}, inside);
        break;
    case Action::RightPressRelease:
        QTest::mousePress(&b, Qt::RightButton, {}, inside);
        QTest::mouseRelease(&b, Qt::RightButton, {}, inside);
        break;
    case Action::PressHold:
        QTest::mousePress(&b, Qt::LeftButton, {}, inside);
        break;
    case Action::ReleaseOutside:
        QTest::mousePress(&b, Qt::LeftButton, {}, inside);
        QTest::mouseRelease(&b, Qt::LeftButton, {}, QPoint(b.width() + 20, b.height() + 20));
        break;
    }
}

// What each mode sends for a click, a press and a release, as the peer receives it.
TEST_F(SheetTest, ButtonSendsByMode) {
    SetUserDecimalMark(',');
    // In DoubleNotify a plain click still sends 1 then 0. Text containing ';' or '#' sends
    // nothing, and neither does a held press in Standard or FreeNumber mode.
    const FrameCase cases[] = {
        {"standard click", TOVButton::Standard, "", 0, Action::Click, {"#5F1;"}},
        {"standard held", TOVButton::Standard, "", 0, Action::PressHold, {}},
        {"standard released outside", TOVButton::Standard, "", 0, Action::ReleaseOutside, {}},
        {"press and release", TOVButton::DoubleNotify, "", 0, Action::PressRelease, {"#5F1;", "#5F0;"}},
        {"right button", TOVButton::DoubleNotify, "", 0, Action::RightPressRelease, {"#5F1;", "#5F0;"}},
        {"press and release, no click", TOVButton::DoubleNotify, "", 0, Action::Click, {"#5F1;", "#5F0;"}},
        {"text", TOVButton::FreeText, "Hallo Welt", 0, Action::Click, {"#5SHallo Welt;"}},
        {"empty text", TOVButton::FreeText, "", 0, Action::Click, {"#5S;"}},
        {"text with frame marks", TOVButton::FreeText, "a;b#1F2", 0, Action::Click, {}},
        {"number", TOVButton::FreeNumber, "", 12.5, Action::Click, {"#5F12,5;"}},
        {"number held", TOVButton::FreeNumber, "", 12.5, Action::PressHold, {}},
    };
    std::vector<TOVButton*> buttons;
    for (const FrameCase& c : cases) {
        TOVButton* e = TOVButton::ElemCreate();
        e->SetSource("#5");
        e->SetMode(c.mode);
        e->SetFreeText(c.freeText);
        e->SetFreeNumber(c.freeNumber);
        buttons.push_back(e);
    }
    Connect();
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].what);
        Operate(buttons[i]->Button(), cases[i].action);
        // SentFrames is given the expected count, and the collector is cleared after each case, so
        // every case sees only its own frames.
        EXPECT_EQ(SentFrames(cases[i].frames.size()), cases[i].frames);
        sent.Clear();
    }
    SetUserDecimalMark('.');
}

// A press whose release never reaches the button still sends the release value, once.
TEST_F(SheetTest, ButtonSendsTheReleaseWhenTheMouseIsLost) {
    TOVButton* e = TOVButton::ElemCreate();
    e->SetSource("#5");
    e->SetMode(TOVButton::DoubleNotify);
    QWidget other;
    other.show();
    // Showing a window activates it later; let that pass before the sheet is made active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    QApplication::setActiveWindow(sheet.get());
    ASSERT_TRUE(e->Button().isActiveWindow());
    Connect();

    QTest::mousePress(&e->Button(), Qt::LeftButton, {}, e->Button().rect().center());
    ASSERT_EQ(SentFrames(1), (std::vector<std::string>{"#5F1;"}));
    // Losing activation while pressed sends the release value 0.
    QApplication::setActiveWindow(&other);
    EXPECT_EQ(SentFrames(2), (std::vector<std::string>{"#5F1;", "#5F0;"}));
    QTest::mouseRelease(&e->Button(), Qt::LeftButton, {}, e->Button().rect().center());
    // The real release arriving later adds nothing: the count stays at 2.
    EXPECT_EQ(sent.Count(), 2u);

    QTest::mousePress(&e->Button(), Qt::LeftButton, {}, e->Button().rect().center());
    // Hiding the button while pressed also sends the release, giving the fourth frame.
    e->hide();
    EXPECT_EQ(SentFrames(4), (std::vector<std::string>{"#5F1;", "#5F0;", "#5F1;", "#5F0;"}));
}

struct AnimCase {
    const char* what;
    bool connected;
    bool carried;
    const char* source;
    bool showAnim;
    // A source that does not compile sends nothing and turns the bar red. A frame no port carries
    // is still recorded but shows yellow. With animation off the bar keeps the inactive frame
    // colour.
    TColor bar; // clNone: no bar
    const char* frame;
};

// Each click shows what became of it on the bar along the top edge.
TEST_F(SheetTest, ButtonShowsTheOutcomeOfEachSend) {
    const AnimCase cases[] = {
        {"sent", true, true, "#5", true, clGreen, "#5F1;"},
        {"no port carries it", true, false, "#5", true, clYellow, "#5F1;"},
        {"not connected", false, true, "#5", true, clYellow, nullptr},
        {"not compiled", true, true, "#5 + 1", true, clRed, nullptr},
        {"animation off", true, true, "#5", false, clNone, "#5F1;"},
    };
    for (const AnimCase& c : cases) {
        SCOPED_TRACE(c.what);
        TOVButton* e = TOVButton::ElemCreate();
        e->SetSource(c.source);
        e->SetShowAnim(c.showAnim);
        sent.carries = c.carried;
        // Compiling again for each case picks up that case's source.
        CompileAndInit();
        if (c.connected) terminal->Connect();
        QTest::mouseClick(&e->Button(), Qt::LeftButton);
        // (40, 2) lies on the bar along the top edge.
        if (c.bar == clNone)
            EXPECT_EQ(PixelAt(*e, 40, 2), InactiveFrameColor);
        else
            EXPECT_EQ(PixelAt(*e, 40, 2), c.bar);
        EXPECT_EQ(SentFrames(c.frame ? 1 : 0),
                  c.frame ? std::vector<std::string>{c.frame} : std::vector<std::string>{});
        terminal->Disconnect();
        delete e;
        sent.Clear();
        sent.carries = true;
    }
}

TEST_F(SheetTest, ButtonCaptionAndLayout) {
    TOVButton* e = TOVButton::ElemCreate();
    QPushButton& b = e->Button();
    EXPECT_EQ(b.text(), "Taster");
    // With frame width 6 and size 100×50, the button starts one pixel inside the frame at (5, 5)
    // and measures 100 − 10 by 50 − 10.
    EXPECT_EQ(b.geometry(), QRect(5, 5, 90, 40));
    EXPECT_EQ(PixelAt(*e, 2, 25), InactiveFrameColor);
    EXPECT_EQ(PixelAt(*e, 6 + 89, 2), InactiveFrameColor);

    e->SetSource("#5");
    e->SetShowSource(true);
    EXPECT_EQ(b.text(), "Taster >> #5");
    e->SetShowDenom(false);
    EXPECT_EQ(b.text(), ">> #5");
    e->SetShowSource(false);
    // With both show flags off the caption is empty.
    EXPECT_EQ(b.text(), "");

    e->SetFrameWidth(10);
    // Frame width 10 gives offset 9 and size 100 − 18 by 50 − 18. Width 200 gives 182.
    EXPECT_EQ(b.geometry(), QRect(9, 9, 82, 32));
    e->SetWidth(200);
    EXPECT_EQ(b.geometry(), QRect(9, 9, 182, 32));

    // A frame width from a file may be anything: the layout takes it within 0..9000.
    const struct {
        std::int32_t frameWidth;
        QRect button;
    } widths[] = {
        {std::numeric_limits<std::int32_t>::min(), QRect(-1, -1, 202, 52)},
        {-5, QRect(-1, -1, 202, 52)},
        {std::numeric_limits<std::int32_t>::max(), QRect(8999, 8999, 0, 0)},
    };
    for (const auto& w : widths) {
        e->SetFrameWidth(w.frameWidth);
        EXPECT_EQ(b.geometry(), w.button) << w.frameWidth;
    }
}

TEST_F(SheetTest, ButtonSavesTheKeysOfItsMode) {
    TOVButton* e = TOVButton::ElemCreate();
    const std::string defaults =
        Lines({"OVBUTTON", "disabled false", "denom \"Taster\"", "source \"\"", "showDenom true",
               "showSource false", "position x=0 y=0", "size x=100 y=50", "mode standard",
               "font name=\"default\" size=0 color=$20000000", "frameColor $00C0C0C0", "framewidth 6",
               "showAnim true"});
    // Unlike the bitmap button, this instrument writes a size key.
    EXPECT_EQ(Save({e}), defaults);

    TOVButton* number = TOVButton::ElemCreate();
    number->SetMode(TOVButton::FreeNumber);
    number->SetFreeNumber(0.5);
    number->SetFreeText("ignored");
    TOVButton* text = TOVButton::ElemCreate();
    text->SetMode(TOVButton::FreeText);
    text->SetFreeText(" Ein Text ");
    text->SetFreeNumber(7);
    const std::string saved = Save({number, text, e});
    // Each mode writes only its own key: the number button saves no freeText and the text button
    // no freeNumber. The text keeps its outer spaces inside quotes.
    EXPECT_NE(saved.find("mode freeNumber\r\nfreeNumber 0,5\r\nfont"), std::string::npos);
    EXPECT_NE(saved.find("mode freeText\r\nfreeText \" Ein Text \"\r\nfont"), std::string::npos);
    // e was saved last, so its default block ends the file.
    EXPECT_EQ(saved.substr(saved.size() - defaults.size()), defaults);

    delete number;
    delete text;
    delete e;
    const std::vector<TOVElement*> loaded = Load();
    ASSERT_EQ(loaded.size(), 3u);
    // The loaded elements come back in save order, which is why loaded[0] is the number button.
    EXPECT_EQ(static_cast<TOVButton*>(loaded[0])->GetFreeNumber(), 0.5);
    EXPECT_EQ(static_cast<TOVButton*>(loaded[1])->GetFreeText(), " Ein Text ");
    EXPECT_EQ(Save(loaded), saved);
}

TEST_F(SheetTest, ButtonRoundTripsEveryKey) {
    TOVButton* e = TOVButton::ElemCreate();
    e->SetDisabled(true);
    e->SetName("Start & Stop");
    e->SetSource("#12");
    e->SetShowDenom(false);
    e->SetShowSource(true);
    e->SetLeft(40);
    e->SetTop(-3);
    e->SetWidth(120);
    e->SetHeight(44);
    e->SetMode(TOVButton::DoubleNotify);
    e->SetFont({"DejaVu Sans", 11, clMaroon, true, true, true, true});
    e->SetFrameColor(clTeal);
    e->SetFrameWidth(2);
    e->SetShowAnim(false);
    const std::string saved = Save({e});
    delete e;
    const std::vector<TOVElement*> loaded = Load();
    ASSERT_EQ(loaded.size(), 1u);
    auto* copy = dynamic_cast<TOVButton*>(loaded[0]);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->Button().text(), ">> #12");
    // Frame width 2 gives offset 1 and size 120 − 2 by 44 − 2.
    EXPECT_EQ(copy->Button().geometry(), QRect(1, 1, 118, 42));
    // Saving the copy must give the same text, so every key survives a round trip.
    EXPECT_EQ(Save({copy}), saved);
}

} // namespace
