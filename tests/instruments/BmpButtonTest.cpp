/*
 * Tests the bitmap button: what each send mode puts on the wire for each mouse action, which of
 * the built-in up, over and down pictures shows as the pointer enters, presses and leaves, how own
 * picture files replace them and set the size, how an over-budget or very wide picture is handled,
 * and how the mode's keys are saved and loaded. The WireTest case drives the title label through
 * Operate and compares Wire() frames and the bar colour. The SheetTest cases read pixels through
 * Seen and InPicture and compare saved text.
 */
#include "tests/instruments/WireFixture.h"

#include "channels/uNumConvert.h"
#include "instruments/uBuiltinPictures.h"
#include "instruments/uMouseLabel.h"
#include "instruments/uOVBMPButton.h"
#include "instruments/uPictureSlot.h"

#include <QDir>
#include <QTest>

namespace {

using insttest::Bar;
using insttest::Lines;
using insttest::SheetTest;
using insttest::WireTest;
using Frames = std::vector<std::string>;

enum class Action { Click, PressHold, PressRelease, RightPressRelease, ReleaseOutside };

// Every action aims at the label's centre. ReleaseOutside lets go at (-20, -20), above and left of
// the label, so the press ends off the button.
void Operate(QWidget* label, Action action) {
    const QPoint inside = label->rect().center();
    switch (action) {
    case Action::Click:
        QTest::mouseClick(label, Qt::LeftButton, {}, inside);
        break;
    case Action::PressHold:
        QTest::mousePress(label, Qt::LeftButton, {}, inside);
        break;
    case Action::PressRelease:
        QTest::mousePress(label, Qt::LeftButton, {}, inside);
        QTest::mouseRelease(label, Qt::LeftButton, {}, inside);
        break;
    case Action::RightPressRelease:
        QTest::mousePress(label, Qt::RightButton, {}, inside);
        QTest::mouseRelease(label, Qt::RightButton, {}, inside);
        break;
    case Action::ReleaseOutside:
        QTest::mousePress(label, Qt::LeftButton, {}, inside);
        QTest::mouseRelease(label, Qt::LeftButton, {}, QPoint(-20, -20));
        break;
    }
}

// The picture seen at a point of the picture area (in picture coordinates).
TColor Seen(TOVElement& e, int x, int y) {
    // The picture area starts inside the frame, so the point is shifted by the frame width. With
    // frame width 6, picture point (4, 20) reads instrument pixel (10, 26).
    return insttest::PixelAt(e, e.GetFrameWidth() + x, e.GetFrameWidth() + y);
}

// Reads the same point straight from a picture, so a test can tell which picture is on screen.
TColor InPicture(const QImage& picture, int x, int y) {
    return FromQColor(picture.pixelColor(x, y));
}

TEST_F(WireTest, BitmapButtonSendsByMode) {
    // With ',' as the mark, the FreeNumber case 2.5 goes out as "2,5". The mark is set back to '.'
    // at the end.
    SetUserDecimalMark(',');
    // Each case pairs a mode and an action with the frames expected and the bar colour after it.
    // clNone means the bar keeps the inactive frame colour.
    const struct {
        const char* what;
        std::int32_t mode;
        const char* freeText;
        double freeNumber;
        Action action;
        Frames frames;
        TColor bar;
    } cases[] = {
        {"standard click", TOVBmpButton::Standard, "", 0, Action::Click, {"#5F1;"}, clGreen},
        {"standard held", TOVBmpButton::Standard, "", 0, Action::PressHold, {}, clNone},
        {"standard released outside", TOVBmpButton::Standard, "", 0, Action::ReleaseOutside, {}, clNone},
        {"press and release",
         TOVBmpButton::DoubleNotify,
         "",
         0,
         Action::PressRelease,
         {"#5F1;", "#5F0;"},
         clGreen},
        {"right button",
         TOVBmpButton::DoubleNotify,
         "",
         0,
         Action::RightPressRelease,
         {"#5F1;", "#5F0;"},
         clGreen},
        {"press only", TOVBmpButton::DoubleNotify, "", 0, Action::PressHold, {"#5F1;"}, clGreen},
        {"text", TOVBmpButton::FreeText, "Licht an", 0, Action::Click, {"#5SLicht an;"}, clGreen},
        {"empty text", TOVBmpButton::FreeText, "", 0, Action::Click, {"#5S;"}, clGreen},
        {"text no frame carries", TOVBmpButton::FreeText, "a;b", 0, Action::Click, {}, clRed},
        {"number", TOVBmpButton::FreeNumber, "", 2.5, Action::Click, {"#5F2,5;"}, clGreen},
    };
    // All buttons are made before connecting, so each one is operated exactly once, in table
    // order.
    std::vector<TOVBmpButton*> buttons;
    for (const auto& c : cases) {
        TOVBmpButton* e = TOVBmpButton::ElemCreate();
        e->SetSource("#5");
        e->SetMode(c.mode);
        e->SetFreeText(c.freeText);
        e->SetFreeNumber(c.freeNumber);
        buttons.push_back(e);
    }
    // While disconnected the bar turns yellow, and the check after ConnectStation shows nothing
    // went out.
    Operate(&buttons[0]->TitleLabel(), Action::Click);
    EXPECT_EQ(Bar(*buttons[0]), clYellow) << "not connected";
    ConnectStation();
    EXPECT_EQ(Wire(), Frames{});
    // Each case expects only its own frames, so every Wire() read covers just the one action
    // before it.
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].what);
        Operate(&buttons[i]->TitleLabel(), cases[i].action);
        EXPECT_EQ(Bar(*buttons[i]), cases[i].bar == clNone ? InactiveFrameColor : cases[i].bar);
        EXPECT_EQ(Wire(), cases[i].frames);
    }
    // The press held above is released when the button goes out of sight.
    buttons[5]->hide();
    EXPECT_EQ(Wire(), Frames{"#5F0;"});
    SetUserDecimalMark('.');
}

