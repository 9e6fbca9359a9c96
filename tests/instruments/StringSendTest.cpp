/*
 * Checks the text sender and the numeric entry. Wire tests send by Enter or by the send button and
 * compare what the station receives and the colour of the sender's bar: yellow when not connected,
 * green when sent, red when refused. Layout tests check the geometry of the edit, the send button
 * and the title, name and unit labels against the frame width of 6. The save test compares the
 * default sections of both kinds and round-trips changed settings through the project file.
 */
#include "tests/instruments/WireFixture.h"

#include "channels/uNumConvert.h"
#include "instruments/uOVNumericOut.h"
#include "instruments/uOVStringSend.h"
#include "instruments/uPaintedLabel.h"
#include "instruments/uSendButton.h"

#include <QLineEdit>
#include <QTest>

namespace {

using insttest::Bar;
using insttest::Lines;
using insttest::SheetTest;
using insttest::WireTest;
using Frames = std::vector<std::string>;

// Lets each case pick its path: the Return key in the edit or a click on the send button.
enum class How { Enter, Button };

void Send(QLineEdit& edit, QPushButton& button, How how) {
    if (how == How::Enter)
        QTest::keyClick(&edit, Qt::Key_Return);
    else
        QTest::mouseClick(&button, Qt::LeftButton);
}

// What the station receives for each text, and the bar the sender shows.
TEST_F(WireTest, TextSenderSendsTheTypedTextUnchanged) {
    TOVStringSend* e = TOVStringSend::ElemCreate();
    e->SetSource("#5");
    QTest::keyClicks(&e->Edit(), "offline");
    Send(e->Edit(), e->SendButton(), How::Enter);
    // While not connected the send is only flagged in yellow.
    EXPECT_EQ(Bar(*e), clYellow) << "not connected";
    ConnectStation();
    // Nothing typed while offline arrives once the station is connected.
    EXPECT_EQ(Wire(), Frames{});

    // Three characters of "#5S" and one of ";" around 251 characters make a frame of 255; one more
    // character makes 256, which is refused in red with nothing sent.
    const std::string longest(255 - 4, 'x'); // "#5S" and ";" around it
    const struct {
        const char* what;
        std::string text;
        How how;
        Frames frames;
        TColor bar;
    } cases[] = {
        {"typed, Enter", "Test12", How::Enter, {"#5STest12;"}, clGreen},
        {"send button", "Test12", How::Button, {"#5STest12;"}, clGreen},
        {"empty", "", How::Button, {"#5S;"}, clGreen},
        {"blanks and umlauts", " Grüße aus Köln ", How::Enter, {"#5S Grüße aus Köln ;"}, clGreen},
        {"frame of 255 characters", longest, How::Enter, {"#5S" + longest + ";"}, clGreen},
        {"frame of 256 characters", longest + "x", How::Enter, {}, clRed},
        {"a semicolon", "a;b", How::Enter, {}, clRed},
        {"a frame start", "#1F2", How::Button, {}, clRed},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case replaces the edit's text, so no case depends on the text of the one before.
        e->Edit().setText(QString::fromStdString(c.text));
        Send(e->Edit(), e->SendButton(), c.how);
        EXPECT_EQ(Bar(*e), c.bar);
        EXPECT_EQ(Wire(), c.frames);
        // The text stays in the edit whether it was sent or refused.
        EXPECT_EQ(e->GetEditText(), c.text) << "the text stays";
    }
    // The last case left "#1F2"; typing appends "12" after it, so Return added no character and
    // the cursor stands at the end.
    QTest::keyClicks(&e->Edit(), "12");
    EXPECT_EQ(e->GetEditText(), "#1F212") << "Enter types nothing";
}

// The numeric entry sends the number, not the typed text, with the user's decimal mark.
TEST_F(WireTest, NumericEntrySendsNumbersWithTheUsersDecimalMark) {
    TOVNumericOut* e = TOVNumericOut::ElemCreate();
    e->SetSource("#5");
    Send(e->Edit(), e->SendButton(), How::Button);
    EXPECT_EQ(Bar(*e), clYellow) << "not connected";
    ConnectStation();
    EXPECT_EQ(Wire(), Frames{});

    // The typed mark is accepted either way and the frame carries the user's mark, as "12,3" with
    // '.' gives "#5F12.3;". Exponents are resolved, so "1e3" gives 1000 and "-2,5E-1" gives -0.25,
    // and "007" gives 7. Overflow, empty text, a misplaced minus, mixed marks and a unit are
    // refused.
    const struct {
        const char* text;
        char mark;
        How how;
        const char* frame; // null: refused
    } cases[] = {
        {"12,3", ',', How::Enter, "#5F12,3;"},     {"12,3", '.', How::Button, "#5F12.3;"},
        {"12.3", ',', How::Enter, "#5F12,3;"},     {"1e3", ',', How::Enter, "#5F1000;"},
        {"-2,5E-1", '.', How::Enter, "#5F-0.25;"}, {"007", ',', How::Button, "#5F7;"},
        {"1e999", ',', How::Enter, nullptr},       {"", ',', How::Enter, nullptr},
        {"1-2", ',', How::Button, nullptr},        {"1,2.3", ',', How::Enter, nullptr},
        {"12 V", ',', How::Enter, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // The decimal mark is global, so it is reset to '.' after the loop for the tests that
        // follow.
        SetUserDecimalMark(c.mark);
        e->Edit().setText(c.text);
        Send(e->Edit(), e->SendButton(), c.how);
        EXPECT_EQ(Bar(*e), c.frame ? clGreen : clRed);
        EXPECT_EQ(Wire(), c.frame ? Frames{c.frame} : Frames{});
        EXPECT_EQ(e->GetEditText(), c.text) << "the text stays for correction";
    }
    SetUserDecimalMark('.');
}

TEST_F(SheetTest, NumericEntryKeepsOnlyNumberCharactersWhenTyped) {
    TOVNumericOut* e = TOVNumericOut::ElemCreate();
    e->Edit().clear();
    // Only digits, ',', '.', 'e', 'E' and '-' are kept, so "a1,5x e-2.E7 " becomes "1,5e-2.E7".
    QTest::keyClicks(&e->Edit(), "a1,5x e-2.E7 ");
    EXPECT_EQ(e->GetEditText(), "1,5e-2.E7");
    // Backspace removes '7', Left moves before 'E' and Delete removes it, leaving "1,5e-2.".
    QTest::keyClick(&e->Edit(), Qt::Key_Backspace);
    QTest::keyClick(&e->Edit(), Qt::Key_Left);
    QTest::keyClick(&e->Edit(), Qt::Key_Delete);
    EXPECT_EQ(e->GetEditText(), "1,5e-2.");

    e->SetIntOnly(true);
    e->Edit().clear();
    // With integers only, digits and '-' are kept: "1.5e-2,3" becomes "15-23".
    QTest::keyClicks(&e->Edit(), "1.5e-2,3");
    EXPECT_EQ(e->GetEditText(), "15-23");
    e->SetEditText("2,5");
    EXPECT_EQ(e->GetEditText(), "2,5") << "only typing is restricted";
}

TEST_F(SheetTest, TextSenderLayoutFollowsTheTitle) {
    TOVStringSend* e = TOVStringSend::ElemCreate();
    EXPECT_EQ(e->size(), QSize(200, 40));
    // The shape is the 200 by 40 control less a frame of 6 on each side. The edit lies one pixel
    // inside it, and the 30-pixel button overlaps the frame by one pixel.
    EXPECT_EQ(e->ShapeRect(), QRect(6, 6, 188, 28));
    EXPECT_EQ(e->Edit().geometry(), QRect(7, 7, 159, 26));
    EXPECT_EQ(e->SendButton().geometry(), QRect(165, 5, 30, 30));
    // The glyph is 4 pixels smaller than the 30-pixel button.
    EXPECT_EQ(e->SendButton().Glyph().size(), QSize(26, 26));
    EXPECT_FALSE(e->TitleLabel().isVisible());
    EXPECT_EQ(insttest::PixelAt(*e, 6, 20), TColor(0x707070)) << "the dark backing";
    EXPECT_EQ(insttest::PixelAt(*e, 3, 20), InactiveFrameColor);

    // showName with an empty name: an empty title still takes its line.
    e->SetShowName(true);
    const int h = e->TitleHeight();
    ASSERT_GT(h, 0);
    EXPECT_TRUE(e->TitleLabel().isVisible());
    EXPECT_EQ(e->TitleLabel().Caption(), "");
    // The title of height h pushes the shape down by h plus 5, and the edit stays one pixel inside
    // the shape.
    EXPECT_EQ(e->ShapeRect().top(), 6 + h + 5);
    EXPECT_EQ(e->Edit().y(), 6 + h + 6);

    e->SetName("Soll");
    e->SetSource("#5");
    e->SetShowSource(true);
    // The title joins the name and the source with " >> ". Without the name only ">> #5" is left,
    // and with both hidden the title takes no height and the shape returns to (6, 6, 188, 28).
    EXPECT_EQ(e->TitleLabel().Caption(), "Soll >> #5");
    e->SetShowName(false);
    EXPECT_EQ(e->TitleLabel().Caption(), ">> #5");
    e->SetShowSource(false);
    EXPECT_EQ(e->TitleHeight(), 0);
    EXPECT_EQ(e->ShapeRect(), QRect(6, 6, 188, 28));

    // A button without room shows no glyph instead of failing.
    e->SetHeight(12);
    EXPECT_TRUE(e->SendButton().Glyph().isNull());

    // A sender thousands of pixels tall draws a bounded glyph that Qt enlarges to the button.
    e->SetHeight(4010);
    // The side is the button width less 4, as with the 26-pixel glyph of the 30-pixel button.
    const int side = e->SendButton().width() - 4;
    ASSERT_GT(side, 1000);
    EXPECT_EQ(e->SendButton().Glyph().size(), QSize(512, 512));
    EXPECT_EQ(e->SendButton().iconSize(), QSize(side, side));
}

TEST_F(SheetTest, NumericEntryLayoutLeavesRoomForNameAndUnit) {
    TOVNumericOut* e = TOVNumericOut::ElemCreate();
    EXPECT_EQ(e->size(), QSize(200, 40));
    // The edit of 160 and the button of 28 fill the inner width of 188.
    EXPECT_EQ(e->Edit().geometry(), QRect(6, 6, 160, 28));
    EXPECT_EQ(e->SendButton().geometry(), QRect(166, 6, 28, 28));
    EXPECT_EQ(e->GetEditText(), "0");
    EXPECT_EQ(insttest::PixelAt(*e, 3, 20), InactiveFrameColor);
    // The point (100, 37) lies in the bottom frame, rows 34 to 39.
    EXPECT_EQ(insttest::PixelAt(*e, 100, 37), InactiveFrameColor);

    e->SetName("Soll");
    e->SetUnit("V");
    e->SetShowName(true);
    e->SetShowUnit(true);
    // The name is shown with "=" after it.
    EXPECT_EQ(e->NameLabel().Caption(), "Soll=");
    EXPECT_EQ(e->UnitLabel().Caption(), "V");
    const QRect name = e->NameLabel().geometry();
    const QRect unit = e->UnitLabel().geometry();
    const QRect edit = e->Edit().geometry();
    EXPECT_EQ(name.left(), 9);
    // The unit ends 3 pixels before the button at 166, and the edit fills the room between name
    // and unit with gaps of 5 on each side.
    EXPECT_EQ(unit.right() + 1, 166 - 3) << "the unit stands left of the send button";
    EXPECT_EQ(edit.left(), name.right() + 1 + 5);
    EXPECT_EQ(edit.right() + 1, unit.left() - 5);

    e->SetSource("#5");
    e->SetShowSource(true);
    // With the source shown, the source and a further "=" follow the name.
    EXPECT_EQ(e->NameLabel().Caption(), "Soll=#5=");
    e->SetUnit("Millivolt je Meter");
    // The unit is cut to its first 10 characters, "Millivolt " with the blank.
    EXPECT_EQ(e->GetUnit(), "Millivolt ");

    // Name and unit wider than the instrument leave the edit field without width, not negative.
    e->SetWidth(60);
    // At a width of 60 the labels take all the room, and the edit's width is clamped to 0.
    EXPECT_EQ(e->Edit().width(), 0);
}

TEST_F(SheetTest, TextSenderAndNumericEntryKeepTheirKeys) {
    TOVStringSend* text = TOVStringSend::ElemCreate();
    TOVNumericOut* number = TOVNumericOut::ElemCreate();
    // The two kinds write their keys in different orders and with different defaults: font size 0
    // against 9, and background $00FFFFFF against $00F0F0F0.
    EXPECT_EQ(Save({text, number}), Lines({"OVSTRINGSEND",
                                           "disabled false",
                                           "denom \"\"",
                                           "source \"\"",
                                           "showName false",
                                           "showSource false",
                                           "position x=0 y=0",
                                           "size x=200 y=40",
                                           "font name=\"default\" size=0 color=$20000000",
                                           "bckGndColor $00FFFFFF",
                                           "editBackColor $20000000",
                                           "frameColor $00C0C0C0",
                                           "framewidth 6",
                                           "edittext \"\"",
                                           "showAnim true",
                                           "OVNUMERICOUT",
                                           "disabled false",
                                           "denom \"\"",
                                           "source \"\"",
                                           "unit \"\"",
                                           "position x=0 y=0",
                                           "size x=200 y=40",
                                           "showName false",
                                           "showSource false",
                                           "showUnit false",
                                           "intOnly false",
                                           "font name=\"default\" size=9 color=$20000000",
                                           "bckGndColor $00F0F0F0",
                                           "frameColor $00C0C0C0",
                                           "framewidth 6",
                                           "edittext \"0\"",
                                           "showAnim true"}));

    text->SetName("Befehl");
    text->SetSource("#7");
    text->SetShowName(true);
    text->SetEditText("Start Pumpe");
    text->SetEditBackColor(clYellow);
    text->SetFont({"DejaVu Sans", 11, clMaroon, true, false, false, false});
    text->SetShowAnim(false);
    number->SetUnit("bar");
    number->SetShowUnit(true);
    number->SetIntOnly(true);
    number->SetEditText("42");
    number->move(10, 20);
    const std::string saved = Save({text, number});
    delete text;
    delete number;
    const std::vector<TOVElement*> loaded = Load();
    ASSERT_EQ(loaded.size(), 2u);
    auto* t = dynamic_cast<TOVStringSend*>(loaded[0]);
    auto* n = dynamic_cast<TOVNumericOut*>(loaded[1]);
    ASSERT_TRUE(t && n);
    EXPECT_EQ(t->Edit().text(), "Start Pumpe");
    // With only the name shown, the title is the name followed by a blank.
    EXPECT_EQ(t->TitleLabel().Caption(), "Befehl ");
    // The edit background colour is applied as the base colour of the edit's palette.
    EXPECT_EQ(t->Edit().palette().color(QPalette::Base), QColor(Qt::yellow));
    EXPECT_EQ(n->UnitLabel().Caption(), "bar");
    EXPECT_EQ(n->pos(), QPoint(10, 20));
    // Saving the loaded pair must give the same text as before.
    EXPECT_EQ(Save(loaded), saved);
}

} // namespace
