#pragma once

#include <QPaintDevice>
#include <QSize>

#include <functional>
#include <memory>
#include <vector>

class QPainter;

// What is painted onto it, kept as paint commands to be painted again later onto another painter,
// pixel for pixel as it would have been painted there then: shapes, pictures and text (as its
// glyphs where they were placed), each under the clip it was painted with, a widget's own clip
// (the system clip) among them. So a widget's look is recorded at once and painted a band at a
// time later, whatever the widget shows by then. Pictures painted are shared, not copied. Main
// thread only, its end included: fonts and pixmaps it keeps are the GUI thread's.
class TPaintRecording : public QPaintDevice {
public:
    explicit TPaintRecording(QSize size);
    ~TPaintRecording() override;
    TPaintRecording(const TPaintRecording&) = delete;
    TPaintRecording& operator=(const TPaintRecording&) = delete;

    QPaintEngine* paintEngine() const override;
    // Paints what was recorded with the recording's origin at the painter's origin.
    void Play(QPainter& painter) const;

protected:
    int metric(PaintDeviceMetric metric) const override;

private:
    class TEngine;
    struct TPlayer;
    using TCommand = std::function<void(TPlayer&)>;

    QSize size;
    std::vector<TCommand> commands;
    std::unique_ptr<TEngine> engine;
};
