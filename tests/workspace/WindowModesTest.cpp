/*
 * Drives the main window through its normal, full-window and full-screen modes and checks the mode
 * state, the ribbon (Menue), the client panel's geometry, each mode's bar, and where the Alive
 * indicator is parented and placed. Every test starts from the fixture's normal window at
 * NormalBounds. The fixture's teardown clears the tray flag and turns both modes off, so a test
 * can leave any mode behind. Pixels are compared to show that the sheet is drawn where the ribbon
 * was and that the ribbon comes back.
 */
#include "tests/workspace/WindowModeFixture.h"
#include "workspace/uShape.h"

namespace {

using mwtest::WindowModeTest;

// The ribbon is gone, the sheets take the whole window, the bar lies at its top right and holds
// the heartbeat indicator; the stop button brings everything back.
TEST_F(WindowModeTest, FullWindowHidesTheRibbonForItsBarAndComesBack) {
    // Run mode and a live connection come first so that the Alive indicator is visible and can be
    // followed as it moves between parents.
    PressModeTab(miRun);
    Click(MainForm->ButtonConnect);
    ASSERT_TRUE(Terminal->Connected());
    ASSERT_TRUE(MainForm->ButtonFullWindow->isEnabled());
    // Taken before the mode changes. It is compared later with the sheet's background to show the
    // sheet covers the ribbon's place, and again after the stop to show the ribbon is back.
    const TColor ribbonPixel = Pixel(MainForm, 300, 60);

    Click(MainForm->ButtonFullWindow);
    EXPECT_EQ(WindowModeState.Mode, wmFullWindow);
    EXPECT_FALSE(MainForm->Menue->isVisible());
    EXPECT_EQ(MainForm->Panel1->geometry(), ClientArea());
    const int w = ClientArea().width();
    EXPECT_TRUE(MainForm->FullWindowMenu->isVisible());
    // The bar is 90 by 29 and pinned to the client's right edge. With the fixture's 954-wide
    // client, x = 954 - 90 = 864.
    EXPECT_EQ(MainForm->FullWindowMenu->geometry(), QRect(w - 90, 0, 90, 29));
    EXPECT_EQ(MainForm->Alive->parentWidget(), MainForm->FullWindowMenu);
    EXPECT_EQ(MainForm->Alive->pos(), QPoint(22, 2));
    EXPECT_TRUE(MainForm->Alive->isVisible()) << "the connection still shows it";
    EXPECT_EQ(Pixel(MainForm, 300, 60), CurrentSheet->GetBckColor()) << "the sheet where the ribbon was";
    EXPECT_NE(ribbonPixel, CurrentSheet->GetBckColor());

    // Full screen is entered only from normal.
    Click(MainForm->ButtonFullScreen);
    EXPECT_EQ(WindowModeState.Mode, wmFullWindow);
    EXPECT_FALSE(MainForm->isFullScreen());

    // A larger window keeps the layout of the mode.
    MainForm->resize(1100, 600);
    // The resize arrives asynchronously, so the test waits for the client to be 1100 wide. Then
    // the panel still fills it and the bar moves to x = 1010.
    ASSERT_TRUE(testsupport::WaitFor([] { return ClientArea().width() == 1100; }));
    EXPECT_EQ(MainForm->Panel1->geometry(), ClientArea());
    EXPECT_EQ(MainForm->FullWindowMenu->geometry(), QRect(1100 - 90, 0, 90, 29));
    EXPECT_EQ(MainForm->Alive->pos(), QPoint(22, 2));

    Click(MainForm->ButtonStopFullWindow);
    EXPECT_EQ(WindowModeState.Mode, wmNormal);
    EXPECT_TRUE(MainForm->Menue->isVisible());
    EXPECT_FALSE(MainForm->FullWindowMenu->isVisible());
    // In normal mode the ribbon takes the top 121 pixels, so the panel starts at y 121 with the
    // client height less 121. The indicator sits at x 1100 - 36 = 1064 on the ribbon.
    EXPECT_EQ(MainForm->Panel1->geometry(), QRect(0, 121, 1100, ClientArea().height() - 121));
    EXPECT_EQ(MainForm->Alive->parentWidget(), MainForm->Menue);
    EXPECT_EQ(MainForm->Alive->pos(), QPoint(1100 - 36, 6));
    EXPECT_TRUE(MainForm->Alive->isVisible());
    EXPECT_EQ(Pixel(MainForm, 300, 60), ribbonPixel);

    // The bar's own buttons disconnect and stop.
    Click(MainForm->ButtonFullWindow);
    // Disconnecting from the bar hides the indicator, and going back to normal must not show it
    // again.
    Click(MainForm->ButtonFWDisconnect);
    EXPECT_FALSE(Terminal->Connected());
    EXPECT_FALSE(MainForm->Alive->isVisible());
    Click(MainForm->ButtonStopFullWindow);
    EXPECT_FALSE(MainForm->Alive->isVisible()) << "going back shows no indicator while disconnected";
}

// Full screen covers the monitor without the ribbon and returns to the bounds, or to the
// maximised state, that the window had.
TEST_F(WindowModeTest, FullScreenCoversTheMonitorAndRestoresBoundsOrMaximised) {
    PressModeTab(miRun);
    Click(MainForm->ButtonFullScreen);
    EXPECT_EQ(WindowModeState.Mode, wmFullScreen);
    EXPECT_TRUE(MainForm->isFullScreen());
    // The size follows asynchronously, so the test waits until the client matches the whole
    // primary screen.
    ASSERT_TRUE(testsupport::WaitFor([&] { return ClientArea().size() == ScreenBounds().size(); }));
    EXPECT_FALSE(MainForm->Menue->isVisible());
    EXPECT_EQ(MainForm->Panel1->geometry(), ClientArea());
    // The full-screen bar is 119 wide, at x = screen width - 119.
    EXPECT_EQ(MainForm->FullScreenMenu->geometry(), QRect(ScreenBounds().width() - 119, 0, 119, 29));
    EXPECT_TRUE(MainForm->FullScreenMenu->isVisible());
    EXPECT_EQ(MainForm->Alive->parentWidget(), MainForm->FullScreenMenu);

    // Full window is entered only from normal.
    FullWindowOn();
    EXPECT_EQ(WindowModeState.Mode, wmFullScreen);
    EXPECT_FALSE(MainForm->FullWindowMenu->isVisible());

    Click(MainForm->ButtonStopFullScreen);
    EXPECT_EQ(WindowModeState.Mode, wmNormal);
    EXPECT_FALSE(MainForm->isFullScreen());
    // Leaving full screen restores the fixture's bounds of 100, 80, 954 x 524. The panel then
    // starts again below the 121-pixel ribbon.
    ASSERT_TRUE(testsupport::WaitFor([] { return MainForm->geometry() == NormalBounds; }));
    EXPECT_TRUE(MainForm->Menue->isVisible());
    EXPECT_FALSE(MainForm->FullScreenMenu->isVisible());
    EXPECT_EQ(MainForm->Alive->parentWidget(), MainForm->Menue);
    ASSERT_TRUE(testsupport::WaitFor([] { return ClientArea().size() == NormalBounds.size(); }));
    EXPECT_EQ(MainForm->Panel1->geometry(), QRect(0, 121, NormalBounds.width(), NormalBounds.height() - 121));

    // The second way in: full screen entered from a maximised window must return to maximised, not
    // to stored bounds.
    WindowMaximize();
    ASSERT_TRUE(MainForm->isMaximized());
    FullScreenOn();
    EXPECT_TRUE(MainForm->isFullScreen());
    FullScreenOff();
    EXPECT_TRUE(MainForm->isMaximized());
    EXPECT_FALSE(MainForm->isFullScreen());
}

TEST_F(WindowModeTest, FullScreenIsRefusedInTrayMode) {
    // Set directly; the fixture's teardown clears it again.
    WindowModeState.Tray = true;
    FullScreenOn();
    EXPECT_EQ(WindowModeState.Mode, wmNormal);
    EXPECT_FALSE(MainForm->isFullScreen());
    EXPECT_TRUE(MainForm->Menue->isVisible());
    FullWindowOn();
    EXPECT_EQ(WindowModeState.Mode, wmFullWindow) << "full window does not depend on the tray";
}

} // namespace
