#include "tests/workspace/WidgetTestTools.h"
#include "workspace/uIconButton.h"

#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

using namespace testsupport;

namespace {

constexpr TColor panelColor = 0xF0E9E3;
constexpr TColor hoverColor = 0xFBEBD2;
constexpr TColor pressColor = 0xFAE6C2;

class IconButtonTest : public WindowTest {
protected:
    void SetUp() override {
        window->resize(100, 60);
        button = new TIconButton(window.get());
        button->setGeometry(10, 10, 29, 29);
        button->SetColor(panelColor);
        // Left half red, right half the transparent colour.
        QImage picture(2, 1, QImage::Format_RGB32);
        picture.setPixel(0, 0, qRgb(255, 0, 0));
        picture.setPixel(1, 0, qRgb(0, 255, 0));
        button->SetPicture(picture);
        ASSERT_TRUE(ShowWindow());
    }

    TIconButton* button = nullptr;
};

TEST_F(IconButtonTest, PictureIsStretchedInsideAOnePixelMargin) {
    const QImage img = Shot(*button);
    EXPECT_EQ(PixelAt(img, 0, 14), panelColor);
    EXPECT_EQ(PixelAt(img, 1, 14), clRed);
    EXPECT_EQ(PixelAt(img, 13, 27), clRed);
    EXPECT_EQ(PixelAt(img, 15, 14), panelColor) << "the transparent half shows the panel";
    EXPECT_EQ(PixelAt(img, 27, 1), panelColor);

    button->SetAlpha(clRed);
    EXPECT_EQ(PixelAt(Shot(*button), 5, 14), panelColor);
    EXPECT_EQ(PixelAt(Shot(*button), 20, 14), clLime);
}

TEST_F(IconButtonTest, HoverAndPressColoursAreRestored) {
    QSignalSpy clicks(button, &TIconButton::OnClick);
    MouseMove(button, {20, 20});
    EXPECT_EQ(PixelAt(Shot(*button), 20, 20), hoverColor);
    EXPECT_EQ(PixelAt(Shot(*button), 0, 0), hoverColor);

    MousePress(button, {20, 20});
    const QImage pressed = Shot(*button);
    EXPECT_EQ(PixelAt(pressed, 20, 20), pressColor);
    EXPECT_NE(PixelAt(pressed, 0, 0), pressColor) << "lowered bevel";

    MouseRelease(button, {20, 20});
    EXPECT_EQ(clicks.count(), 1);
    EXPECT_EQ(PixelAt(Shot(*button), 20, 20), hoverColor);
    EXPECT_EQ(PixelAt(Shot(*button), 0, 0), hoverColor);

    MouseMove(window.get(), {90, 50});
    EXPECT_EQ(PixelAt(Shot(*button), 20, 20), panelColor);
    EXPECT_EQ(button->Color(), panelColor);
}

TEST_F(IconButtonTest, ReleasingOutsideRestoresWithoutClick) {
    QSignalSpy clicks(button, &TIconButton::OnClick);
    MouseMove(button, {20, 20});
    MousePress(button, {20, 20});
    MouseMove(window.get(), {90, 50});
    MouseRelease(window.get(), {90, 50});
    EXPECT_EQ(clicks.count(), 0);
    EXPECT_EQ(button->Color(), panelColor);
    EXPECT_EQ(PixelAt(Shot(*button), 0, 0), panelColor);
}

} // namespace
