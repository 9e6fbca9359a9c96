/*
 * Drives two ribbon buttons in a shown window with mouse and key events and compares single pixels
 * of a grab of the second button with exact colours. ExpectFace samples the rows that tell the
 * faces apart, the constants hold the rest, hover, pressed and focus colours, and a signal spy
 * counts OnClick. Blended colours drop their fractions rather than rounding, as the worked numbers
 * below show.
 */
#include "tests/workspace/WidgetTestTools.h"
#include "workspace/uRibbonButton.h"

#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

using namespace testsupport;

namespace {

struct Face {
    TColor top;       // row 1
    TColor secondRow; // rows 2 and 3
    TColor bottom;    // the last row inside the outline
    TColor border;
};

constexpr Face restFace{0xEEEEEE, 0xECECEC, 0xE2E2E2, 0xB4B4B4};
constexpr Face hoverFace{0xFEF1E0, 0xFEF0DF, 0xFEEFDA, 0xD0A886};
constexpr TColor pressedBottom = 0xFDDCB0;
constexpr TColor focusBorder = 0xD99D00;

class RibbonButtonTest : public WindowTest {
protected:
    // Each button is 100 x 30, so a grab is 100 x 30 and (99, 29) is its bottom-right corner. The
    // first button is there so Tab has a control to move focus from, and the spy is made after
    // showing, so only clicks from the test body are counted.
    void SetUp() override {
        window->resize(300, 100);
        first = new TRibbonButton(window.get());
        first->setGeometry(10, 10, 100, 30);
        button = new TRibbonButton(window.get());
        button->setGeometry(150, 10, 100, 30);
        ASSERT_TRUE(ShowActiveWindow());
        clicks = std::make_unique<QSignalSpy>(button, &TRibbonButton::OnClick);
    }

    // Rows 1 to 3 and row 27 of 30 at the middle column (rows 26 to 28 are all bottom colour;
    // 28 lies under the inner focus outline).
    void ExpectFace(const Face& face, const char* what, bool focused = false) {
        const QImage img = Shot(*button);
        // With focus the inner outline also covers row 1, so row 1 is not compared and both
        // corners must show the focus colour instead of the border.
        if (!focused) {
            EXPECT_EQ(PixelAt(img, 50, 1), face.top) << what;
        }
        EXPECT_EQ(PixelAt(img, 50, 2), face.secondRow) << what;
        EXPECT_EQ(PixelAt(img, 50, 3), face.secondRow) << what;
        EXPECT_EQ(PixelAt(img, 50, 27), face.bottom) << what;
        EXPECT_EQ(PixelAt(img, 0, 0), focused ? focusBorder : face.border) << what;
        EXPECT_EQ(PixelAt(img, 99, 29), focused ? focusBorder : face.border) << what;
    }