TEST_F(SheetTest, BitmapButtonShowsTheBuiltInPicturesByPointerAndPress) {
    TOVBmpButton* e = TOVBmpButton::ElemCreate();
    // The default size is the 86×28 built-in picture plus a 6-pixel frame on each side: 86 + 12 =
    // 98 and 28 + 12 = 40.
    EXPECT_EQ(e->size(), QSize(98, 40));
    EXPECT_EQ(e->TitleLabel().geometry(), QRect(6, 6, 86, 28));
    EXPECT_EQ(e->TitleLabel().Caption(), "Taster");
    const QImage& up = BuiltinPicture("OVBmpButtonUp");
    const QImage& down = BuiltinPicture("OVBmpButtonDown");
    const QImage& over = BuiltinPicture("OVBmpButtonOver");
    ASSERT_EQ(up.size(), QSize(86, 28));
    ASSERT_EQ(down.size(), QSize(86, 28));
    ASSERT_EQ(over.size(), QSize(86, 28));
    // A point inside the button body, away from the caption, where the three pictures differ.
    const int x = 4;
    const int y = 20;
    // If the three pictures agreed at this point, the pixel checks below could not tell which one
    // is shown.
    ASSERT_NE(InPicture(up, x, y), InPicture(down, x, y));
    ASSERT_NE(InPicture(up, x, y), InPicture(over, x, y));
    EXPECT_EQ(Seen(*e, x, y), InPicture(up, x, y));
    // Entering shows the over picture and pressing shows down. Releasing inside goes back to over,
    // because the pointer is still on the button; only leaving brings back up.
    insttest::Enter(&e->TitleLabel());
    EXPECT_EQ(Seen(*e, x, y), InPicture(over, x, y));
    QTest::mousePress(&e->TitleLabel(), Qt::LeftButton, {}, QPoint(20, 10));
    EXPECT_EQ(Seen(*e, x, y), InPicture(down, x, y));
    QTest::mouseRelease(&e->TitleLabel(), Qt::LeftButton, {}, QPoint(20, 10));
    EXPECT_EQ(Seen(*e, x, y), InPicture(over, x, y));
    insttest::Leave(&e->TitleLabel());
    EXPECT_EQ(Seen(*e, x, y), InPicture(up, x, y));
    // (2, 20) lies in the 6-pixel left frame, which keeps the inactive frame colour after the
    // presses above.
    EXPECT_EQ(insttest::PixelAt(*e, 2, 20), InactiveFrameColor);

    e->SetSource("#5");
    e->SetShowSource(true);
    EXPECT_EQ(e->TitleLabel().Caption(), "Taster >> #5");
    e->SetShowDenom(false);
    EXPECT_EQ(e->TitleLabel().Caption(), ">> #5");
    // Frame width 10 grows the button to 86 + 20 by 28 + 20 and moves the up picture to (10, 10).
    e->SetFrameWidth(10);
    EXPECT_EQ(e->size(), QSize(106, 48));
    EXPECT_EQ(e->UpPicture().geometry(), QRect(10, 10, 86, 28));
}

