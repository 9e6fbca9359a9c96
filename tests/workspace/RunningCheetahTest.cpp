/*
 * Checks that the running-cheetah control keeps a fixed size, steps through its frames on a timer
 * and jumps back to the first frame when animation is turned off. Expected builds each frame's
 * reference by painting the frame over the background, and Shown grabs what the control paints;
 * both are converted to RGB32 so they compare pixel for pixel.
 */
#include "tests/support/TestWait.h"
#include "workspace/uRunningCheetah.h"

#include <QPainter>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace {

// What the control must show for a frame: the scene with the frame at (6, 28).
QImage Expected(int frame) {
    QImage img = CheetahBackground().convertToFormat(QImage::Format_RGB32);
    QPainter p(&img);
    // A 132 x 84 frame at (6, 28) ends at 138 x 112, inside the 144 x 118 background.
    p.drawImage(6, 28, RunCheetahFrame(frame));
    return img;
}

QImage Shown(TRunningCheetah& c) {
    return c.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

TEST(RunningCheetahTest, PicturesShowADifferentPoseInEveryFrame) {
    const QImage background = CheetahBackground();
    EXPECT_EQ(background.size(), QSize(144, 118));
    for (int i = 0; i < CheetahFrameCount; ++i) {
        const QImage frame = RunCheetahFrame(i);
        EXPECT_EQ(frame.size(), QSize(132, 84));
        EXPECT_NE(Expected(i), Expected((i + 1) % CheetahFrameCount)) << i;
        EXPECT_NE(Expected(i), background.convertToFormat(QImage::Format_RGB32)) << i;
    }
}

TEST(RunningCheetahTest, TimerRunsTheFramesRoundAndOffGoesBackToTheFirst) {
    auto cheetah = std::make_unique<TRunningCheetah>();
    EXPECT_EQ(cheetah->minimumSize(), QSize(144, 118));
    EXPECT_EQ(cheetah->maximumSize(), QSize(144, 118));
    EXPECT_TRUE(cheetah->Animated());
    EXPECT_EQ(Shown(*cheetah), Expected(0));
    cheetah->show();

    ASSERT_TRUE(testsupport::WaitFor([&] { return cheetah->FrameIndex() == 3; }, 3000));
    EXPECT_EQ(Shown(*cheetah), Expected(3));
    ASSERT_TRUE(testsupport::WaitFor([&] { return cheetah->FrameIndex() == 7; }, 3000));
    ASSERT_TRUE(testsupport::WaitFor([&] { return cheetah->FrameIndex() == 0; }, 3000)) << "7 wraps to 0";
    ASSERT_TRUE(testsupport::WaitFor([&] { return cheetah->FrameIndex() == 2; }, 3000));

    cheetah->SetAnimated(false);
    EXPECT_FALSE(cheetah->Animated());
    // Turning animation off sets the index to 0 at once, without waiting for a tick.
    EXPECT_EQ(cheetah->FrameIndex(), 0);
    EXPECT_EQ(Shown(*cheetah), Expected(0));
    QTest::qWait(150); // three timer periods: nothing may move
    EXPECT_EQ(cheetah->FrameIndex(), 0);

    cheetah->SetAnimated(true);
    EXPECT_TRUE(testsupport::WaitFor([&] { return cheetah->FrameIndex() == 1; }, 3000));
}

} // namespace
