#pragma once

#include "workspace/uCheetahPictures.h"

#include <QImage>
#include <QTimer>
#include <QWidget>
#include <array>

// The about dialog's running cheetah: eight frames over a fixed background, one every 50 ms.
class TRunningCheetah : public QWidget {
    Q_OBJECT
public:
    explicit TRunningCheetah(QWidget* owner = nullptr);

    bool Animated() const { return timer.isActive(); }
    // Off stops the timer and goes back to the first frame.
    void SetAnimated(bool value);
    int FrameIndex() const { return frameIndex; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void NextFrame();

    QImage background;
    std::array<QImage, CheetahFrameCount> frames;
    int frameIndex = 0;
    QTimer timer;
};
