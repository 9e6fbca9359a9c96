#pragma once

#include "instruments/uElementHooks.h"
#include "instruments/uOVElementBasis.h"
#include "platform/uFont.h"

#include <QTimer>
#include <atomic>

class TPaintedLabel;
class QResizeEvent;

// A lamp that flashes once for onTime, followed by a pause as long, whenever a value above 0
// (or NaN) arrives while connected; values during a flash give exactly one more flash after the
// pause, so a fast stream of values blinks evenly. SetValue runs on the delivering thread and
// only posts to the main thread; the flash itself runs on the main thread.
class TOVBlinkLED : public TOVElement {
public:
    static constexpr double MinOnTime = 0.1;   // seconds
    static constexpr double MaxOnTime = 10000; // seconds
    enum TState : int { Idle = 0, Lit = 1, Pause = 2 };

    explicit TOVBlinkLED(QWidget* owner);
    ~TOVBlinkLED() override;

    // A new blink LED on the current sheet, shown; null while there is no sheet.
    static TOVBlinkLED* ElemCreate();
    // Declares the section "OVBLINKLED".
    static void DefineRecord();

    using TOVElement::SetValue;
    void SetValue(double x) override;
    // Starts a flash (posted by SetValue).
    void SetOutput(bool on) override;
    void StreamStart() override;
    void StreamStop() override;
    void UpdateTitle() override;
    void SourceChanged() override;
    void PanelResize() override;
    void Duplicate() override;
    TEEListing* EditorListing() override { return EditingHooks().EditorListing(TElementRecord::BlinkLED); }

    // One period of the flash: lit, pause, then another flash or idle.
    void TimerTick();

    bool GetShowDenom() const { return showDenom; }
    void SetShowDenom(bool on);
    bool GetShowSource() const { return showSource; }
    void SetShowSource(bool on);
    // The user's change of the light colour: the night colour becomes a tenth of it.
    TColor GetLedColor() const { return ledColor; }
    void SetLedColor(TColor c);
    TColor GetLedOffColor() const { return ledOffColor; }
    void SetLedOffColor(TColor c);
    // Loading and pasting: the night colour that was saved stays, though it comes first.
    void SetSavedLedOffColor(TColor c);
    void SetSavedLedColor(TColor c);
    // Seconds, kept within MinOnTime..MaxOnTime; the timer takes it in whole milliseconds.
    double GetOnTime() const { return onTime; }
    void SetOnTime(double seconds);
    TFontData GetFont() const;
    void SetFont(const TFontData& f);

    int State() const { return state.load(std::memory_order_relaxed); }
    const QTimer& Timer() const { return timer; }
    TPaintedLabel& Label() const { return *label; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    static inline TFLSet* section = nullptr;

    TPaintedLabel* label;
    QTimer timer;
    TColor ledColor = 0x00FF00;
    TColor ledOffColor = 0x001900;
    double onTime = 0.5;
    bool showDenom = false;
    bool showSource = false;
    bool offColorSaved = false;
    // Read by the delivering thread; a race costs at most one flash more or less.
    std::atomic<int> state{Idle};
    std::atomic<bool> reflash{false};
    // A flash is posted and not yet started: further values post nothing.
    std::atomic<bool> flashPosted{false};
};
