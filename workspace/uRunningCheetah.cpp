/*
 * Plays the cheetah frames over a fixed background. The constructor loads every frame and starts a
 * 50 ms timer. Each tick moves to the next frame and repaints. The paint draws the background
 * first and the current frame on top of it.
 */
#include "workspace/uRunningCheetah.h"

#include <QPainter>

namespace {

constexpr int cheetahWidth = 144;
constexpr int cheetahHeight = 118;
constexpr int frameInterval = 50; // ms

} // namespace

TRunningCheetah::TRunningCheetah(QWidget* owner) : QWidget(owner), background(CheetahBackground()) {
    for (int i = 0; i < CheetahFrameCount; ++i)
        frames[i] = RunCheetahFrame(i);
    setFixedSize(cheetahWidth, cheetahHeight);
    setAttribute(Qt::WA_OpaquePaintEvent);
    timer.setInterval(frameInterval);
    connect(&timer, &QTimer::timeout, this, &TRunningCheetah::NextFrame);
    timer.start();
}

void TRunningCheetah::SetAnimated(bool value) {
    if (value) {
        timer.start();
        return;
    }
    timer.stop();
    frameIndex = 0;
    update();
}

void TRunningCheetah::NextFrame() {
    // After the last of the CheetahFrameCount frames the index wraps back to 0.
    frameIndex = (frameIndex + 1) % CheetahFrameCount;
    update();
}

void TRunningCheetah::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.drawImage(0, 0, background);
    p.drawImage(6, 28, frames[frameIndex]);
}