// Own pictures named relative to the project folder; the size follows the up picture.
TEST_F(SheetTest, BitmapButtonTakesTheUsersPictures) {
    ASSERT_TRUE(QDir(dir.path()).mkpath("bilder"));
    QImage red(120, 60, QImage::Format_RGB32);
    red.fill(Qt::red);
    ASSERT_TRUE(red.save(dir.filePath("bilder/auf.png")));
    QImage blue(120, 60, QImage::Format_RGB32);
    blue.fill(Qt::blue);
    ASSERT_TRUE(blue.save(dir.filePath("bilder/drauf.png")));
    // The file ends in .png but holds plain text, so it cannot load as a picture.
    std::ofstream(dir.filePath("bilder/kaputt.png").toStdString()) << "no picture";
    // The trailing slash lets relative picture names be appended directly to the project path.
    TFileLoad::ProjectPath = dir.path().toStdString() + "/";

    TOVBmpButton* e = TOVBmpButton::ElemCreate();
    // The name uses a backslash and still resolves. The 120×60 picture plus the 6-pixel frame
    // gives 132×72.
    e->SetFileImageUp("bilder\\auf.png");
    EXPECT_EQ(e->size(), QSize(132, 72));
    EXPECT_EQ(Seen(*e, 10, 10), clRed);
    // With an own up picture, the built-in down and over pictures are no longer used.
    EXPECT_FALSE(e->UseDown());
    EXPECT_FALSE(e->UseOver());
    QTest::mousePress(&e->TitleLabel(), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(Seen(*e, 10, 10), clRed) << "no own down picture: the up picture stays";
    QTest::mouseRelease(&e->TitleLabel(), Qt::LeftButton, {}, QPoint(5, 5));
    // This over picture is named with a forward slash, unlike the up picture above.
    e->SetFileImageOver("bilder/drauf.png");
    insttest::Enter(&e->TitleLabel());
    EXPECT_EQ(Seen(*e, 10, 10), clBlue);
    insttest::Leave(&e->TitleLabel());

    // A file that cannot be read keeps the picture and says why.
    for (const char* bad : {"bilder/kaputt.png", "fehlt.png", "bilder"}) {
        SCOPED_TRACE(bad);
        e->SetFileImageUp(bad);
        EXPECT_EQ(e->size(), QSize(132, 72));
        EXPECT_EQ(Seen(*e, 10, 10), clRed);
        EXPECT_FALSE(e->UpPicture().Slot().LoadError().IsEmpty());
    }
    // Cleared: the built-in picture and its size at once.
    e->SetFileImageUp("");
    EXPECT_EQ(e->size(), QSize(98, 40));
    EXPECT_TRUE(e->UseDown());
    EXPECT_TRUE(e->UpPicture().Slot().LoadError().IsEmpty());
}

// An up picture beyond the picture budget leaves the button at its size with its empty face and
// the tool tip says why; a very wide up picture or a huge frame keeps it within the size cap.
TEST_F(SheetTest, BitmapButtonKeepsToThePictureBudgetAndTheSizeCap) {
    // 2000 × 2000 is 4,000,000 pixels, more than the 1 << 20 = 1,048,576 given to PictureBudget
    // below.
    QImage big(2000, 2000, QImage::Format_RGB32);
    big.fill(Qt::red);
    ASSERT_TRUE(big.save(dir.filePath("big.png")));
    // 9500 × 2 is only 19,000 pixels, well within the budget, but too wide for the size cap.
    QImage wide(9500, 2, QImage::Format_RGB32);
    wide.fill(Qt::red);
    ASSERT_TRUE(wide.save(dir.filePath("wide.png")));
    insttest::PictureBudget budget(1 << 20);

    TOVBmpButton* e = TOVBmpButton::ElemCreate();
    e->SetFileImageUp(dir.filePath("big.png").toStdString());
    EXPECT_EQ(e->size(), QSize(98, 40));
    EXPECT_EQ(Seen(*e, 10, 10), TColor(0x707070));
    // The rejected name is kept as set, even though the picture did not load.
    EXPECT_EQ(e->GetFileImageUp(), dir.filePath("big.png").toStdString());
    EXPECT_TRUE(e->toolTip().contains(TPictureStore::OverBudgetText().Text())) << e->toolTip().toStdString();

    e->SetFileImageUp(dir.filePath("wide.png").toStdString());
    // The width is held at MaxCoordinate, while the height follows the picture: 2 + 12 = 14. Once
    // this picture loads, the over-budget tool tip is gone.
    EXPECT_EQ(e->size(), QSize(TOVElement::MaxCoordinate, 14));
    EXPECT_TRUE(e->toolTip().isEmpty());
    // A frame width of two million would push the size past the cap on both axes.
    e->SetFrameWidth(2000000);
    EXPECT_LE(e->width(), TOVElement::MaxCoordinate);
    EXPECT_LE(e->height(), TOVElement::MaxCoordinate);
}

TEST_F(SheetTest, BitmapButtonSavesTheKeysOfItsMode) {
    TOVBmpButton* e = TOVBmpButton::ElemCreate();
    const std::string defaults =
        Lines({"OVBMPBUTTON", "disabled false", "denom \"Taster\"", "source \"\"", "showDenom true",
               "showSource false", "position x=0 y=0", "mode standard", "fileImageUp \"\"",
               "fileImageDown \"\"", "fileImageOver \"\"", "font name=\"default\" size=0 color=$20000000",
               "frameColor $00C0C0C0", "framewidth 6", "showAnim true"});
    // In standard mode neither freeText nor freeNumber is written.
    EXPECT_EQ(Save({e}), defaults);
    e->SetMode(TOVBmpButton::FreeText);
    e->SetFreeText("Los");
    e->SetFreeNumber(3);
    e->SetFileImageDown("unten.png");
    e->SetFrameWidth(3);
    e->move(7, 8);
    TOVBmpButton* number = TOVBmpButton::ElemCreate();
    number->SetMode(TOVBmpButton::FreeNumber);
    number->SetFreeNumber(-1.5);
    const std::string saved = Save({e, number});
    // Only the current mode's key is written, between mode and fileImageUp. The FreeText button
    // saves no freeNumber although one was set.
    EXPECT_NE(saved.find("mode freeText\r\nfreeText \"Los\"\r\nfileImageUp"), std::string::npos);
    // The file writes the number with a comma. This test does not set the user decimal mark.
    EXPECT_NE(saved.find("mode freeNumber\r\nfreeNumber -1,5\r\nfileImageUp"), std::string::npos);
    // The originals are deleted first, so the sheet holds only the loaded elements.
    delete e;
    delete number;
    const std::vector<TOVElement*> loaded = Load();
    ASSERT_EQ(loaded.size(), 2u);
    auto* copy = dynamic_cast<TOVBmpButton*>(loaded[0]);
    ASSERT_NE(copy, nullptr);
    // Frame width 3 gives 86 + 6 by 28 + 6.
    EXPECT_EQ(copy->size(), QSize(92, 34));
    EXPECT_EQ(copy->pos(), QPoint(7, 8));
    // Saving the loaded elements again must give the same text, so every key survives the round
    // trip.
    EXPECT_EQ(Save(loaded), saved);
}

} // namespace
