#pragma once

#include "instruments/uElementHooks.h"
#include "instruments/uOVElementBasis.h"

#include <QRect>
#include <QTimer>
#include <atomic>
#include <cstdint>

class TPaintedLabel;
class QResizeEvent;

// The beeper: sounds a tone on the PC's tone output while its input is on (greater than 0),
// continuously, interrupted every on time, or as one pulse per "on" value. Several beepers share
// the one output through the sound manager.
//
// Threads: SetValue runs on the delivering thread and only posts the switch to the main thread
// (or sets the retrigger flag); the tone, the timer and the sound stack belong to the main thread.
class TOVBeep : public TOVElement {
public:
    enum TBeepMode : std::int32_t { bmContinuous = 0, bmPulsed = 1, bmImpulse = 2 };
    enum TBeepState : std::int32_t { bsSilent = 0, bsSounding = 1, bsPause = 2 };
    static constexpr double MinOnTime = 0.1;   // seconds
    static constexpr double MaxOnTime = 10000; // seconds
    static constexpr std::int32_t MinFrequency = 120;
    static constexpr std::int32_t MaxFrequency = 15000;
    static constexpr TColor SoundingColor = 0xFFFFFF;
    static constexpr TColor SilentColor = 0xC0C0C0;

    explicit TOVBeep(QWidget* owner);
    ~TOVBeep() override;

    // A new beeper on the current sheet, shown; null while there is no sheet.
    static TOVBeep* ElemCreate();
    // Declares the section "OVBEEP".
    static void DefineRecord();

    using TOVElement::SetValue;
    void SetValue(double x) override;
    // Switches the tone on or off as the mode says; "on" only while connected.
    void SetOutput(bool on) override;
    void StreamStart() override;
    void StreamStop() override;
    void UpdateTitle() override;
    void SourceChanged() override;
    void PanelResize() override;
    void Duplicate() override;
    TEEListing* EditorListing() override { return EditingHooks().EditorListing(TElementRecord::Beep); }

    // One on time has passed: a pulse ends, or a pause does.
    void TimerTick();

    std::int32_t GetMode() const { return mode; }
    void SetMode(std::int32_t m);
    double GetOnTime() const { return onTime; }
    void SetOnTime(double seconds);
    std::int32_t GetFrequency() const { return frequency; }
    void SetFrequency(std::int32_t hz);
    bool GetShowDenom() const { return showDenom; }
    void SetShowDenom(bool on);
    bool GetShowAnim() const { return showAnim; }
    void SetShowAnim(bool on);

    std::int32_t State() const { return state.load(std::memory_order_acquire); }
    bool Retrigger() const { return retrigger.load(std::memory_order_acquire); }
    const QTimer& Timer() const { return timer; }
    TPaintedLabel& FirstLabel() const { return *firstLabel; }
    TPaintedLabel& SecondLabel() const { return *secondLabel; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void Sound();
    void ShowFrame(TColor c);
    void LayOut();

    static inline TFLSet* section = nullptr;

    TPaintedLabel* firstLabel;
    TPaintedLabel* secondLabel;
    QTimer timer;
    std::int32_t mode = bmContinuous;
    double onTime = 0.5;
    std::int32_t frequency = 500;
    bool showDenom = true;
    bool showAnim = true;
    std::atomic<std::int32_t> state{bsSilent};
    std::atomic<bool> retrigger{false};
    bool streamOpen = false;
};