    TRibbonButton* first = nullptr;
    TRibbonButton* button = nullptr;
    std::unique_ptr<QSignalSpy> clicks;
};

TEST_F(RibbonButtonTest, FaceIsARowByRowGradient) {
    const QImage img = Shot(*button);
    // Row 4 starts at 80 % top colour; from there every row steps toward the bottom colour.
    const std::vector<std::pair<int, TColor>> rows = {
        {4, 0xEBEBEB},  {8, 0xEBEBEB},  {9, 0xEAEAEA},  {11, 0xE9E9E9}, {14, 0xE8E8E8},
        {16, 0xE6E6E6}, {19, 0xE5E5E5}, {21, 0xE4E4E4}, {24, 0xE3E3E3}, {26, 0xE2E2E2}};
    // Each row is checked just inside both side borders. Row 4 is 80 % of 0xEE plus 20 % of 0xE2,
    // which is 235.6 and is kept as 0xEB.
    for (const auto& [y, color] : rows) {
        EXPECT_EQ(PixelAt(img, 1, y), color) << "row " << y;
        EXPECT_EQ(PixelAt(img, 98, y), color) << "row " << y;
    }
    ExpectFace(restFace, "rest");
}

TEST_F(RibbonButtonTest, MouseOverAndPressChangeTheFace) {
    MouseMove(button, {50, 15});
    ExpectFace(hoverFace, "hover");

    // A press gives focus and the pressed bottom colour but no click; the click comes with the
    // release inside the button.
    MousePress(button, {50, 15});
    const QImage img = Shot(*button);
    EXPECT_EQ(PixelAt(img, 50, 27), pressedBottom);
    EXPECT_TRUE(button->hasFocus());
    EXPECT_EQ(PixelAt(img, 0, 0), focusBorder);
    EXPECT_EQ(clicks->count(), 0);

    MouseRelease(button, {50, 15});
    EXPECT_EQ(clicks->count(), 1);
    ExpectFace(hoverFace, "released inside", true);
}

TEST_F(RibbonButtonTest, DraggingOutShowsRestAndReleasingOutsideDoesNotClick) {
    MouseMove(button, {50, 15});
    MousePress(button, {50, 15});
    // While held, dragging out shows the rest face and dragging back shows the pressed one; a
    // release outside gives no click, but focus stays.
    MouseMove(button, {50, 60});
    ExpectFace(restFace, "dragged out", true);
    MouseMove(button, {60, 20});
    EXPECT_EQ(PixelAt(Shot(*button), 50, 27), pressedBottom) << "dragged back in";
    MouseMove(button, {-20, 15});
    MouseRelease(button, {-20, 15});
    EXPECT_EQ(clicks->count(), 0);
    ExpectFace(restFace, "released outside", true);
}

TEST_F(RibbonButtonTest, TabbingInDrawsTheDoubleFocusOutline) {
    first->setFocus();
    ASSERT_TRUE(first->hasFocus());
    QTest::keyClick(window.get(), Qt::Key_Tab);
    ASSERT_TRUE(button->hasFocus());
    const QImage img = Shot(*button);
    EXPECT_EQ(PixelAt(img, 0, 0), focusBorder);
    EXPECT_EQ(PixelAt(img, 99, 15), focusBorder);
    // The inner outline is 30 % focus colour over the face's top colour.
    EXPECT_EQ(PixelAt(img, 1, 1), 0xE7D5A6);
    EXPECT_EQ(PixelAt(img, 98, 28), 0xE7D5A6);
    EXPECT_EQ(PixelAt(img, 50, 2), restFace.secondRow);
    EXPECT_EQ(PixelAt(Shot(*first), 0, 0), restFace.border);
}

TEST_F(RibbonButtonTest, EnterShowsPressedWhileHeldAndClicks) {
    button->setFocus();
    // Return clicks on key press, not on release, and keeps the face pressed while held.
    QTest::keyPress(button, Qt::Key_Return);
    EXPECT_EQ(clicks->count(), 1);
    QImage img = Shot(*button);
    EXPECT_EQ(PixelAt(img, 50, 27), pressedBottom);
    EXPECT_EQ(PixelAt(img, 50, 2), 0xFDE1BB) << "90 % of the pressed top colour";

    QTest::keyRelease(button, Qt::Key_Return);
    EXPECT_EQ(clicks->count(), 1);
    ExpectFace(restFace, "key up", true);

    // A second press clicks at once; moving focus away while it is held drops both the pressed
    // face and the focus outline.
    QTest::keyPress(button, Qt::Key_Return);
    first->setFocus();
    EXPECT_EQ(clicks->count(), 2);
    ExpectFace(restFace, "focus lost while held");

    QTest::keyClick(first, Qt::Key_Space);
    QTest::keyClick(button, Qt::Key_A);
    EXPECT_EQ(clicks->count(), 2);
}

TEST_F(RibbonButtonTest, CustomColorDerivesTheColourSet) {
    // The rest bottom takes the custom colour as given; the other face colours and the border are
    // derived from it.
    button->SetCustomColor(0xF0E9E3);
    ExpectFace({0xF6F1EE, 0xF5F0EC, 0xF0E9E3, 0x93908E}, "rest");
    MouseMove(button, {50, 15});
    ExpectFace({0xF6EDE2, 0xF5EBE0, 0xF1E1CF, 0xB3936D}, "hover");
    MousePress(button, {50, 15});
    EXPECT_EQ(PixelAt(Shot(*button), 50, 2), 0xF8DBBA);
    EXPECT_EQ(PixelAt(Shot(*button), 50, 27), 0xF5C995);
    EXPECT_EQ(PixelAt(Shot(*button), 0, 0), focusBorder);
    MouseRelease(button, {50, 15});
}

TEST_F(RibbonButtonTest, CaptionIsGreyWhenDisabled) {
    button->resize(100, 50);
    button->SetCaption("Verbinden");
    const QRect textArea(30, 0, 70, 50);
    // The left area's darkest value is the rest bottom's 0xE2, so no caption pixel falls there.
    EXPECT_EQ(DarkestIn(Shot(*button), QRect(2, 2, 27, 46)), 0xE2) << "nothing left of TextLeft";
    EXPECT_LT(DarkestIn(Shot(*button), textArea), 0x40);
    button->setEnabled(false);
    const int darkest = DarkestIn(Shot(*button), textArea);
    EXPECT_GE(darkest, 0x80);
    EXPECT_LT(darkest, 0xB0);
}

TEST_F(RibbonButtonTest, PictureIsDrawnWithoutItsTransparentColour) {
    QImage picture(10, 4, QImage::Format_RGB32);
    picture.fill(ToQColor(clSilver));
    for (int y = 0; y < 4; ++y)
        picture.setPixel(9, y, qRgb(255, 0, 0));
    // The 10 x 4 picture is silver with a red last column. At PicLeft 3 and PicTop 5 the red
    // column lands at x = 3 + 9 = 12 and row 6 is the picture's second row; silver is left out, so
    // the face's row-6 colour shows.
    button->SetPicture(picture);
    button->SetPicLeft(3);
    button->SetPicTop(5);
    QImage img = Shot(*button);
    EXPECT_EQ(PixelAt(img, 12, 6), clRed);
    EXPECT_EQ(PixelAt(img, 3, 6), 0xEBEBEB) << "silver shows the face";

    button->SetAlignHorz(false);
    img = Shot(*button);
    EXPECT_EQ(PixelAt(img, 54, 6), clRed) << "centred: (100 - 10) / 2 + 9";
    EXPECT_EQ(PixelAt(img, 12, 6), 0xEBEBEB);

    // Once red is the transparent colour, the red column at 54 vanishes and the silver at 50 is
    // drawn.
    button->SetAlpha(clRed);
    EXPECT_EQ(PixelAt(Shot(*button), 54, 6), 0xEBEBEB);
    EXPECT_EQ(PixelAt(Shot(*button), 50, 6), clSilver);
}

} // namespace
